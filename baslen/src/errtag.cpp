/*
 * Reads message lines such as "a.cpp(12): Warning 34: text" into tags and keeps lists of such tags
 * with a cursor. The list's methods hold a recursive mutex while they touch the tags or the
 * cursor. Cursor moves end in changed(), which runs the listeners once that lock has been
 * released; adding and clearing tags tell the listeners nothing. A cursor at the end of the list
 * means that no tag is current.
 */
#include "baslen/errtag.h"

#include <cctype>
#include <cstdlib>

#include "baslen/gstring.h"

namespace {

bool is_digits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The "(" that opens the line number: the first one that holds digits and is followed by
// ":", so that a file name holding parentheses stays whole; else simply the first one.
std::string::size_type find_line_paren(const std::string& s) {
    // In "a(1).cpp(12): x" the first parenthesis holds digits but a "." follows it, so the search
    // goes on and returns 8, the place of the second one.
    for (auto open = s.find('('); open != std::string::npos; open = s.find('(', open + 1)) {
        if (open == 0)
            continue;
        auto close = s.find(')', open);
        if (close == std::string::npos)
            break;
        if (is_digits(s.substr(open + 1, close - open - 1)) && close + 1 < s.size() &&
            s[close + 1] == ':')
            return open;
    }
    // This can be 0 or npos; parse_string refuses both.
    return s.find('(');
}

}  // namespace

gErrTag::gErrTag(const std::string& message_line) : line(0), type(0) {
    parse_string(message_line, *this);
}

// Blanks are normalised first because parse_string passes the raw stretch after the colon, blanks
// included. A word that is not listed, or an empty one, gives 0.
int gErrTag::kind_of_word(const std::string& word) {
    gString w(word);
    w.wsp_norm();
    if (w == "ERROR")
        return 7;
    if (w == "DOC ERROR")
        return 6;
    if (w == "WARNING")
        return 4;
    if (w == "INFO")
        return 1;
    return 0;
}

// Leaves tag untouched when the file name or the closing parenthesis is missing or the line number
// is 0. Past that point file, line and type are stored even when no text is found and the result
// is false, so the constructor, which ignores the result, still gets the location.
bool gErrTag::parse_string(const std::string& s, gErrTag& tag) {
    auto open = find_line_paren(s);
    if (open == std::string::npos || open == 0)
        return false;
    auto close = s.find(')', open);
    if (close == std::string::npos)
        return false;
    int number = std::atoi(s.substr(open + 1, close - open - 1).c_str());
    if (number == 0)
        return false;

    std::string file = s.substr(0, open);
    int kind = 0;
    std::string text;
    bool ok = false;
    auto colon = s.find(':', close);
    if (colon != std::string::npos) {
        auto pos = colon + 1;
        // Letters and blanks are taken together so that a kind of two words comes out in one
        // piece.
        while (pos < s.size() && (std::isalpha(static_cast<unsigned char>(s[pos])) ||
                                  std::isspace(static_cast<unsigned char>(s[pos]))))
            ++pos;
        kind = kind_of_word(s.substr(colon + 1, pos - colon - 1));
        if (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            std::string rest = s.substr(pos);
            auto c = rest.find(':');
            if (c != std::string::npos) {
                // The message number stays in the text and loses its colon: "34: text" becomes "34
                // text".
                text = rest.erase(c, 1);
                ok = true;
            }
        } else {
            auto c = s.find(':', pos);
            if (c != std::string::npos) {
                text = s.substr(c + 1);
                ok = true;
            }
        }
    }
    tag.file = file;
    tag.line = number;
    tag.type = kind;
    tag.text = text;
    return ok;
}

gErrTagList::gErrTagList() : cur_(tags_.end()), end_state_(0) {}

gErrTagList::~gErrTagList() = default;

void gErrTagList::push_back(const gErrTag& tag) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    tags_.push_back(tag);
}

void gErrTagList::clear() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    tags_.clear();
    // Clearing destroys the element that the cursor may point at, so the cursor has to be set
    // anew.
    cur_ = tags_.end();
    end_state_ = 0;
}

std::size_t gErrTagList::size() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return tags_.size();
}

bool gErrTagList::empty() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return tags_.empty();
}

std::list<gErrTag> gErrTagList::tags() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return tags_;
}

void gErrTagList::set_begin() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        cur_ = tags_.begin();
    }
    changed(0);
}

void gErrTagList::set_rbegin() {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // Stepping back from the end of an empty list is undefined, hence the test.
        cur_ = tags_.empty() ? tags_.end() : std::prev(tags_.end());
    }
    changed(0);
}

gErrTag gErrTagList::curvalue() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return cur_ == tags_.end() ? gErrTag() : *cur_;
}

bool gErrTagList::curvalid() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return cur_ != tags_.end();
}

int gErrTagList::curindex() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (cur_ == tags_.end())
        return -1;
    return int(std::distance(tags_.begin(), std::list<gErrTag>::const_iterator(cur_)));
}

int gErrTagList::end_state() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return end_state_;
}

// Moves one tag forward for key_f4 and one back for its negative. Without a current tag, forward
// goes to the first tag and back to the last. At either end the cursor stays and listeners see
// state 2 (last) or 1 (first). An empty list or another key emits nothing.
void gErrTagList::goto_inputkey(int key) {
    int state = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (tags_.empty() || (key != key_f4 && key != -key_f4))
            return;
        if (key == key_f4) {
            if (cur_ == tags_.end())
                cur_ = tags_.begin();
            else if (std::next(cur_) != tags_.end())
                ++cur_;
            else
                state = 2;
        } else {
            if (cur_ == tags_.begin())
                state = 1;
            else
                --cur_;
        }
    }
    changed(state);
}

// Makes the first equal tag current; when there is none, the cursor stays and no signal goes out.
bool gErrTagList::goto_errtag(const gErrTag& tag) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        auto it = tags_.begin();
        while (it != tags_.end() && !(*it == tag))
            ++it;
        if (it == tags_.end())
            return false;
        cur_ = it;
    }
    changed(0);
    return true;
}

// The state can be read through end_state() while the listeners run and goes back to 0 after them.
// Callers must have left their own locked block first, since the mutex is recursive and would
// otherwise still be held during the signal.
void gErrTagList::changed(int state) {
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        end_state_ = state;
    }
    // Emitted without the lock: a listener may report through the message handler, which
    // adds tags from its own lock.
    sig_change.emit();
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        end_state_ = 0;
    }
}

namespace Msg {

gErrTagList& cur_errtaglist() {
    static gErrTagList list;
    return list;
}

}  // namespace Msg

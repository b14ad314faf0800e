/*
 * Implements a list of string references in which a null entry reads as an empty text. Adding a
 * text makes a new string, while adding a reference or another list takes over the references;
 * deep_copy gives a list strings of its own. output_string() writes the entries as quoted
 * literals, and operator>> reads such literals back, with skip_blank() passing over what stands
 * between them.
 */
#include "baslen/gstrlist.h"

#include <istream>

namespace {

// The static string outlives each call, so callers may hold the returned reference even for a null
// entry.
const std::string& text_of(const cRef<gString>& entry) {
    static const std::string empty;
    return entry ? static_cast<const std::string&>(*entry) : empty;
}

bool is_white(const cRef<gString>& entry) { return !entry || entry->wsp_only(); }

// Skips white space and comments; false at the end of the input.
bool skip_blank(std::istream& in) {
    for (;;) {
        int c = in.peek();
        if (c == std::char_traits<char>::eof())
            return false;
        if (gString::is_wsp(char(c))) {
            in.get();
            continue;
        }
        if (c != '/')
            return true;
        // The position is taken before the slash is read, so that a lone slash can be given back.
        // A stream that cannot tell its position yields -1 and gets the slash by putback instead.
        std::streampos at = in.tellg();
        in.get();
        int next = in.peek();
        if (next == '/') {
            std::string rest;
            std::getline(in, rest);
        } else if (next == '*') {
            in.get();
            int prev = 0;
            for (int ch = in.get(); ch != std::char_traits<char>::eof(); ch = in.get()) {
                if (prev == '*' && ch == '/')
                    break;
                prev = ch;
            }
        } else {
            // A lone slash is some other token: leave it in the stream.
            if (at != std::streampos(-1)) {
                in.clear();
                in.seekg(at);
            } else {
                in.putback('/');
            }
            return true;
        }
    }
}

}  // namespace

gStrList::gStrList(const cRef<gString>& entry) { base::push_back(entry); }

gStrList::gStrList(const gString& text) { push_back(text); }

gStrList::~gStrList() = default;

void gStrList::push_front(const gString& text) { base::push_front(cRef<gString>(new gString(text))); }

void gStrList::push_back(const gString& text) { base::push_back(cRef<gString>(new gString(text))); }

gStrList::iterator gStrList::insert(const_iterator position, const gString& text) {
    return base::insert(position, cRef<gString>(new gString(text)));
}

// The entries are not cloned: both lists then refer to the same strings.
gStrList& gStrList::append(const gStrList& other) {
    base::insert(end(), other.begin(), other.end());
    return *this;
}

gStrList& gStrList::operator<<(const cRef<gString>& entry) {
    base::push_back(entry);
    return *this;
}

gStrList& gStrList::operator<<(const gString& text) {
    push_back(text);
    return *this;
}

gStrList& gStrList::operator<<(const gStrList& other) { return append(other); }

gStrList::iterator gStrList::find(const gString& key) { return find(begin(), key); }

// Returns end() when nothing matches. An empty key also finds a null entry.
gStrList::iterator gStrList::find(iterator from, const gString& key) {
    for (; from != end(); ++from)
        if (text_of(*from) == key)
            break;
    return from;
}

gStrList::const_iterator gStrList::find(const gString& key) const { return find(begin(), key); }

gStrList::const_iterator gStrList::find(const_iterator from, const gString& key) const {
    for (; from != end(); ++from)
        if (text_of(*from) == key)
            break;
    return from;
}

void gStrList::deep_copy(const gStrList& other) {
    // Clearing first would destroy the source of a self copy, so that case goes through a clone.
    // The clone is another list, so the call back into deep_copy() takes the other branch.
    if (&other == this) {
        *this = deep_clone();
        return;
    }
    clear();
    for (const auto& entry : other)
        push_back(gString(text_of(entry)));
}

gStrList gStrList::deep_clone() const {
    gStrList copy;
    copy.deep_copy(*this);
    return copy;
}

// Null and empty entries keep their separators: "a", null, "b" joined with "," give "a,,b".
gString gStrList::make_string(const gString& sep) const {
    gString joined;
    for (auto it = begin(); it != end(); ++it) {
        if (it != begin())
            joined += sep;
        joined += text_of(*it);
    }
    return joined;
}

gString gStrList::output_string() const {
    gString out;
    for (const auto& entry : *this) {
        // Works on a copy, since escape() changes the string it is called on.
        gString text(text_of(entry));
        out += " \"";
        out += text.escape("\"\\", '\\');
        out += '"';
    }
    out += ' ';
    return out;
}

bool gStrList::is_wsp() const {
    for (const auto& entry : *this)
        if (!is_white(entry))
            return false;
    return true;
}

// While at_start is true, a white entry is erased, because the list start or a blank entry comes
// before it. The entries "", "a", " ", null, "b", "" become "a", " ", "b". The blank is a new
// string, as the old entry may be null or shared.
gStrList& gStrList::wsp_norm() {
    bool at_start = true;
    for (auto it = begin(); it != end();) {
        if (!is_white(*it)) {
            at_start = false;
            ++it;
        } else if (at_start) {
            it = erase(it);
        } else {
            *it = new gString(" ");
            at_start = true;
            ++it;
        }
    }
    // Runs are already reduced to one blank, so a single removal clears the end.
    if (!empty() && text_of(back()) == " ")
        pop_back();
    return *this;
}

bool operator==(const gStrList& a, const gStrList& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (text_of(*i) != text_of(*j))
            return false;
    return true;
}

// Appends to the list without clearing it, and stops at the first token that is no quoted literal,
// leaving that token in the stream. A literal without its closing quote sets failbit and is not
// added.
std::istream& operator>>(std::istream& in, gStrList& list) {
    while (skip_blank(in)) {
        int quote = in.peek();
        if (quote != '"' && quote != '\'')
            break;
        in.get();
        gString text;
        bool closed = false;
        for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
            if (c == quote) {
                closed = true;
                break;
            }
            text += char(c);
            // The character after a backslash is taken unseen, so an escaped quote does not end
            // the literal. Both stay in the text until unescape() removes the backslash.
            if (c == '\\') {
                int next = in.get();
                if (next == std::char_traits<char>::eof())
                    break;
                text += char(next);
            }
        }
        if (!closed) {
            in.setstate(std::ios::failbit);
            break;
        }
        list.push_back(text.unescape('\\'));
    }
    return in;
}

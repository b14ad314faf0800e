#include "gprescanbase.h"

#include <algorithm>

#include "ana/anamsg.h"
#include "ana/keywords.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "qlparsebase.h"

namespace {

template <class T>
void read_ana_option(const char* key, T& value) {
    setting_value(setting_member(Qapp::options / "ana", key), value);
}

}  // namespace

gPreScanBase::gPreScanBase() : spt_2star(false), spt_3slash(false) {
    // Only this class's version exists while the base is being built.
    gPreScanBase::read_options();
}

gPreScanBase::~gPreScanBase() = default;

void gFrameEscape::append(std::string& out, const char* s, std::size_t n) {
    static constexpr char word[] = "@_ql";
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i];
        out += c;
        if (c == word[matched_]) {
            if (++matched_ == 4) {
                out += 'q';
                matched_ = 0;
            }
        } else {
            matched_ = c == '@' ? 1 : 0;
        }
    }
}

gString frame_unescaped(const gString& text) {
    gString out(text);
    for (std::size_t at = out.find("@_qlq"); at != std::string::npos; at = out.find("@_qlq", at + 4))
        out.erase(at + 4, 1);
    return out;
}

void gPreScanBase::echo_escaped(const char* s, std::size_t n) {
    escaped_.clear();
    escape_.append(escaped_, s, n);
    gScanBase::ECHO(escaped_);
}

void gPreScanBase::note_written(const char* s, std::size_t n) {
    // A comment's first words are enough to find its keyword.
    constexpr std::size_t head_kept = 256;
    if (watching_ && !raw_) {
        comment_head_.append(s, std::min(n, head_kept - comment_head_.size()));
        watching_ = comment_head_.size() < head_kept;
    }
    // A head and its operator stand within this many characters of the line's end.
    constexpr std::size_t kept = 96;
    const void* lf = n ? memrchr(s, '\n', n) : nullptr;
    if (lf) {
        const std::size_t from = static_cast<const char*>(lf) - s + 1;
        line_tail_.assign(s + from, n - from);
        tail_cut_ = false;
    } else {
        line_tail_.append(s, n);
    }
    if (line_tail_.size() > kept) {
        line_tail_.erase(0, line_tail_.size() - kept);
        tail_cut_ = true;
    }
}

namespace {

int advance_column(int column, char c) {
    if (c == '\t')
        return (column / 8 + 1) * 8;
    // A UTF-8 character is one column: its continuation bytes add none.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? column : column + 1;
}

}  // namespace

int gPreScanBase::written_column() {
    ECHO("");
    if (tail_cut_)
        return -1;
    int column = 0;
    for (char c : line_tail_)
        column = advance_column(column, c);
    return column;
}

int gPreScanBase::column_after(const char* text, int length) {
    int from = length;
    while (from > 0 && text[from - 1] != '\n')
        --from;
    int column = 0;
    for (int i = from; i < length && (text[i] == ' ' || text[i] == '\t'); ++i)
        column = advance_column(column, text[i]);
    return column;
}

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool gPreScanBase::line_holds_code() {
    // The tokens echoed before this one are written first.
    ECHO("");
    return line_tail_.find_first_not_of(" \t\r\f\v") != std::string::npos;
}

void gPreScanBase::watch_comment(const char* marker) {
    // The text echoed before the marker is written first.
    ECHO("");
    comment_head_.clear();
    watching_ = true;
    watched_by_opener_ = std::strcmp(marker, begin_doc_marker) == 0;
}

namespace {

// The keyword at the start of text opens a text unit, with next the character after text.
bool keyword_opens(const std::string& text, char next) {
    gString word;
    char sep = 0;
    int length = 0;
    strip_comment_line(text.c_str(), word, sep, length);
    cRef<gKwd> kwd;
    if (word.empty() || !gUEKeywords.find(word, kwd) || !kwd ||
        (kwd->kind != gKwd::kw_unit && kwd->kind != gKwd::kw_text))
        return false;
    if (!sep)
        return kwd->separators.empty();
    return kwd->separators.find(sep) != std::string::npos ||
           (kwd->separators.empty() && std::strchr(":;,.!?=", sep) &&
            !std::ispunct(static_cast<unsigned char>(next)));
}

}  // namespace

bool gPreScanBase::comment_opens_unit() {
    ECHO("");
    if (watched_by_opener_ && keyword_opens(begin_doc_marker + std::strlen("@_qlbcom "), 0))
        return true;
    return text_opens_unit(comment_head_);
}

bool gPreScanBase::text_opens_unit(const std::string& t) {
    const auto at = [&t](std::size_t i) { return i < t.size() ? t[i] : '\0'; };
    const auto mark = [](char c) { return c && !is_word_char(c) && !std::strchr(" \t\r\n-", c); };
    // An "@" keyword anywhere in the comment opens a unit there ("//! @function h", "see
    // @function h"); the source's own "@_ql" is none: the reader reads it escaped.
    for (std::size_t i = t.find('@'); i != std::string::npos; i = t.find('@', i + 1)) {
        std::size_t j = i + 1;
        while (is_word_char(at(j)))
            ++j;
        if (j == i + 1 || t.compare(i, 4, "@_ql") == 0)
            continue;
        std::size_t k = j;
        while (at(k) == ' ' || at(k) == '\t')
            ++k;
        if ((mark(at(k)) && keyword_opens(t.substr(i, k + 1 - i), at(k + 1))) ||
            keyword_opens(t.substr(i, j - i), at(j)))
            return true;
    }
    // A keyword of plain words only at the comment's start: words parted by blanks or hyphens
    // and a mark after them ("See also:"), or one word.
    const std::size_t i = t.find_first_not_of(" \t\r\n\f\v");
    if (i == std::string::npos || !is_word_char(t[i]))
        return false;
    std::size_t j = i;
    while (is_word_char(at(j)))
        ++j;
    std::size_t end = j;
    for (std::size_t k = j;;) {
        while (at(k) == ' ' || at(k) == '\t' || at(k) == '-')
            ++k;
        if (!is_word_char(at(k)))
            break;
        while (is_word_char(at(k)))
            ++k;
        end = k;
    }
    return (mark(at(end)) && keyword_opens(t.substr(i, end + 1 - i), at(end + 1))) ||
           (mark(at(j)) && keyword_opens(t.substr(i, j + 1 - i), at(j + 1))) ||
           keyword_opens(t.substr(i, j - i), at(j));
}

bool gPreScanBase::ends_operator_head() {
    // The tokens echoed before this one are written first.
    ECHO("");
    const std::string& t = line_tail_;
    const char frame = text() ? text()[0] : 0;
    const auto before_blanks = [&t](std::size_t at) {
        while (at > 0 && (t[at - 1] == ' ' || t[at - 1] == '\t'))
            --at;
        return at;
    };
    std::size_t end = before_blanks(t.size());
    // A bracket that closes one at the line's end: "operator( )", "operator new [ ]".
    const bool closes = end > 0 && ((frame == ')' && t[end - 1] == '(') ||
                                    (frame == ']' && t[end - 1] == '['));
    if (closes)
        end = before_blanks(end - 1);
    // Back over the type words of a conversion, at most a few, to the word "operator".
    for (int words = 0; words < 4 && end < t.size(); ++words) {
        std::size_t start = end;
        while (start > 0 && is_word_char(t[start - 1]))
            --start;
        if (start == end)
            return false;
        if (t.compare(start, end - start, "operator") == 0) {
            if (closes ? words > (frame == ']' ? 1 : 0) : words > 0 && frame != '*' && frame != '&')
                return false;
            // A head names it: "Vec::operator", "TVec.operator", or "@method operator".
            if ((start >= 2 && t.compare(start - 2, 2, "::") == 0) ||
                (start >= 1 && t[start - 1] == '.'))
                return true;
            const std::size_t kw_end = before_blanks(start);
            std::size_t kw = kw_end;
            while (kw > 0 && is_word_char(t[kw - 1]))
                --kw;
            return kw_end < start && kw < kw_end && kw > 0 && t[kw - 1] == '@';
        }
        const std::size_t next = before_blanks(start);
        if (next == start)
            return false;
        if (closes && t.compare(start, end - start, "new") != 0 &&
            t.compare(start, end - start, "delete") != 0)
            return false;
        end = next;
    }
    return false;
}

void gPreScanBase::write_echoed(const char* s, std::size_t n) {
    note_written(s, n);
    if (escape_.idle() && !std::memchr(s, '@', n))
        gScanBase::write_echoed(s, n);
    else
        echo_escaped(s, n);
}

// Most text holds no "@": it goes as it is.
void gPreScanBase::ECHO(char c) {
    note_written(&c, 1);
    if (raw_ || (escape_.idle() && c != '@'))
        gScanBase::ECHO(c);
    else
        echo_escaped(&c, 1);
}

void gPreScanBase::ECHO(const char* s) {
    if (!s)
        return;
    const std::size_t n = std::strlen(s);
    note_written(s, n);
    if (raw_ || (escape_.idle() && !std::memchr(s, '@', n)))
        gScanBase::ECHO(s);
    else
        echo_escaped(s, n);
}

void gPreScanBase::ECHO(const std::string& s) {
    note_written(s.data(), s.size());
    if (raw_ || (escape_.idle() && s.find('@') == std::string::npos))
        gScanBase::ECHO(s);
    else
        echo_escaped(s.data(), s.size());
}

int gPreScanBase::wrap() {
    write_pending_end();
    ECHO(pending_text.c_str());
    pending_text.clear();
    return 1;
}

void gPreScanBase::report_open_comment(int line) {
    open_at_end_ = true;
    Msg::log(Msg::error, Ana::msg_comment_not_closed, gString(), gLoc(infile(), line).make_string());
}

void gPreScanBase::close_open_comment() {
    report_open_comment(comment_line);
    pending_text.clear();
    pending_end = end_marker;
}

void gPreScanBase::reset() {
    gScanBase::reset();
    line_tail_.clear();
    open_at_end_ = false;
    comment_line = 0;
    read_options();
    pending_end.clear();
    pending_text.clear();
}

void gPreScanBase::read_options() {
    read_ana_option("spt_2star", spt_2star);
    read_ana_option("spt_3slash", spt_3slash);
}

void gPreCharSet::assign(const std::string& text) {
    text_ = text;
    in_.fill(false);
    for (char c : text_)
        in_[static_cast<unsigned char>(c)] = true;
    stop_ = in_;
    stop_[0] = true;
}

void gPreScanBase::read_string_option(const char* key, gPreCharSet& set) {
    std::string s = set.text();
    read_ana_option(key, s);
    set.assign(s);
}

// The common base of the two source preprocessors. A preprocessor copies a source file into a
// temporary file in which every comment block stands between "@_qlbcom " and "@_qlecom ",
// with separator lines and frame characters removed, so that the comment scanner reads the
// text units from the blocks and the code scanners skip them.
#pragma once

#include <array>
#include <cstring>
#include <string>

#include "baslen/gstring.h"
#include "baslen/parse.h"

// Characters given as a text; membership is asked once per comment character, so it is
// answered from a table.
class gPreCharSet {
public:
    const std::string& text() const { return text_; }
    void assign(const std::string& text);
    bool contains(char c) const { return in_[static_cast<unsigned char>(c)]; }
    // Length of the start of s (NUL-terminated) that holds none of the characters.
    int span(const char* s) const {
        // Four characters a round: the NUL at the end stops it in time.
        const auto stops = [this](const char* p) { return stop_[static_cast<unsigned char>(*p)]; };
        const char* p = s;
        for (;; p += 4) {
            if (stops(p))
                break;
            if (stops(p + 1))
                return static_cast<int>(p + 1 - s);
            if (stops(p + 2))
                return static_cast<int>(p + 2 - s);
            if (stops(p + 3))
                return static_cast<int>(p + 3 - s);
        }
        return static_cast<int>(p - s);
    }

private:
    std::string text_;
    std::array<bool, 256> in_{};
    std::array<bool, 256> stop_{};  // in_ and the NUL byte
};

// The frame words of the preprocessors' output ("@_qlbcom" and the like) are its only text
// that starts with "@_ql" without a "q" after it: every "@_ql" of the source is written as
// "@_qlq", and the readers of the output turn it back (frame_unescaped). So no comment, no
// string and no other source text can open or close a frame.
class gFrameEscape {
public:
    // Appends n characters of s to out, each "@_ql" followed by a "q"; a match may run over
    // from one call to the next.
    void append(std::string& out, const char* s, std::size_t n);
    // Forgets a partial match (after a frame word, which is written as it is).
    void reset() { matched_ = 0; }
    // No match is running: text without an "@" goes as it is.
    bool idle() const { return matched_ == 0; }

private:
    int matched_ = 0;
};

// "@_qlq" back to "@_ql": the source text of the preprocessors' output.
gString frame_unescaped(const gString& text);
inline bool has_frame_escape(const char* text) { return std::strstr(text, "@_qlq") != nullptr; }

class gPreScanBase : public gScanBase {
public:
    static constexpr const char* begin_marker = "@_qlbcom ";
    static constexpr const char* begin_doc_marker = "@_qlbcom @_qlukwd ";
    static constexpr const char* end_marker = "@_qlecom ";

    gPreScanBase();
    ~gPreScanBase() override;

    // Writes what a comment block left pending: the end marker, then the held-back text.
    int wrap() override;
    // Source text to the output, with its "@_ql" escaped (gFrameEscape).
    void ECHO(char c) override;
    void ECHO(const char* s) override;
    void ECHO(const std::string& s) override;
    void write_echoed(const char* s, std::size_t n) override;
    // Mode 0, settings reread, pending strings emptied.
    void reset() override;
    // Reads the two documentation-comment flags from the "ana" settings; a missing or
    // unconvertible value keeps the field as it is.
    virtual void read_options();
    // The input ended inside a comment, which was reported where it began.
    bool comment_open_at_end() const { return open_at_end_; }

protected:
    // At the end of the input inside a block comment: reports the line where the comment
    // began and ends the block there, so that the later stages read it as a comment.
    void close_open_comment();
    // Reports a comment still open at the end of the input, begun at line; the file's code
    // stops there. Writes nothing.
    void report_open_comment(int line);

    // A frame word to the output as it is.
    void write_marker(const char* marker) {
        // Through the scanner's own ECHO, which first writes the text that waits.
        raw_ = true;
        ECHO(marker);
        raw_ = false;
        escape_.reset();
    }
    // The end marker when one is pending; then it is no longer.
    void write_pending_end() {
        if (!pending_end.empty())
            write_marker(pending_end.c_str());
        pending_end.clear();
    }

    bool is_frame_char(char c) const { return frame_chars.contains(c); }
    // A right frame stands apart from the text before it: frame characters that end a word
    // ("operator*", "a||") are the word's, and so are those of an operator's name in a unit
    // head ("@method Vec::operator *", "Num::operator char *"), which white space does not
    // part from "operator". The current token is the frame character.
    bool frame_stands_apart(int prev) {
        return prev == '\n' || ((prev == ' ' || prev == '\t') && !ends_operator_head());
    }
    bool is_line_char(char c) const { return line_chars.contains(c); }
    // The output's current line holds more than blanks: a comment that opens now follows code.
    bool line_holds_code();
    // The column the output's current line has reached, tabs to every eighth; -1 where the
    // line is too long to be told.
    int written_column();
    // The column after the blanks that end text (from its last line break on).
    static int column_after(const char* text, int length);
    // Keeps the start of the comment that opens now, behind its begin marker: whether it
    // opens a text unit is asked later (comment_opens_unit).
    void watch_comment(const char* marker);
    // The comment watched last opens a text unit where the comment reader finds one (its
    // opener, an "@" keyword in it, a keyword of plain words at its start): the comment lines
    // after it are that unit's text.
    bool comment_opens_unit();
    // The source text of a comment's start (t) opens a text unit, by a keyword as above.
    static bool text_opens_unit(const std::string& t);
    // Reads a text setting of "ana" into set unless it is missing or not convertible.
    static void read_string_option(const char* key, gPreCharSet& set);

    gString pending_end;   // end marker of a block that a following comment may continue
    gString pending_text;  // held back: a possible separator line, right frame or white space
    gPreCharSet frame_chars;
    gPreCharSet line_chars;
    bool spt_2star;        // "/**" and "(**" before white space open documentation comments
    bool spt_3slash;       // so does "///"
    int comment_line = 0;  // where the last comment opened outside any other began

private:
    void echo_escaped(const char* s, std::size_t n);
    // Keeps line_tail_ the end of the output's current line.
    void note_written(const char* s, std::size_t n);
    // The output's line ends in a head's "operator" and blanks (or "operator", a type and
    // blanks, before "*" or "&"), so that the current frame character is the operator's.
    bool ends_operator_head();

    std::string line_tail_;
    bool tail_cut_ = false;  // line_tail_ lost the start of the line
    bool open_at_end_ = false;
    std::string comment_head_;     // the source text of the comment watched last, its start
    bool watching_ = false;        // comment_head_ takes what is written
    bool watched_by_opener_ = false;  // its opener makes it a unit where the project says so

    gFrameEscape escape_;
    std::string escaped_;  // reused for each write
    bool raw_ = false;     // a frame word is being written
};

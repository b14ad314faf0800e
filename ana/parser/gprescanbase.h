// The common base of the two source preprocessors. A preprocessor copies a source file into a
// temporary file in which every comment block stands between "@_qlbcom " and "@_qlecom ",
// with separator lines and frame characters removed, so that the comment scanner reads the
// text units from the blocks and the code scanners skip them.
#pragma once

#include <array>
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

class gPreScanBase : public gScanBase {
public:
    static constexpr const char* begin_marker = "@_qlbcom ";
    static constexpr const char* begin_doc_marker = "@_qlbcom @_qlukwd ";
    static constexpr const char* end_marker = "@_qlecom ";

    gPreScanBase();
    ~gPreScanBase() override;

    // Writes what a comment block left pending: the end marker, then the held-back text.
    int wrap() override;
    // Mode 0, settings reread, pending strings emptied.
    void reset() override;
    // Reads the two documentation-comment flags from the "ana" settings; a missing or
    // unconvertible value keeps the field as it is.
    virtual void read_options();

protected:
    // At the end of the input inside a block comment: reports the line where the comment
    // began and ends the block there, so that the later stages read it as a comment.
    void close_open_comment();

    bool is_frame_char(char c) const { return frame_chars.contains(c); }
    bool is_line_char(char c) const { return line_chars.contains(c); }
    // Reads a text setting of "ana" into set unless it is missing or not convertible.
    static void read_string_option(const char* key, gPreCharSet& set);

    gString pending_end;   // end marker of a block that a following comment may continue
    gString pending_text;  // held back: a possible separator line, right frame or white space
    gPreCharSet frame_chars;
    gPreCharSet line_chars;
    bool spt_2star;        // "/**" and "(**" before white space open documentation comments
    bool spt_3slash;       // so does "///"
    int comment_line = 0;  // where the last comment opened outside any other began
};

// The common base of the two source preprocessors. A preprocessor copies a source file into a
// temporary file in which every comment block stands between "@_qlbcom " and "@_qlecom ",
// with separator lines and frame characters removed, so that the comment scanner reads the
// text units from the blocks and the code scanners skip them.
#pragma once

#include <string>

#include "baslen/gstring.h"
#include "baslen/parse.h"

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
    bool is_frame_char(char c) const { return frame_chars.find(c) != std::string::npos; }
    bool is_line_char(char c) const { return line_chars.find(c) != std::string::npos; }
    // Reads a text setting of "ana" into s unless it is missing or not convertible.
    static void read_string_option(const char* key, std::string& s);

    gString pending_end;   // end marker of a block that a following comment may continue
    gString pending_text;  // held back: a possible separator line, right frame or white space
    std::string frame_chars;
    std::string line_chars;
    bool spt_2star;        // "/**" and "(**" before white space open documentation comments
    bool spt_3slash;       // so does "///"
};

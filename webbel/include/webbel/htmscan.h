// State and helpers of the style-definition scanner htm_scan (rules in htm_l.l): the tag
// being assembled and the comment's return mode. Every finished element goes to the parser
// as one token whose value is a new element.
#pragma once

#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "baslen/srcfile.h"
#include "webbel/htmsd.h"

class htm_scan_base : public gScanBase {
public:
    htm_scan_base();
    ~htm_scan_base() override;

    // Ends the input, dropping a token value that no parser took.
    int wrap() override;
    void reset() override;

    // Names file and line in the reports without opening anything: for text read from memory.
    void set_source(const gSrcFile& file, int at_line);
    // The same file as before, from another line.
    void set_line(int at_line) { line_ = at_line; }

    // The element of the token read last, when no parser took it; the caller takes it.
    static gHtmSDE* take_value();

protected:
    // Condition numbers of the rule file.
    enum { cond_text = 0, cond_tag = 1, cond_comment = 2 };

    void tag_start(const char* name, int length, bool is_opening);
    int tag_end();
    void attr_text(const char* text, int length);
    void attr_meta(const char* text, int length);
    int text_element(const char* text, int length);
    int comment_piece(const char* text, int length);
    int meta_element(const char* text, int length);
    // The condition to return to after a comment.
    int comment_return() const { return comment_return_ == 1 ? cond_tag : cond_text; }
    void comment_return(int m) { comment_return_ = m; }
    static int single(char c) { return static_cast<unsigned char>(c); }

    gHtmSDETag current_tag_;
    int comment_return_;

private:
    // A meta element, or in place of an undefined keyword (reported) its text.
    gHtmSDE* make_meta(const char* text, int length);
    int deliver(gHtmSDE* e);

    bool owns_word_ = false;
};

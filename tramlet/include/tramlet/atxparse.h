// Working state and tree building of the ATX parser aa_parse, generated from atxparse.y.
// Each grammar action is one call in here. Values on the parser's stack are the tokens'
// elements (one counted reference each) and trees of finished constructs (owned).
#pragma once

#include <vector>

#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cref.h"
#include "tramlet/atxtree.h"

class aa_scan_base;

class aa_parse_base : public gParseBase {
public:
    aa_parse_base();
    ~aa_parse_base() override;

    // Clears the flags and counters; the next parse starts afresh.
    void reset() override;

    int unit_count() const { return unit_count_; }
    // At least 1.
    void set_unit_count(int n);

    // The tree that the next parse builds into, shared with the reader: one reader at a time.
    static cRef<gAtxTree>& result();

    // The numbers of a list of marks: 0 for "first", -1 for "last", then every
    // number of 2 or more, sorted and unique. A 1 is left out and sets had_one.
    static std::vector<int> hilite_set(const gString& marks, bool& had_one);
    // "first", "last", "hilite" or empty for position v of n.
    static gString hilite_class(int v, int n, const std::vector<int>& set);

protected:
    // The scanner's modes: structure, running text, verbatim text.
    enum { mode_structure = 2, mode_text = 3, mode_verbatim = 4 };

    aa_scan_base& scan();
    void push_mode(int m);
    void pop_mode();
    void clear_modes();

    // A token's reference is released; null is allowed.
    static void drop_se(gAtxSe* se);
    // Tree helpers: every one takes over the trees and elements it is given; a null tree
    // stands for no nodes.
    static gAtxTree* leaf(gAtxSe* se);
    static gAtxTree* node(gAtxSe* se, gAtxTree* children);
    // The element's children followed by a PlainText holding one line end.
    static gAtxTree* node_nl(gAtxSe* se, gAtxTree* children);
    static gAtxTree* made(gAtxSym sym, gAtxTree* children);
    static gAtxTree* append(gAtxTree* a, gAtxTree* b);
    static gAtxSe* add_text(gAtxSe* run, gAtxSe* more);
    static gAtxTree* empty_text();
    // The paragraphs wrapped in a TextBlock; nothing for no paragraphs.
    static gAtxTree* text_block(gAtxTree* paragraphs);
    // Null for an entry whose parameters 2 and 4 are both empty.
    static gAtxTree* index_entry(gAtxSe* xe);
    gAtxTree* subentry(gAtxSe* se, gAtxSe* title, gAtxTree* title_content, gAtxTree* text);

    // File level. False: the file is rejected and the parse ends.
    bool check_version(gAtxSe* verinfo);
    void set_root_kind(const char* kind);
    // Moves the nodes of t under the root; t stays, empty.
    void attach_root(gAtxTree* t);
    void unit_count_from(gAtxSe* unitcount);
    void start_unit();
    void end_unit();
    void heading_error();

    // Nesting checks: false when the construct is already open (reported; the parse ends).
    bool enter(bool& flag, const gMessage& nested);
    bool enter_note();
    void leave_note();
    void open_block();

    // Tables: numbering of rows and cells and their highlight classes.
    bool table_start(gAtxSe* table);
    void row_start(gAtxSe* row);
    gAtxTree* row_end(gAtxSe* row, gAtxTree* cells);
    void cell_start(gAtxSe* cell);
    gAtxTree* table_end(gAtxSe* table, gAtxTree* rows);

    bool in_table_;
    bool in_note_;
    bool in_macro_;
    bool in_cref_;

private:
    gAtxTree::iterator root_;
    bool has_root_;
    int unit_count_;
    int row_;
    int cell_;
    std::vector<gString> columns_;
    std::vector<int> extra_col_;
    std::vector<int> extra_row_;
};

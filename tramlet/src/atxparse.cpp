/*
 * Builds the tree of one parsed file out of the elements that the scanner delivers. Small trees
 * made by leaf and node are spliced bottom-up into larger ones, until attach_root hangs them under
 * the File node that check_version put in the result slot. Functions that consume a raw pointer
 * guard it at once with tree_ptr or cRef. Flags, counters and scanner modes track where the parse
 * stands, so reset must run before each file, and a pushed mode needs its pop.
 */
#include "tramlet/atxparse.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "baslen/gexception.h"
#include "baslen/marks.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "tramlet/atxmsg.h"
#include "tramlet/atxscan.h"

namespace {

// The parser makes a small tree for nearly every element and empties it into the tree of
// the construct around: emptied trees wait here to be used again.
std::vector<std::unique_ptr<gAtxTree>>& spare_trees() {
    static std::vector<std::unique_ptr<gAtxTree>> spare;
    return spare;
}

constexpr std::size_t max_spare_trees = 32;

// Takes a tree back only if it is empty, since fresh_tree hands it out unchecked. A size below the
// capacity means that emplace_back never reallocates, which keeps this operator noexcept; until
// fresh_tree has reserved, the capacity is 0 and trees are deleted.
struct recycle_tree {
    void operator()(gAtxTree* t) const noexcept {
        auto& spare = spare_trees();
        if (t->empty() && t->size() == 0 && spare.size() < spare.capacity())
            spare.emplace_back(t);
        else
            delete t;
    }
};

using tree_ptr = std::unique_ptr<gAtxTree, recycle_tree>;

gAtxTree* fresh_tree() {
    auto& spare = spare_trees();
    if (spare.empty()) {
        spare.reserve(max_spare_trees);
        return new gAtxTree;
    }
    gAtxTree* t = spare.back().release();
    spare.pop_back();
    return t;
}

// Parameter 1 of each top-level node of t: its class among all of them.
void classify(gAtxTree& t, const std::vector<int>& set) {
    // The count must be complete first, because hilite_class knows the last node only by v == n.
    // skip_children keeps both loops on the top level, so the content of a cell is not counted.
    int n = 0;
    for (gAtxTree::iterator it = t.begin(); it != t.end(); it.skip_children())
        ++n;
    int v = 0;
    for (gAtxTree::iterator it = t.begin(); it != t.end(); it.skip_children())
        (*it)->SetParm(1, aa_parse_base::hilite_class(++v, n, set));
}

}  // namespace

aa_parse_base::aa_parse_base()
    : in_table_(false),
      in_note_(false),
      in_macro_(false),
      in_cref_(false),
      has_root_(false),
      unit_count_(1),
      row_(0),
      cell_(0) {}

aa_parse_base::~aa_parse_base() = default;

// root_ points into the tree of the previous file, so it is dropped with has_root_; nothing can be
// attached until check_version makes a new root.
void aa_parse_base::reset() {
    gParseBase::reset();
    scan().set_parser(this);
    in_table_ = in_note_ = in_macro_ = in_cref_ = false;
    has_root_ = false;
    root_ = gAtxTree::iterator();
    unit_count_ = 1;
    row_ = cell_ = 0;
    columns_.clear();
    extra_col_.clear();
    extra_row_.clear();
}

void aa_parse_base::set_unit_count(int n) {
    unit_count_ = n < 1 ? 1 : n;
}

cRef<gAtxTree>& aa_parse_base::result() {
    static cRef<gAtxTree> tree;
    return tree;
}

std::vector<int> aa_parse_base::hilite_set(const gString& marks, bool& had_one) {
    return table_mark_set(marks, had_one);
}

// v counts from 1 to n. In set, 0 asks for a first class, -1 for a last one and b >= 2 for each
// b-th item. With {0, 3} and n = 8, v = 1 gives "first", while v = 4 and 7 give "hilite", as w is
// 3 and 6. A single item with both 0 and -1 in the set is "first".
gString aa_parse_base::hilite_class(int v, int n, const std::vector<int>& set) {
    bool first = std::find(set.begin(), set.end(), 0) != set.end();
    bool last = std::find(set.begin(), set.end(), -1) != set.end();
    if (v == 1 && first)
        return "first";
    if (v == n && last)
        return "last";
    int w = first ? v - 1 : v;
    for (int b : set)
        if (b >= 2 && w > 0 && w % b == 0)
            return "hilite";
    return gString();
}

aa_scan_base& aa_parse_base::scan() {
    return *static_cast<aa_scan_base*>(scanner());
}

void aa_parse_base::push_mode(int m) {
    scan().set_mode(m);
}

void aa_parse_base::pop_mode() {
    scan().set_mode(0);
}

void aa_parse_base::clear_modes() {
    scan().set_mode(1);
}

void aa_parse_base::drop_se(gAtxSe* se) {
    if (se && se->decref())
        delete se;
}

gAtxTree* aa_parse_base::leaf(gAtxSe* se) {
    cRef<gAtxSe> element(se);
    // A text run is complete here; appending left up to half of its room unused.
    if (se && se->GetIndex() == PlainText)
        se->ShrinkText();
    tree_ptr t(fresh_tree());
    t->append_child(t->end(), element);
    return t.release();
}

// Consumes both arguments. children may be null; otherwise its nodes move under se and the emptied
// tree goes back to the spare ones.
gAtxTree* aa_parse_base::node(gAtxSe* se, gAtxTree* children) {
    tree_ptr c(children);
    tree_ptr t(leaf(se));
    if (c)
        t->splice_last_children(t->begin(), *c);
    return t.release();
}

gAtxTree* aa_parse_base::node_nl(gAtxSe* se, gAtxTree* children) {
    tree_ptr t(node(se, children));
    t->append_child(t->begin(), cRef<gAtxSe>(new gAtxSe(PlainText, "\n", 0)));
    return t.release();
}

gAtxTree* aa_parse_base::made(gAtxSym sym, gAtxTree* children) {
    tree_ptr c(children);
    return node(new gAtxSe(sym, gString(), 0), c.release());
}

// Either side may be null, and two nulls give null, so a list can grow from nothing.
gAtxTree* aa_parse_base::append(gAtxTree* a, gAtxTree* b) {
    tree_ptr first(a);
    tree_ptr second(b);
    if (!first)
        return second.release();
    if (second)
        first->splice_before(first->end(), *second);
    return first.release();
}

gAtxSe* aa_parse_base::add_text(gAtxSe* run, gAtxSe* more) {
    cRef<gAtxSe> m(more);
    run->AddText(m->GetText());
    return run;
}

gAtxTree* aa_parse_base::empty_text() {
    return leaf(new gAtxSe(PlainText, gString(), 0));
}

gAtxTree* aa_parse_base::text_block(gAtxTree* paragraphs) {
    tree_ptr p(paragraphs);
    if (!p || p->empty())
        return nullptr;
    return made(TextBlock, p.release());
}

gAtxTree* aa_parse_base::index_entry(gAtxSe* xe) {
    if (xe->GetParm(2).empty() && xe->GetParm(4).empty()) {
        drop_se(xe);
        return nullptr;
    }
    return leaf(xe);
}

gAtxTree* aa_parse_base::subentry(gAtxSe* se, gAtxSe* title, gAtxTree* title_content,
                                  gAtxTree* text) {
    cRef<gAtxSe> entry(se);
    cRef<gAtxSe> head(title);
    tree_ptr content(title_content);
    tree_ptr body(text);
    head->SetParm(0, entry->GetParm(0));
    // node takes over a reference, while entry and head keep theirs until the return; without
    // these increments the elements would be released twice.
    entry->incref();
    head->incref();
    tree_ptr t(node(entry.get(), append(node(head.get(), content.release()),
                                        made(SubentryText, body.release()))));
    return t.release();
}

// On a wrong version has_root_ stays false, so set_root_kind and attach_root do nothing for the
// rest of the file.
bool aa_parse_base::check_version(gAtxSe* verinfo) {
    clear_modes();
    const gString& version = verinfo->GetParm(0);
    if (version != Tramlet::txt_version) {
        error(Msg::error, Tramlet::msg_wrong_version, version);
        return false;
    }
    cRef<gAtxTree>& slot = result();
    if (!slot)
        slot = new gAtxTree;
    // Cleared in place and not replaced, because the caller may hold a reference to this very
    // tree, as ParseAtx does.
    slot->clear();
    root_ = slot->append_child(slot->end(), cRef<gAtxSe>(new gAtxSe(File, gString(), line())));
    has_root_ = true;
    return true;
}

void aa_parse_base::set_root_kind(const char* kind) {
    if (has_root_)
        (*root_)->SetParm(0, gString(kind));
}

void aa_parse_base::attach_root(gAtxTree* t) {
    if (has_root_ && t && result())
        result()->splice_last_children(root_, *t);
}

void aa_parse_base::unit_count_from(gAtxSe* unitcount) {
    // atoi gives 0 for text without a number, which set_unit_count raises to 1, so the progress
    // total is never 0.
    set_unit_count(std::atoi(unitcount->GetParm(0).c_str()));
    Qapp::progress.total(unit_count_);
    Qapp::progress.pos(0);
}

void aa_parse_base::start_unit() {
    clear_modes();
    // The break is looked for at the start of a unit; the exception leaves the parse, and ParseAtx
    // passes it on.
    if (Qapp::user_break)
        throw gExcUserBreak();
}

void aa_parse_base::end_unit() {
    Qapp::progress.step(1);
    clear_modes();
}

void aa_parse_base::heading_error() {
    // Recovery resumes among the items of the unit: nothing that the broken heading line
    // opened is open there.
    clear_modes();
    in_table_ = in_note_ = in_macro_ = in_cref_ = false;
    error(Msg::error, Tramlet::msg_hdltoc_alone, gString());
}

// On false the flag still belongs to the outer construct: the caller must push no mode and skip
// the matching leave step, which would clear the flag too early.
bool aa_parse_base::enter(bool& flag, const gMessage& nested) {
    if (flag) {
        error(Msg::error, nested, gString());
        return false;
    }
    flag = true;
    return true;
}

bool aa_parse_base::enter_note() {
    if (!enter(in_note_, Tramlet::msg_nested_note))
        return false;
    push_mode(mode_text);
    return true;
}

void aa_parse_base::leave_note() {
    pop_mode();
    in_note_ = false;
}

void aa_parse_base::open_block() {
    // Inside verbatim text the same mode is pushed again, so the content stays verbatim and
    // pop_mode still has an entry to remove.
    push_mode(scan().mode() == mode_verbatim ? mode_verbatim : mode_text);
}

bool aa_parse_base::table_start(gAtxSe* table) {
    if (!enter(in_table_, Tramlet::msg_nested_table))
        return false;
    push_mode(mode_structure);
    columns_.clear();
    const gString& defs = table->GetParm(1);
    if (!defs.empty()) {
        // Splits at commas and keeps empty pieces: "10,,20" gives "10", "" and "20". An empty
        // string is kept out above, since it would count as one column.
        std::string::size_type from = 0;
        for (;;) {
            std::string::size_type comma = defs.find(',', from);
            columns_.push_back(gString(defs.substr(from, comma - from)));
            if (comma == std::string::npos)
                break;
            from = comma + 1;
        }
    }
    table->SetParm(4, static_cast<int>(columns_.size()));
    row_ = cell_ = 0;
    bool col_one = false;
    bool row_one = false;
    extra_col_ = hilite_set(table->GetParm(2), col_one);
    extra_row_ = hilite_set(table->GetParm(3), row_one);
    if (col_one)
        error(Msg::error, Tramlet::msg_hilite_one, gString());
    if (row_one)
        error(Msg::error, Tramlet::msg_hilite_one, gString());
    return true;
}

void aa_parse_base::row_start(gAtxSe* row) {
    row->SetParm(0, ++row_);
    cell_ = 0;
}

gAtxTree* aa_parse_base::row_end(gAtxSe* row, gAtxTree* cells) {
    tree_ptr c(cells);
    if (c)
        classify(*c, extra_col_);
    return node(row, c.release());
}

void aa_parse_base::cell_start(gAtxSe* cell) {
    push_mode(mode_text);
    cell->SetParm(0, ++cell_);
    std::size_t n = static_cast<std::size_t>(cell_);
    // A cell beyond the listed columns gets an empty string: with two columns, the third cell has
    // n = 3.
    cell->SetParm(2, n <= columns_.size() ? columns_[n - 1] : gString());
}

gAtxTree* aa_parse_base::table_end(gAtxSe* table, gAtxTree* rows) {
    tree_ptr r(rows);
    // cell_ restarts with each row, so this is the cell count of the last row.
    table->SetParm(5, cell_);
    table->SetParm(6, row_);
    if (r)
        classify(*r, extra_row_);
    pop_mode();
    in_table_ = false;
    return node(table, r.release());
}

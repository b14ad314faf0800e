/*
 * Builds a tree of RTF nodes from the steps of a parser, and sorts control words into kinds. Each
 * open group has a frame of its own; a finished text, control word or inner group moves into the
 * frame's item slot and from there to its item list. A group is closed by close_group, pop_frame,
 * group_item and add_item in that order: the result is made from the inner frame, and the outer
 * one must be current again to take it.
 */
#include "rubrel/rtfparse.h"

#include "baslen/nameindex.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

struct KindEntry {
    const char* word;
    int kind;
};

// Control words the readers of the template look for, by kind.
constexpr KindEntry kind_table[] = {
    {"", 0}, {"", 1},
    {"fonttbl", 2},
    {"fnil", 3}, {"froman", 3}, {"fswiss", 3}, {"fmodern", 3}, {"fscript", 3}, {"fdecor", 3},
    {"ftech", 3}, {"fbidi", 3}, {"fcharset", 3}, {"fprq", 3}, {"fname", 3}, {"falt", 3},
    {"fontemb", 3}, {"ftnil", 3}, {"fttruetype", 3}, {"fontfile", 3}, {"panose", 3},
    {"f", 4}, {"filetbl", 5}, {"file", 6}, {"fid", 7}, {"frelative", 8},
    {"fosnum", 9}, {"fvalidmac", 9}, {"fvaliddos", 9}, {"fvalidntfs", 9}, {"fvalidhpfs", 9},
    {"fnetwork", 9},
    {"colortbl", 10}, {"red", 11}, {"green", 12}, {"blue", 13},
    {"stylesheet", 14}, {"s", 15}, {"cs", 16}, {"ds", 17},
    {"keycode", 18}, {"shift", 18}, {"ctrl", 18}, {"alt", 18}, {"fn", 18}, {"additive", 18},
    {"sbasedon", 18}, {"snext", 18}, {"sautoupd", 18}, {"shidden", 18},
    {"listtable", 19}, {"listoverridetable", 20},
    {"paperw", 26}, {"pgwsxn", 26}, {"paperh", 27}, {"pghsxn", 27},
    {"margl", 28}, {"margr", 28}, {"margt", 28}, {"margb", 28}, {"marglsxn", 28},
    {"margrsxn", 28}, {"margtsxn", 28}, {"margbsxn", 28},
    {"facingp", 29}, {"gutter", 30}, {"guttersxn", 30}, {"margmirror", 31}, {"margmirsxn", 31},
    {"landscape", 32}, {"lndscpsxn", 32},
    {"cols", 33}, {"colsx", 33}, {"colno", 33}, {"colsr", 33}, {"colw", 33}, {"linebetcol", 33},
    {"headery", 34}, {"footery", 35},
    {"header", 36}, {"headerl", 36}, {"headerr", 36},
    {"footer", 37}, {"footerl", 37}, {"footerr", 37},
    {"par", 38},
};

// Built at compile time over the table; the number it finds is a place in kind_table.
constexpr gNameIndex<std::size(kind_table), 256, 24> kinds(
    [](std::size_t n) { return std::string_view(kind_table[n].word); });

}  // namespace

// Accepts the token as scanned, with a leading backslash and trailing white space: "\fonttbl " is
// looked up as "fonttbl" and gives 2. Null is treated as an empty word.
int rtf_control_kind(const char* token) {
    std::string_view word(token ? token : "");
    const std::size_t end = word.find_last_not_of(" \t\n\v\f\r");
    word = word.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (!word.empty() && word[0] == '\\')
        word.remove_prefix(1);
    const int n = kinds.find(word);
    return n < 0 ? RTF::kind_unknown_word : kind_table[n].kind;
}

rr_parse_base::rr_parse_base() : target_(nullptr), depth_(0), current_(new frame) {}

rr_parse_base::~rr_parse_base() = default;

// Drops the frames of groups left open, so an aborted parse leaves nothing behind for the next.
void rr_parse_base::reset() {
    gParseBase::reset();
    depth_ = 0;
    current_ = new frame;
    frames_.clear();
}

void rr_parse_base::open_document() {
    if (!target_)
        return;
    target_->clear();
    // The items gathered in the current frame move under the "{" node; the "}" of close_document
    // follows as its sibling.
    auto top = target_->append_child(target_->end(), new rtf_node("{", RTF::kind_plain));
    target_->splice_last_children(top, current_->item_list);
}

void rr_parse_base::close_document() {
    if (target_)
        target_->append_child(target_->end(), new rtf_node("}", RTF::kind_plain));
}

void rr_parse_base::end_text() {
    current_->item_slot.clear();
    // Appends a copy, as the frame goes on using its text run for the next text.
    current_->item_slot.append_child(current_->item_slot.end(),
                                     new rtf_node(*current_->text_run));
}

void rr_parse_base::open_group() {
    group_result.clear();
    frames_.push_back(current_);
    ++depth_;
    current_ = new frame;
}

void rr_parse_base::close_group(bool destination) {
    group_result.clear();
    auto g = group_result.append_child(group_result.end(), new rtf_node("", RTF::kind_group));
    // The destination mark has to be the first child, ahead of the group's items.
    if (destination)
        group_result.append_child(g, new rtf_node("\\*", RTF::kind_destination));
    group_result.splice_last_children(g, current_->item_list);
}

void rr_parse_base::pop_frame() {
    // At depth 0 the outermost frame stays, so a surplus closing brace cannot empty the stack
    // below its start.
    if (depth_ > 0) {
        --depth_;
        current_ = frames_.back();
        frames_.pop_back();
    }
}

void rr_parse_base::start_text() {
    current_->text_run->text = scanner()->text();
}

void rr_parse_base::add_text() {
    current_->text_run->text += scanner()->text();
}

void rr_parse_base::new_control() {
    const char* t = scanner()->text();
    current_->control_slot.clear();
    current_->control_slot.append_child(current_->control_slot.end(),
                                        new rtf_node(t, rtf_control_kind(t)));
}

void rr_parse_base::set_param() {
    rtf_tree& slot = current_->control_slot;
    if (slot.empty())
        return;
    rtf_node& n = **slot.begin();
    // The number's own text: an optional minus sign and the digits.
    n.param = std::atoi(scanner()->text());
    // Tells a written 0 from no number at all, as in \b0 and \b.
    n.has_param = true;
}

void rr_parse_base::control_item() {
    current_->item_slot.clear();
    // Moves the node out of the control slot, so set_param has to come before this step;
    // afterwards it finds the slot empty and does nothing.
    current_->item_slot.splice_last_children(current_->item_slot.end(), current_->control_slot);
}

void rr_parse_base::group_item() {
    current_->item_slot.clear();
    current_->item_slot.splice_last_children(current_->item_slot.end(), group_result);
}

void rr_parse_base::add_item() {
    current_->item_list.splice_last_children(current_->item_list.end(), current_->item_slot);
}

void rr_parse_base::clear_items() {
    current_->item_list.clear();
}

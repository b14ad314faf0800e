/*
 * Follows the RTF words of a template's output and keeps the state that later words need: the
 * group depth, the indents and font size in force, the open notes and the open tables.
 * note_control_word drives this word by word; a closing group undoes the values set in it and
 * closes tables that an ending note still holds. The table methods return the entries to write and
 * keep the table stack in step with the note's table count, so opening and closing must pair up.
 * The width methods read that state and the section's measures.
 */
#include <string>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "rubrel/fmtstack.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/rtftable.h"
#include "rubrel/rubrelstream.h"
#include "rubrel/symtables.h"

namespace {

constexpr int cw_li = 117;
constexpr int cw_ri = 118;
constexpr int cw_plain = 306;
constexpr int cw_fs = 321;
constexpr int cw_footnote = 413;
constexpr int cw_annotation = 419;

}  // namespace

// A second value at the same depth overwrites the first, so leave can undo a whole group with a
// single pop. After \li360\li100 in one group the top pair holds 100, and the closing brace brings
// back the value of the group around it.
void gRtfValueStack::set(int value, int depth) {
    if (!pairs_.empty() && pairs_.back().second == depth)
        pairs_.back().first = value;
    else
        pairs_.emplace_back(value, depth);
}

void gRtfValueStack::reset(int depth) {
    set(default_, depth);
}

void gRtfValueStack::leave(int depth) {
    if (!pairs_.empty() && pairs_.back().second == depth)
        pairs_.pop_back();
}

bool gRtfTemplate::notes_value(int number) {
    return number == cw_li || number == cw_ri || number == cw_fs;
}

void gRtfTemplate::note_control_word(int number, int value) {
    last_tracked_word = number;
    // Cleared before the switch, so that \cell, \row and \par can set it again whatever class they
    // belong to.
    if (RTF::word_class_of(number) == RTF::class_special)
        paragraph_ended = false;
    switch (number) {
    case RTF::cw_group_open:
        ++group_depth;
        break;
    case RTF::cw_group_close:
        // The values and the notes carry the depth of the group being closed, so they must be
        // matched before the depth is lowered.
        font_sizes.leave(group_depth);
        left_indents.leave(group_depth);
        right_indents.leave(group_depth);
        if (!annotations.empty() && annotations.back().first == group_depth)
            end_annotation();
        --group_depth;
        break;
    case RTF::cw_pard:
        left_indents.reset(group_depth);
        right_indents.reset(group_depth);
        break;
    case cw_plain:
        font_sizes.reset(group_depth);
        break;
    case cw_li:
        left_indents.set(value, group_depth);
        break;
    case cw_ri:
        right_indents.set(value, group_depth);
        break;
    case cw_fs:
        font_sizes.set(value, group_depth);
        break;
    case RTF::cw_cell:
    case RTF::cw_row:
    case RTF::cw_par:
        paragraph_ended = true;
        break;
    case cw_footnote:
    case cw_annotation:
        // The word stands inside its group, so this depth is the one the group's closing brace
        // will find. The 0 counts the tables opened within the note.
        annotations.emplace_back(group_depth, 0);
        break;
    default:
        break;
    }
}

void gRtfTemplate::end_annotation() {
    // Needs a non-empty annotations. Each table that close_table closes lowers the count tested
    // here; tables opened before the note stay open.
    while (annotations.back().second >= 1 && !tables.empty()) {
        Msg::log(Msg::error, RTF::msg_table_crosses_note);
        close_table();
    }
    annotations.pop_back();
}

gRtfSDParm gRtfTemplate::par_entries() const {
    gRtfSDParm out;
    if (!paragraph_ended) {
        out.push_back(line_end_);
        out.push_back(par_);
    }
    return out;
}

bool gRtfTemplate::in_valid_table() const {
    return in_table() && !tables.empty() && !tables.back()->invalid;
}

gRtfSDParm gRtfTemplate::pard_entries() const {
    gRtfSDParm out(pard_);
    // \pard also clears the in-table property, so it has to be set again while a valid table is
    // open.
    if (in_valid_table())
        out.push_back(intbl_);
    return out;
}

gRtfSDParm gRtfTemplate::open_table(const cRef<gRtfFmtStack>&, const cRef<gAtxSe>&) {
    if (pending_table_definitions.empty()) {
        Msg::log(Msg::error, RTF::msg_no_table_def, gString(), gRtfLoc());
        return gRtfSDParm();
    }
    cRef<gRtfTableDef> table(new gRtfTableDef(this));
    gRtfSDParm definition;
    definition = *pending_table_definitions.front();
    if (!table->define(definition))
        Msg::log(Msg::error, RTF::msg_table_def_error, gString(), gRtfLoc());
    gRtfSDParm out;
    // A nested table interrupts the outer table's row, so this must run while the outer table is
    // still on top of the stack. Outside a table an unfinished paragraph is ended instead.
    if (in_table() && !tables.empty())
        out = *tables.back()->CloseRow(false);
    else
        out = par_entries();
    tables.push_back(table);
    pending_table_definitions.pop_front();
    if (annotations.empty())
        throw gExcFatalErr("Annotation stack empty");
    ++annotations.back().second;
    const gRtfSDParm opening = *table->OpenTable();
    out.insert(out.end(), opening.begin(), opening.end());
    return out;
}

gRtfSDParm gRtfTemplate::close_table() {
    if (!in_table() || tables.empty()) {
        Msg::log(Msg::error, RTF::msg_close_table_outside, gString(), gRtfLoc());
        return gRtfSDParm();
    }
    gRtfSDParm out = *tables.back()->CloseTable();
    tables.pop_back();
    if (annotations.empty())
        throw gExcFatalErr("Annotation stack empty");
    --annotations.back().second;
    // Resumes the outer row that open_table ended with CloseRow(false).
    if (in_table() && !tables.empty()) {
        const gRtfSDParm row = *tables.back()->OpenRow();
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

gRtfSDParm gRtfTemplate::row_entries() {
    if (!in_table() || tables.empty()) {
        Msg::log(Msg::error, RTF::msg_close_row_outside, gString(), gRtfLoc());
        return gRtfSDParm();
    }
    return *tables.back()->CloseRow(true);
}

gRtfSDParm gRtfTemplate::cell_entries() {
    if (!in_table() || tables.empty()) {
        Msg::log(Msg::error, RTF::msg_close_cell_outside, gString(), gRtfLoc());
        return gRtfSDParm();
    }
    return *tables.back()->CloseCell();
}

int gRtfTemplate::text_width() const {
    if (in_valid_table()) {
        // A cell no wider than its two gaps falls through to the section's width.
        const int w = cell_right - 2 * cell_gap - cell_left;
        if (w > 0)
            return w;
    }
    const gRtfSectInfo& s = sect_info;
    // Two columns 720 apart on paper 11906 wide, with margins of 1417 and no gutter, share 8352,
    // so each gets 4176. The division drops a remainder.
    if (s.cols > 1)
        return (s.paperw - (s.cols - 1) * s.colsx - s.gutter - s.margr - s.margl) / s.cols;
    return s.paperw - s.gutter - s.margr - s.margl;
}

int gRtfTemplate::available_width() const {
    if (in_valid_table() && cell_right > cell_left)
        return cell_right - cell_left;
    return text_width();
}

/*
 * Reads the table part of a style definition into rows, cells and borders, places the columns, and
 * writes the RTF that opens and closes them. define() comes first: the rows and their cells take
 * their words out of one shared list, so that what is left over can be reported. OpenTable(),
 * OpenRow(), CloseCell(), CloseRow() and CloseTable() then return the entries to write and step
 * current_row and current_cell, which OpenTable() expects at -1. They also keep the edges of the
 * open cell in the template, where a nested table finds its left edge.
 */
#include "rubrel/rtftable.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "baslen/msg.h"
#include "outbase/output.h"
#include "rubrel/measure.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/rubrelstream.h"
#include "rubrel/symtables.h"

namespace {

int w(const char* name) {
    return RTF::symbols().lookup_control_word(name);
}

bool is_word(const cRef<gRtfSDEntry>& e) {
    return e->is_kind(RTF::entry_word);
}

bool is_one_of(int n, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (n == w(name))
            return true;
    return false;
}

// The number of a word's parameter into field; a failing parameter is reported with msg.
bool read_number(const gRtfSDEntry& e, int& field, const gMessage& msg) {
    const gString text = e.write_params();
    if (!is_number_text(text)) {
        Msg::log(Msg::error, msg, text, gRtfLoc());
        return false;
    }
    field = std::atoi(text.c_str());
    return true;
}

// Takes the attributes that directly follow a side word, up to the first entry that is not one.
// They are erased even when a number was bad and reported. The line counts as given once one
// attribute was usable: \brdrs \brdrw15 sets style to \brdrs, width to 15 and empty to false. Of
// several styles the last one stays.
void read_line(gRtfSDParm& entries, gRtfSDParm::iterator& pos, gRtfBorderLine& line) {
    while (pos != entries.end() && is_word(*pos) && (*pos)->is_border_attribute()) {
        const gRtfSDEntry& e = **pos;
        const int n = e.symbol();
        bool ok = true;
        if (n == w("\\brdrw"))
            ok = read_number(e, line.width, RTF::msg_border_width);
        else if (n == w("\\brdrcf"))
            ok = read_number(e, line.colour, RTF::msg_border_color);
        else if (n == w("\\brsp"))
            ok = read_number(e, line.space, RTF::msg_border_space);
        else
            line.style = n;
        if (ok)
            line.empty = false;
        pos = entries.erase(pos);
    }
}

bool side_of_cell(int n) {
    return is_one_of(n, {"\\clbrdrb", "\\clbrdrt", "\\clbrdrl", "\\clbrdrr"});
}

bool side_of_row(int n) {
    return is_one_of(n, {"\\trbrdrt", "\\trbrdrl", "\\trbrdrb", "\\trbrdrr", "\\trbrdrh",
                         "\\trbrdrv"});
}

// Reads the words from pos to the word end, which is erased with them: a side word of the
// border goes to border, any other word to take, which answers whether it used it (a used
// word is erased, another one kept); a non-word entry is reported and kept.
template <class Border, class Take>
void parse_words(gRtfSDParm& entries, gRtfSDParm::iterator& pos, int end, bool (*is_side)(int),
                 Border& border, Take take) {
    while (pos != entries.end()) {
        if (!is_word(*pos)) {
            Msg::log(Msg::error, RTF::msg_only_rtf_entries);
            ++pos;
            continue;
        }
        const gRtfSDEntry& e = **pos;
        const int n = e.symbol();
        if (n == end) {
            pos = entries.erase(pos);
            return;
        }
        if (is_side(n)) {
            // border.parse() must erase at least the side word, since the loop goes on from the
            // same pos.
            border.parse(entries, pos);
            continue;
        }
        if (take(e, n))
            pos = entries.erase(pos);
        else
            ++pos;
    }
}

}  // namespace

// Reads several sides in a row, each with its attributes. side() answers null for a side of the
// other kind, so a row's border stops in front of \clbrdrt and leaves it for the cell.
void gRtfTableBorder::parse_sides(gRtfSDParm& entries, gRtfSDParm::iterator& pos) {
    while (pos != entries.end() && is_word(*pos) && (*pos)->is_border_side()) {
        gRtfBorderLine* line = side((*pos)->symbol());
        if (!line)
            return;
        pos = entries.erase(pos);
        read_line(entries, pos, *line);
    }
}

gRtfBorderLine* gRtfRowBorder::side(int n) {
    if (n == w("\\trbrdrt"))
        return &top;
    if (n == w("\\trbrdrl"))
        return &left;
    if (n == w("\\trbrdrb"))
        return &bottom;
    if (n == w("\\trbrdrr"))
        return &right;
    if (n == w("\\trbrdrh"))
        return &horizontal;
    if (n == w("\\trbrdrv"))
        return &vertical;
    return nullptr;
}

gRtfBorderLine* gRtfCellBorder::side(int n) {
    if (n == w("\\clbrdrb"))
        return &bottom;
    if (n == w("\\clbrdrt"))
        return &top;
    if (n == w("\\clbrdrl"))
        return &left;
    if (n == w("\\clbrdrr"))
        return &right;
    return nullptr;
}

// Reads one cell's words up to its \cell. Words it does not know stay in the list, where the next
// cell meets them again and define() finally reports them.
void gRtfCellSpec::parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos) {
    auto take = [this](const gRtfSDEntry& e, int n) {
        bool consumed = true;
        if (n == w("\\tcelld"))
            Msg::log(Msg::warning, RTF::msg_unsupported_keyword, "\\tcelld", gRtfLoc());
        else if (n == w("\\cellx"))
            right_set = read_number(e, right, RTF::msg_table_x) || right_set;
        else if (n == w("\\clmgf"))
            first_merged = true;
        else if (n == w("\\clmrg"))
            merged = true;
        else if (n == w("\\clshdng")) {
            // pattern then holds \clshdng itself, which tells entries() to write the shading value
            // instead of a plain pattern word.
            read_number(e, shading, RTF::msg_shading_color);
            pattern = n;
        } else if (is_one_of(n, {"\\clbghoriz", "\\clbgvert", "\\clbgfdiag", "\\clbgbdiag",
                                 "\\clbgcross", "\\clbgdcross", "\\clbgdkhor", "\\clbgdkvert",
                                 "\\clbgdkfdiag", "\\clbgdkbdiag", "\\clbgdkcross",
                                 "\\clbgdkdcross"}))
            pattern = n;
        else if (n == w("\\clcfpat"))
            read_number(e, pattern_colour, RTF::msg_shading_color);
        else if (n == w("\\clcbpat"))
            read_number(e, background_colour, RTF::msg_shading_color);
        else if (is_one_of(n, {"\\clvertalt", "\\clvertalc", "\\clvertalb", "\\cltxlrtb",
                               "\\cltxtbrl"}))
            vertical_alignment = n;
        else
            consumed = false;
        return consumed;
    };
    parse_words(entries, pos, RTF::cw_cell, &side_of_cell, border, take);
}

// Reads one row in two passes over the same words. First the row takes its own words up to \row
// and erases them, passing over those of the cells; then each cell starts at the front and reads
// to its \cell, so the cells must be parsed in order.
void gRtfRowSpec::parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos) {
    cell_count = 0;
    // Cells are counted up to this row's \row only, as the later rows are still in the list: \cell
    // \cell \row \cell \row gives the first row two cells and the second row one.
    for (auto it = pos; it != entries.end(); ++it) {
        if (!is_word(*it))
            continue;
        if ((*it)->symbol() == RTF::cw_row)
            break;
        if ((*it)->symbol() == RTF::cw_cell)
            ++cell_count;
    }
    cells.clear();
    for (int i = 0; i < cell_count; ++i)
        cells.push_back(new gRtfCellSpec);

    auto take = [this](const gRtfSDEntry& e, int n) {
        bool consumed = true;
        if (n == w("\\trgaph"))
            gap_set = read_number(e, gap, RTF::msg_table_padding) || gap_set;
        else if (is_one_of(n, {"\\trql", "\\trqr", "\\trqc"}))
            alignment = n;
        else if (n == w("\\trleft"))
            left_set = read_number(e, left, RTF::msg_table_x) || left_set;
        else if (n == w("\\trrh"))
            height_set = read_number(e, height, RTF::msg_table_height) || height_set;
        else if (n == w("\\trhdr"))
            header = true;
        else if (n == w("\\trkeep"))
            keep = true;
        else if (is_one_of(n, {"\\rtlrow", "\\ltrrow"}))
            direction = n;
        else
            consumed = false;
        return consumed;
    };
    parse_words(entries, pos, RTF::cw_row, &side_of_row, border, take);
    for (const cRef<gRtfCellSpec>& c : cells) {
        auto at = entries.begin();
        c->parse(entries, at);
    }
}

// widths is the number of columns in the column spec, or 0 when there is none and the cells bring
// their own \cellx. Right edges must grow strictly from cell to cell: 2000 followed by 1500 is
// reported as 1 before 0.
bool gRtfRowSpec::check(int widths) const {
    bool fault = false;
    if (widths > 0 && static_cast<int>(cells.size()) > widths) {
        Msg::log(Msg::error, RTF::msg_too_many_columns, gString(), gRtfLoc());
        fault = true;
    }
    if (cells.empty()) {
        Msg::log(Msg::error, RTF::msg_empty_row, gString(), gRtfLoc());
        fault = true;
    }
    bool missing_reported = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!fault && !missing_reported && !cells[i]->right_set) {
            Msg::log(Msg::error, RTF::msg_missing_width, gString(), gRtfLoc());
            missing_reported = true;
            fault = true;
        }
        if (i > 0 && cells[i]->right <= cells[i - 1]->right) {
            std::string text = std::to_string(i) + " before " + std::to_string(i - 1);
            Msg::log(Msg::error, RTF::msg_column_before, gString(text.c_str()), gRtfLoc());
            fault = true;
        }
    }
    return !fault;
}

namespace RTF {

// Turns a spec such as 2\,5cm, 50%, * into one width in twips per column. A star or an empty entry
// gives 0, a width that place_columns() still has to share out. The last entry has no comma after
// it and is finished after the loop, so even an empty text gives one width.
std::vector<int> parse_column_spec(const gString& spec_text, const gRtfTemplate* rtf_template) {
    std::string spec(spec_text);
    // \, is a decimal comma and must become a point before the commas split the spec: 2\,5 turns
    // into 2.5.
    for (std::size_t at = spec.find("\\,"); at != std::string::npos; at = spec.find("\\,", at))
        spec.replace(at, 2, 1, '.');
    for (char& c : spec)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<int> widths;
    std::string entry;
    bool star = false;
    auto finish = [&] {
        int width = 0;
        if (!star && !entry.empty()) {
            double value = 0;
            int unit = RTF::unit_none;
            parse_measure(gString(entry.c_str()), value, unit);
            double twips = 0;
            if (unit == RTF::unit_percent) {
                // A percentage refers to the text width, so 50% of 9000 gives 4500; without a
                // template it gives 0.
                twips = (rtf_template ? rtf_template->text_width() : 0) * value * 0.01;
            } else if (unit == RTF::unit_none) {
                // A bare number is taken as millimetres with a warning, except 0, which is the
                // same in any unit.
                if (value != 0) {
                    std::string text = entry + " in " + spec;
                    Msg::log(Msg::warning, RTF::msg_assuming_mm, gString(text.c_str()),
                             gRtfLoc());
                }
                twips = to_twips(value, RTF::unit_mm);
            } else {
                twips = to_twips(value, unit);
            }
            width = clamp_to_int(twips);
        }
        widths.push_back(width);
        entry.clear();
        star = false;
    };
    for (char c : spec) {
        if (c == ' ')
            continue;
        if (c == '%' || c == '.' || (c >= '0' && c <= '9') || c == 'C' || c == 'M' ||
            c == 'P' || c == 'T') {
            entry += c;
        } else if (c == '*') {
            star = true;
        } else if (c == ',') {
            finish();
        } else {
            std::string text = std::string(1, c) + " in " + spec;
            Msg::log(Msg::error, RTF::msg_bad_column_char, gString(text.c_str()), gRtfLoc());
        }
    }
    finish();
    return widths;
}

}  // namespace RTF

// Works on a copy of the entries, because reading erases them. Rows are counted and created first,
// then the meta entries are taken out, since rows and cells report an entry that is not a word.
// Columns are placed before check(), which needs the right edges they set.
bool gRtfTableDef::define(gRtfSDParm entries) {
    row_count = 0;
    for (const cRef<gRtfSDEntry>& e : entries)
        if (is_word(e) && e->symbol() == RTF::cw_row)
            ++row_count;
    clear();
    for (int i = 0; i < row_count; ++i)
        push_back(new gRtfRowSpec);

    bool closed = false;
    for (auto it = entries.begin(); it != entries.end();) {
        if (!(*it)->is_kind(RTF::entry_meta)) {
            ++it;
            continue;
        }
        if ((*it)->symbol() == RTF::meta_open_table) {
            column_spec = (*it)->write_params();
        } else if ((*it)->symbol() == RTF::meta_close_table) {
            closed = true;
        } else {
            gString text("Invalid meta symbol in table specification: ");
            text += RTF::meta_name((*it)->symbol());
            Outbase::internal_error("rubrel/rtftable", 543, text);
        }
        it = entries.erase(it);
    }
    // A row erases its part down to \row, so the next one finds its words at the front.
    for (const cRef<gRtfRowSpec>& row : *this) {
        auto at = entries.begin();
        row->parse(entries, at);
    }
    const int n = column_spec.empty() ? 0 : place_columns();
    if (!entries.empty()) {
        Msg::log(Msg::warning, RTF::msg_table_incomplete, gString(), gRtfLoc());
        Msg::log(Msg::info_detail, RTF::msg_not_considered, entries.write());
    }
    if (!closed)
        invalid = true;
    if (row_count < 1) {
        invalid = true;
        Msg::log(Msg::error, RTF::msg_no_rows, gString(), gRtfLoc());
    }
    for (const cRef<gRtfRowSpec>& row : *this) {
        if (invalid)
            break;
        invalid = !row->check(n);
    }
    defined = true;
    return !invalid;
}

// Turns the column spec into right edges for the cells and returns the number of columns. RTF
// wants the position of an edge, not a width, so 3000, 3000, 3000 in a row with left 108 give
// 3108, 6108 and 9108. They replace what \cellx gave.
int gRtfTableDef::place_columns() {
    std::vector<int> widths = RTF::parse_column_spec(column_spec, template_);
    const int count = static_cast<int>(widths.size());
    double sum = 0;
    int zeros = 0;
    for (int v : widths) {
        sum += v;
        if (v == 0)
            ++zeros;
    }
    double largest_left = 0;
    for (const cRef<gRtfRowSpec>& row : *this)
        if (row->left > largest_left)
            largest_left = row->left;
    const double width = template_ ? template_->available_width() : 0;
    const double avail = width - largest_left;
    if (sum > avail && sum > 0) {
        Msg::log(Msg::warning, RTF::msg_columns_too_wide, column_spec, gRtfLoc());
        Msg::log(Msg::info_detail, RTF::msg_adjusting_columns);
        // The widths shrink to the room there is, less a share for the 0 columns. With a width of
        // 9000, no left offset and 6000, 6000, 0 the share is 9000 / 12000 * 9000 / 3 = 2250 and
        // the factor (9000 - 2250) / 12000 = 0.5625, so the columns become 3375, 3375 and, further
        // down, 2250.
        const double factor = (avail - (width / sum) * zeros * width / count) / sum;
        sum = 0;
        for (int& v : widths) {
            v = clamp_to_int(std::floor(v * factor));
            sum += v;
        }
    }
    // What is left goes in equal parts to the 0 columns: a width of 9000 with 3000, 0, 0 gives
    // 3000 each.
    if (zeros > 0)
        for (int& v : widths)
            if (v == 0)
                v = clamp_to_int(std::floor((width - sum - largest_left) / zeros));
    std::vector<int> positions;
    int position = 0;
    for (int v : widths)
        positions.push_back(position += v);
    // Inside another table a row starts at the left edge of the open cell, whatever its own
    // \trleft says.
    const bool nested = template_ && template_->in_table();
    for (const cRef<gRtfRowSpec>& row : *this) {
        if (nested) {
            row->left = template_->cell_left;
            row->left_set = true;
        }
        for (std::size_t j = 0; j < row->cells.size() && j < positions.size(); ++j) {
            row->cells[j]->right = row->left + positions[j];
            row->cells[j]->right_set = true;
        }
    }
    return count;
}

// Output of the table.

namespace {

void add(gRtfSDParm& out, int word) {
    out.push_back(new gRtfEntry(word));
}

void add(gRtfSDParm& out, int word, int value) {
    out.push_back(new gRtfEntry(word, value));
}

void add_side(gRtfSDParm& out, const char* word, const gRtfBorderLine& line) {
    if (line.empty)
        return;
    add(out, w(word));
    line.append_entries(out);
}

void append(gRtfSDParm& to, const gRtfSDParm& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// A negative number means that the attribute was not given, so 0 is still written. A line with
// attributes but no style gets \brdrs and a warning.
void gRtfBorderLine::append_entries(gRtfSDParm& out) const {
    if (empty)
        return;
    if (style == 0) {
        Msg::log(Msg::warning, RTF::msg_no_line_style, gString(), gRtfLoc());
        Msg::log(Msg::info_detail, RTF::msg_inserting_brdrs);
        add(out, w("\\brdrs"));
    } else {
        add(out, style);
    }
    if (width >= 0)
        add(out, w("\\brdrw"), width);
    if (space >= 0)
        add(out, w("\\brsp"), space);
    if (colour >= 0)
        add(out, w("\\brdrcf"), colour);
}

cRef<gRtfSDParm> gRtfRowBorder::entries() const {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    add_side(*out, "\\trbrdrt", top);
    add_side(*out, "\\trbrdrl", left);
    add_side(*out, "\\trbrdrb", bottom);
    add_side(*out, "\\trbrdrr", right);
    add_side(*out, "\\trbrdrh", horizontal);
    add_side(*out, "\\trbrdrv", vertical);
    return out;
}

cRef<gRtfSDParm> gRtfCellBorder::entries() const {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    add_side(*out, "\\clbrdrt", top);
    add_side(*out, "\\clbrdrl", left);
    add_side(*out, "\\clbrdrb", bottom);
    add_side(*out, "\\clbrdrr", right);
    return out;
}

// \cellx comes last because in RTF it ends the definition of a cell; a word after it would count
// for the next one.
cRef<gRtfSDParm> gRtfCellSpec::entries() const {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    if (first_merged)
        add(*out, w("\\clmgf"));
    if (merged)
        add(*out, w("\\clmrg"));
    append(*out, *border.entries());
    const int shdng = w("\\clshdng");
    if (pattern != 0 && pattern != shdng)
        add(*out, pattern);
    if (pattern_colour != -1)
        add(*out, w("\\clcfpat"), pattern_colour);
    if (background_colour != -1)
        add(*out, w("\\clcbpat"), background_colour);
    if (pattern == shdng)
        add(*out, shdng, shading);
    if (right_set)
        add(*out, w("\\cellx"), right);
    return out;
}

// Row properties go ahead of the cells, whose \cellx words close one definition after the other.
// height_set rather than the value decides on \trrh, so a given 0 is written too.
cRef<gRtfSDParm> gRtfRowSpec::entries() const {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    add(*out, w("\\trgaph"), gap);
    if (alignment)
        add(*out, alignment);
    if (direction)
        add(*out, direction);
    append(*out, *border.entries());
    if (left != 0)
        add(*out, w("\\trleft"), left);
    if (height_set)
        add(*out, w("\\trrh"), height);
    if (header)
        add(*out, w("\\trhdr"));
    if (keep)
        add(*out, w("\\trkeep"));
    for (const cRef<gRtfCellSpec>& c : cells)
        append(*out, *c->entries());
    return out;
}

// Once current_cell is past the last cell, the last cell's edge is used. current_row must be a
// valid row, which CloseCell() has checked.
void gRtfTableDef::set_cell_right() {
    const gRtfRowSpec& row = *(*this)[current_row];
    if (!template_ || row.cells.empty())
        return;
    const std::size_t at = current_cell >= 0 && current_cell < static_cast<int>(row.cells.size())
                               ? static_cast<std::size_t>(current_cell)
                               : row.cells.size() - 1;
    template_->cell_right = row.cells[at]->right;
}

cRef<gRtfSDParm> gRtfTableDef::OpenTable() {
    if (!usable() || current_row != -1 || current_cell != -1)
        return new gRtfSDParm;
    return OpenRow();
}

// Moves to the next row, writes its definition and gives the template its edges. Normally cell 0
// becomes the open one. If CloseRow(false) left current_cell at 2, two empty cells are closed
// first, so that the text goes on in the cell it was in.
cRef<gRtfSDParm> gRtfTableDef::OpenRow() {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    if (!usable())
        return out;
    if (current_row + 1 >= row_count) {
        Msg::log(Msg::error, RTF::msg_too_many_rows_opened, gString(), gRtfLoc());
        return out;
    }
    ++current_row;
    const gRtfSDParm def = *(*this)[current_row]->entries();
    add(*out, RTF::cw_trowd);
    append(*out, def);
    add(*out, w("\\intbl"));
    const gRtfRowSpec& row = *(*this)[current_row];
    if (template_) {
        template_->cell_left = row.left;
        template_->cell_right = row.cells.empty() ? 0 : row.cells.back()->right;
        template_->cell_gap = row.gap;
    }
    const int kept = current_cell;
    current_cell = 0;
    if (kept == -1 && template_ && !row.cells.empty())
        template_->cell_right = row.cells.front()->right;
    while (kept > 0 && current_cell < kept && current_cell < row.cell_count)
        append(*out, *CloseCell());
    return out;
}

cRef<gRtfSDParm> gRtfTableDef::CloseCell() {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    if (!usable())
        return out;
    if (current_cell < 0 || current_row < 0 || current_row >= row_count) {
        Msg::log(Msg::error, RTF::msg_close_bad_row, gString(), gRtfLoc());
        return out;
    }
    const gRtfRowSpec& row = *(*this)[current_row];
    if (current_cell >= static_cast<int>(row.cells.size())) {
        Msg::log(Msg::error, RTF::msg_too_many_cells_closed, gString(), gRtfLoc());
        return out;
    }
    add(*out, RTF::cw_cell);
    // The right edge of the closed cell is the left edge of the next one.
    if (template_)
        template_->cell_left = row.cells[current_cell]->right;
    ++current_cell;
    set_cell_right();
    return out;
}

// With advance the row is finished: CloseCell() ends the remaining cells, and the next row, if
// there is one, is opened at once. Without it the row is only interrupted: the remaining \cell
// words are written, but current_cell stays and current_row steps back, so that OpenRow() returns
// to the same place. In row 1 at cell 1 of 3 this writes two \cell and a \row and leaves
// current_row at 0 and current_cell at 1.
cRef<gRtfSDParm> gRtfTableDef::CloseRow(bool advance) {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    if (!usable())
        return out;
    if (current_row < 0) {
        Msg::log(Msg::error, RTF::msg_close_bad_row, gString(), gRtfLoc());
        return out;
    }
    if (current_row >= row_count) {
        Msg::log(Msg::error, RTF::msg_too_many_rows_closed, gString(), gRtfLoc());
        return out;
    }
    const int cells = static_cast<int>((*this)[current_row]->cells.size());
    if (advance) {
        while (current_cell >= 0 && current_cell < cells)
            append(*out, *CloseCell());
    } else {
        for (int c = current_cell < 0 ? 0 : current_cell; c < cells; ++c)
            add(*out, RTF::cw_cell);
    }
    add(*out, RTF::cw_row);
    if (advance) {
        // After the last row current_row equals row_count, which CloseTable() takes as a complete
        // table.
        ++current_row;
        current_cell = -1;
        if (current_row < row_count) {
            --current_row;  // OpenRow moves to the next row itself
            append(*out, *OpenRow());
        }
    } else {
        --current_row;
    }
    return out;
}

cRef<gRtfSDParm> gRtfTableDef::CloseTable() {
    cRef<gRtfSDParm> out(new gRtfSDParm);
    if (!usable())
        return out;
    if (current_row < row_count) {
        Msg::log(Msg::error, RTF::msg_close_table_early, gString(), gRtfLoc());
        append(*out, *CloseRow(false));
    }
    // \pard drops \intbl, so the text that follows is outside the table.
    add(*out, RTF::cw_pard);
    if (template_) {
        template_->cell_left = 0;
        template_->cell_right = 0;
        template_->cell_gap = 0;
    }
    return out;
}

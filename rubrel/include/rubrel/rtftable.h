// Table definitions of style definitions: rows, cells and borders read from the table words,
// with the cell positions of a column list.
#pragma once

#include <vector>

#include "baslen/gstring.h"
#include "core/cref.h"
#include "rubrel/rtfsdentry.h"

class gRtfTemplate;

struct gRtfBorderLine {
    // The line's words; a line without style gets "\\brdrs" (warned).
    void append_entries(gRtfSDParm& out) const;

    int colour = -1;
    int width = -1;
    int space = -1;
    int style = 0;  // word number of the line style
    bool empty = true;
};

class gRtfTableBorder : public cShared {
public:
    virtual ~gRtfTableBorder() = default;
    // Reads consecutive side words of this border with their line properties.
    virtual void parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos) = 0;
    virtual cRef<gRtfSDParm> entries() const = 0;

    gRtfBorderLine left, right, top, bottom;

protected:
    // The line of a side word of this border; null for a side of the other kind.
    virtual gRtfBorderLine* side(int word) = 0;
    void parse_sides(gRtfSDParm& entries, gRtfSDParm::iterator& pos);
};

class gRtfRowBorder : public gRtfTableBorder {
public:
    void parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos) override {
        parse_sides(entries, pos);
    }
    cRef<gRtfSDParm> entries() const override;
    gRtfBorderLine horizontal, vertical;

protected:
    gRtfBorderLine* side(int word) override;
};

class gRtfCellBorder : public gRtfTableBorder {
public:
    void parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos) override {
        parse_sides(entries, pos);
    }
    cRef<gRtfSDParm> entries() const override;

protected:
    gRtfBorderLine* side(int word) override;
};

class gRtfCellSpec : public cShared {
public:
    virtual ~gRtfCellSpec() = default;
    virtual void parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos);
    // The cell definition.
    virtual cRef<gRtfSDParm> entries() const;

    int right = -1;
    bool right_set = false;
    gRtfCellBorder border;
    int background_colour = -1;
    int pattern_colour = -1;
    int shading = -1;
    int pattern = 0;
    int vertical_alignment = 0;
    bool first_merged = false;
    bool merged = false;
};

class gRtfRowSpec : public cShared {
public:
    virtual ~gRtfRowSpec() = default;
    virtual void parse(gRtfSDParm& entries, gRtfSDParm::iterator& pos);
    // The row definition with its cells.
    virtual cRef<gRtfSDParm> entries() const;
    // True when the row is usable with widths column widths (0: no column list).
    bool check(int widths) const;

    int left = 0;
    bool left_set = false;
    int height = 0;
    bool height_set = false;
    int gap = 0;
    bool gap_set = false;
    int direction = 0;
    int alignment = 0;
    bool header = false;
    bool keep = false;
    gRtfRowBorder border;
    std::vector<cRef<gRtfCellSpec>> cells;
    int cell_count = 0;
};

class gRtfTableDef : public std::vector<cRef<gRtfRowSpec>>, public cShared {
public:
    explicit gRtfTableDef(gRtfTemplate* owner) : template_(owner) {}
    virtual ~gRtfTableDef() = default;

    // Reads the definition from a copy of its entries; true when it is usable.
    virtual bool define(gRtfSDParm entries);

    // The words of each step of the output; nothing for an undefined or invalid table. They
    // move the current row and cell and the template's cell geometry.
    cRef<gRtfSDParm> OpenTable();
    cRef<gRtfSDParm> OpenRow();
    cRef<gRtfSDParm> CloseCell();
    // Without advance the row is suspended: the next OpenRow reopens it at the current cell.
    cRef<gRtfSDParm> CloseRow(bool advance);
    cRef<gRtfSDParm> CloseTable();

    int row_count = 0;
    bool defined = false;
    bool invalid = false;
    int current_row = -1;
    int current_cell = -1;
    gString column_spec;

private:
    // Cell positions from the column list; the number of its widths.
    int place_columns();
    bool usable() const { return defined && !invalid; }
    void set_cell_right();

    gRtfTemplate* template_;
};

namespace RTF {
// The column widths in twips; 0 for a column that shares the rest of the width.
std::vector<int> parse_column_spec(const gString& spec, const gRtfTemplate* rtf_template);
}  // namespace RTF

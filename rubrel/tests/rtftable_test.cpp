/*
 * Checks table definitions from their text to the RTF put out for them. gRtfSD parses the text,
 * and define() turns its table_definition into rows of cells with right edges in twips, logging
 * faults and returning whether the table can be used. The open and close calls then step through
 * the rows, each returning the RTF for that step and keeping the bounds of the current cell in the
 * template. Column widths depend on the text width, so the tests fix the page size or rely on the
 * template's default.
 */
#include "rubrel/rtftable.h"

#include <gtest/gtest.h>

#include <string>

#include "rubrel/rtfsd.h"
#include "rubrel/rtftemplate.h"
#include "rubreltest.h"

namespace {

class TableDef : public ::testing::Test {
protected:
    TableDef() : tpl(new gRtfTemplate) {
        // Text width 9638 twips.
        tpl->sect_info.paperw = 9638 + 2 * 1000;
        // Page width less both margins gives the text width: 11638 - 2000 = 9638.
        tpl->sect_info.margl = 1000;
        tpl->sect_info.margr = 1000;
        tpl->sect_info.gutter = 0;
    }

    // Defines a table from style-definition text; the reports in reports.
    cRef<gRtfTableDef> define(const char* text, bool want) {
        gRtfSD sd(text, "t.qlt", 1);
        gRtfSDParm entries;
        entries = *sd.table_definition;
        // Cleared after parsing, so `reports` holds only what define() logs. The table is returned
        // even when it is invalid.
        log.got.clear();
        cRef<gRtfTableDef> t(new gRtfTableDef(tpl.get()));
        EXPECT_EQ(t->define(entries), want) << text;
        reports = log.lines();
        return t;
    }

    // Lists the right edges, which are positions within the row and not widths.
    static std::string rights(const gRtfRowSpec& row) {
        std::string out;
        for (const cRef<gRtfCellSpec>& c : row.cells)
            out += (out.empty() ? "" : ",") + std::to_string(c->right);
        return out;
    }

    rubreltest::LogCapture log;
    cRef<gRtfTemplate> tpl;
    std::string reports;
};

TEST_F(TableDef, ColumnListPlacesCells) {
    cRef<gRtfTableDef> t = define(
        "$open_table(50mm,*)\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\cell\\cell\\row $close_table",
        true);
    EXPECT_EQ(reports, "");
    ASSERT_EQ(t->size(), 1u);
    const gRtfRowSpec& row = *(*t)[0];
    // 50mm is 2834.6 twips, cut to 2834, and the * column takes the rest up to the text width.
    EXPECT_EQ(rights(row), "2834,9638");
    EXPECT_EQ(row.gap, 108);
    EXPECT_FALSE(row.cells[0]->border.top.empty);
    EXPECT_EQ(row.cells[0]->border.top.width, 10);
    // Cell properties apply only to the next cell, so the border ends with the first \cell.
    EXPECT_TRUE(row.cells[1]->border.top.empty);
}

TEST_F(TableDef, Faults) {
    struct Case {
        const char* in;
        bool valid;
        const char* reports;
    };
    // Not every report makes a table invalid: 2046 and 2056 leave it usable. A table without
    // $close_table is refused with no message at all. Cells are counted from 0 in the reports, so
    // "1 before 0" means that the edge at 50 lies before the one at 100.
    const Case cases[] = {
        {"$open_table(*)\\cell\\row", false, ""},
        {"$open_table(*)\\cell $close_table", false,
         "ERROR 2057: Table definition contains less than one row "},
        {"\\cellx100\\cell\\cellx50\\cell\\cellx200\\cell\\row $close_table", false,
         "ERROR 2054: Column ends before preceding column: 1 before 0"},
        {"$open_table(10mm)\\cell\\cell\\row $close_table", false,
         "ERROR 2052: Table contains more columns than specified |"
         "ERROR 2054: Column ends before preceding column: 1 before 0"},
        {"\\cellx100\\cell\\cell\\row $close_table", false,
         "ERROR 2049: Missing width for at least one table column "},
        {"\\trleft-108\\cellx100\\cell\\row $close_table", true,
         "ERROR 2046: "},
        {"\\row $close_table", false, "ERROR 2053: Empty table row "},
        {"\\cellx100\\cell\\row\\cellx5 $close_table", true,
         "WARNING 2056: Processing of table definition incomplete |"
         "    Not considered: \\cellx5 "},
    };
    for (const Case& c : cases) {
        define(c.in, c.valid);
        // An empty text demands an empty log. Otherwise the text only has to occur, as other
        // messages may come with it.
        if (*c.reports)
            EXPECT_NE(reports.find(c.reports), std::string::npos) << c.in << ": " << reports;
        else
            EXPECT_EQ(reports, "") << c.in;
    }
}

TEST(ColumnSpec, Widths) {
    rubreltest::LogCapture log;
    cRef<gRtfTemplate> tpl(new gRtfTemplate);  // text width 12240 - 3600 = 8640
    struct Case {
        const char* in;
        const char* want;
        const char* reports;
    };
    // A comma separates columns, so "2,5cm" is 2, taken as mm (113), and 5cm (2834), while "\," is
    // a decimal comma and gives 1417. Inches are not known here: the letters are reported and the
    // 1 is taken as mm. Empty entries and those with a * give 0, a width still to be shared out.
    const Case cases[] = {
        {"50%,50%", "4320,4320", ""},
        {"2,5cm", "113,2834",
         "WARNING 2058: Cannot determine unit of entry in column spec, assuming mm: 2 in 2,5CM"},
        {"2\\,5cm", "1417", ""},
        {"1in", "56",
         "ERROR 2059: Illegal character in column spec: I in 1IN|"
         "ERROR 2059: Illegal character in column spec: N in 1IN|"
         "WARNING 2058: Cannot determine unit of entry in column spec, assuming mm: 1 in 1IN"},
        {"1cm,,*2cm,", "566,0,0,0", ""},
    };
    for (const Case& c : cases) {
        log.got.clear();
        std::string got;
        for (int v : RTF::parse_column_spec(c.in, tpl.get()))
            got += (got.empty() ? "" : ",") + std::to_string(v);
        EXPECT_EQ(got, c.want) << c.in;
        EXPECT_EQ(log.lines(), c.reports) << c.in;
    }
}

TEST_F(TableDef, WideColumnsAreScaledBeforeSharedOnes) {
    cRef<gRtfTableDef> t =
        define("$open_table(100mm,100mm,*)\\cell\\cell\\cell\\row $close_table", true);
    EXPECT_NE(reports.find("2055"), std::string::npos);
    const gRtfRowSpec& row = *(*t)[0];
    ASSERT_EQ(row.cells.size(), 3u);
    EXPECT_LT(row.cells[1]->right, 9638);
    EXPECT_GT(row.cells[2]->right, row.cells[1]->right);
}

std::string text(const cRef<gRtfSDParm>& l) {
    return l->write();
}

TEST_F(TableDef, OutputSteps) {
    cRef<gRtfTableDef> t =
        define("$open_table(50mm,*)\\trgaph108\\cell\\cell\\row $close_table", true);
    EXPECT_EQ(text(t->OpenTable()), "\\trowd\\trgaph108\\cellx2834\\cellx9638\\intbl ");
    // The template always holds the bounds of the open cell, and each CloseCell() moves them on to
    // the next.
    EXPECT_EQ(tpl->cell_left, 0);
    EXPECT_EQ(tpl->cell_right, 2834);
    EXPECT_EQ(tpl->cell_gap, 108);
    EXPECT_EQ(text(t->OpenTable()), "");  // already open
    EXPECT_EQ(text(t->CloseCell()), "\\cell ");
    EXPECT_EQ(tpl->cell_left, 2834);
    EXPECT_EQ(tpl->cell_right, 9638);
    // The second cell is still open, so closing the row writes its \cell first.
    EXPECT_EQ(text(t->CloseRow(true)), "\\cell\\row ");
    // 1 is the number of rows, so none is left to open, and -1 means that no cell is open.
    EXPECT_EQ(t->current_row, 1);
    EXPECT_EQ(t->current_cell, -1);
    log.got.clear();
    EXPECT_EQ(text(t->CloseTable()), "\\pard ");
    EXPECT_EQ(log.lines(), "");
    EXPECT_EQ(tpl->cell_left + tpl->cell_right + tpl->cell_gap, 0);
    EXPECT_EQ(text(t->OpenRow()), "");
    EXPECT_EQ(log.lines(), "ERROR 2065: More rows opened than the table contains ");
}

TEST_F(TableDef, EarlyCloseAndSuspendedRows) {
    cRef<gRtfTableDef> t = define(
        "\\trleft100\\trrh300\\trhdr\\trqc\\cellx1000\\cell\\cellx2000\\cell\\row"
        "\\trbrdrb\\brdrdb\\trbrdrr\\brdrs\\clshdng20\\clcbpat2\\cellx500\\cell\\row $close_table",
        true);
    // Properties are written in a fixed order and not as defined: \trqc moves before \trleft, and
    // \trgaph0 appears though the text never sets it.
    EXPECT_EQ(text((*t)[0]->entries()),
              "\\trgaph0\\trqc\\trleft100\\trrh300\\trhdr\\cellx1000\\cellx2000 ");
    EXPECT_EQ(text((*t)[1]->entries()),
              "\\trgaph0\\trbrdrb\\brdrdb\\trbrdrr\\brdrs\\clcbpat2\\clshdng20\\cellx500 ");
    t->OpenTable();
    t->CloseCell();
    // A suspended row is reopened at the cell where it was left.
    EXPECT_EQ(text(t->CloseRow(false)), "\\cell\\row ");
    EXPECT_EQ(t->current_row, -1);
    std::string row0 = text((*t)[0]->entries());
    // write() ends the list with a blank, which is not there when \intbl follows.
    row0.pop_back();
    // The properties are written again, then one \cell for the cell already finished, so output
    // goes on in the second.
    EXPECT_EQ(text(t->OpenRow()), "\\trowd" + row0 + "\\intbl\\cell ");
    log.got.clear();
    // Closes the reopened row first. The second row was never put out, hence the error.
    EXPECT_EQ(text(t->CloseTable()), "\\cell\\row\\pard ");
    EXPECT_EQ(log.lines(), "ERROR 2060: Attempt to close table before all rows are put out ");
}

TEST_F(TableDef, BorderWithoutStyleAndInvalidTables) {
    cRef<gRtfTableDef> t = define("\\clbrdrt\\brdrw10\\cellx10\\cell\\row $close_table", true);
    // Cleared after define(), so the warning comes from writing the border, which is where \brdrs
    // is put in.
    log.got.clear();
    EXPECT_EQ(text(t->OpenTable()), "\\trowd\\trgaph0\\clbrdrt\\brdrs\\brdrw10\\cellx10\\intbl ");
    EXPECT_EQ(log.lines(), "WARNING 2044: Border properties specified but no line style selected |"
                           "    Inserting \\brdrs");
    // Every step on an invalid table gives an empty list, never null, and logs nothing further.
    cRef<gRtfTableDef> bad = define("\\cellx10\\cell\\row", false);
    EXPECT_EQ(text(bad->OpenTable()), "");
    EXPECT_EQ(text(bad->CloseCell()), "");
    EXPECT_EQ(text(bad->CloseRow(true)), "");
    EXPECT_EQ(text(bad->CloseTable()), "");
    EXPECT_EQ(log.lines().find("20"), std::string::npos);
}

}  // namespace

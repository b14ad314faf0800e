/*
 * Checks how the symbols and control words of a style definition are expanded against a template,
 * a format stack and an element. The Expand fixture reads one template file, and its run() expands
 * a copy of a definition, returns the written text and leaves the logged messages in reports.
 * Template and stack live through a whole test, so a group or table left open by one run is still
 * open in the next; some tests build on this and others reset the state. Options and help flags
 * are global, which is why the fixture puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "rubrel/fmtstack.h"
#include "rubrel/rtfsd.h"
#include "rubrel/rtfsdentry.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/symtables.h"
#include "rubreltest.h"
#include "testsupport.h"
#include "tramlet/atxtree.h"

namespace {

class Expand : public ::testing::Test {
protected:
    // The log is declared before the template and so is built first, which lets it catch the
    // messages of the reading. They are cleared here so that tests see just their own.
    Expand() : tpl(new gRtfTemplate), stack(new gRtfFmtStack), element(new gAtxSe(Unit, "", 1)) {
        tpl->read(std::string(QL_TEST_DATA) + "/template.rtf");
        log.got.clear();
    }
    ~Expand() override {
        // These options outlive the test, and a target of hlp left behind would change the index
        // entries of later tests. Resetting hlp also drops the values set in its submap.
        Qapp::options["target"] = cRef<cObj>();
        Qapp::options["indexsubst"] = cRef<cObj>();
        Qapp::options["hlp"] = cRef<cObj>();
        RTF::help_output_running = false;
    }

    // The definition expanded (on a copy) and written; the reports in reports.
    std::string run(const char* text, bool structure = true, bool escape = true,
                    bool track = true) {
        // The log is emptied on each call, so reports holds the messages of the latest run alone.
        // A test that needs those of several runs has to collect them itself.
        gRtfSD sd(text, "t.qlt", 1);
        gRtfSDParm copy;
        copy = sd;
        log.got.clear();
        copy.expand(tpl, stack, element, structure, escape, track);
        reports = log.lines();
        return copy.write();
    }

    rubreltest::LogCapture log;
    cRef<gRtfTemplate> tpl;
    cRef<gRtfFmtStack> stack;
    cRef<gAtxSe> element;
    std::string reports;
};

TEST(CalcIndent, Texts) {
    rubreltest::LogCapture log;
    struct Case {
        const char* in;
        const char* want;
        const char* reports;
    };
    // The result is level times step plus 15: 2 * 360 + 15 = 735, and -2 * 10 + 15 = -5. A level
    // of 1.5 is cut to 1, giving 375. A missing part or a second comma gives 0 and an error; the A
    // and B in the message tell which side of the comma is there or missing.
    const Case cases[] = {
        {"2,360", "735", ""},
        {"1.5,360", "375", ""},
        {" -2,10", "-5", ""},
        {"2", "0",
         "ERROR 2035: Symbol needs at least that many parameters: $calc_indent : 2 Parameter|"
         "B:     2"},
        {",360", "0",
         "ERROR 2035: Symbol needs at least that many parameters: $calc_indent : 2 Parameter|"
         "A:     ,360"},
        {"2,3,5", "0",
         "ERROR 2074: Use point instead of comma as decimal separator: 2,3,5|    2,3,5"},
    };
    for (const Case& c : cases) {
        log.got.clear();
        EXPECT_EQ(RTF::calc_indent(c.in), c.want) << c.in;
        EXPECT_EQ(log.lines(), c.reports) << c.in;
    }
}

TEST_F(Expand, MetaSymbols) {
    // Parameters count from 0 here but from 1 in the text, so $1 reads index 0 and $3 reads index
    // 2.
    element->SetParm(0, "zero");
    element->SetParm(2, "a\\b");
    struct Case {
        const char* in;
        const char* want;
    };
    // $9 names a parameter that was not set and gives nothing, without an error. Names of styles
    // and fonts are found whatever their case. The $2 that comes out of $editor_cmd stays as it
    // is, since the result is not expanded a second time.
    const Case cases[] = {
        {"$1 $3", "zeroa\\\\b"},
        {"$9", ""},
        {"$calc_indent(2,360)", "735"},
        // The symbols' own words are not expanded again.
        {"a$endp b$endl", "a\\par b\\line "},
        {"$style(heading 1)", "\\s1\\sb240\\sa60\\keepn\\widctlpar\\b\\f1\\fs28"
                              "\\kerning28 "},
        {"$font(Arial)", "\\f1 "},
        {"$color(ff0000)x", "\\cf2 x"},
        {"$style_number(Heading 1)/$font_number(arial)/$color_number(ff0000)", "1/1/2"},
        {"$colortable", "{\\colortbl ;\\red0 \\green0 \\blue0 ;\\red255 \\green0 \\blue0 ;}"},
        {"$listoverridetable", ""},
        {"$editor_cmd", "xdg-open, $2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.in), c.want) << c.in;
        EXPECT_EQ(reports, "") << c.in;
    }
    EXPECT_EQ(run("$doc_props"), "\\facingp\\widowctrl\\fet2\\paperw11906\\paperh16838"
                                 "\\margl1417\\margr1417\\margt1417\\margb1134\\gutter0 ");
    // Only the opening of the list table is compared.
    EXPECT_NE(run("$listtable").find("{\\*\\listtable{\\list\\listtemplateid67698703"),
              std::string::npos);
}

TEST_F(Expand, ParameterErrors) {
    // A missing parameter or an unknown name makes the symbol vanish, whereas a parameter that is
    // not wanted is dropped with an error and the symbol still does its work: $endp(x) gives \par.
    EXPECT_EQ(run("$style"), "");
    EXPECT_EQ(reports, "ERROR 2035: Symbol needs at least that many parameters: $style1");
    EXPECT_EQ(run("$endp(x)y", false, true, false), "\\par y");
    EXPECT_EQ(reports, "ERROR 2036: Symbol must not have a parameter: $endp");
    EXPECT_EQ(run("$font(nosuch)"), "");
    EXPECT_EQ(reports, "ERROR 2033: Cannot find entry in doc info table: nosuch in FontTable");
}

TEST_F(Expand, IndexEntries) {
    element->SetParm(2, "Key");
    // The key is parameter 2, which $3 would show in running text. With parameter 3 unset the key
    // alone is written; with parameter 3 blank there is no entry, except for the hlp target, which
    // writes the key and an empty second keyword.
    EXPECT_EQ(run("$xe(1)"), "Key");
    EXPECT_EQ(run("$xe(3)"), "");
    element->SetParm(3, "   ");
    EXPECT_EQ(run("$xe(1)"), "");
    Qapp::options["target"] = cat::make_valobj(std::string("hlp"));
    EXPECT_EQ(run("$xe(1)"), "Key; ");
    element->SetParm(3, "sub");
    Qapp::options.submap("hlp")["indexsep"] = cat::make_valobj(std::string("\\:"));
    gRtfSDParm r = RTF::make_index_entry("", "Key ", " sub", "", "", "\\:", "~", 1, true);
    // Guards the two accesses below. The separator is an entry of its own kind, apart from the
    // words, so that escaping can treat the words and leave the separator alone.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(std::string(r.write()), "Key ; Key\\:sub");
    EXPECT_TRUE(r.back()->is_kind(RTF::entry_text));
    EXPECT_TRUE((*std::next(r.begin(), 2))->is_kind(RTF::entry_symbol));
    // The first argument and the last word are joined by the substitute "~", and the level
    // separator stands before them. If one of the two is empty the "~" goes as well, as in
    // Top:end; if both are, the separator goes too, leaving Top.
    EXPECT_EQ(RTF::make_index_entry("p1", "Key", "", "x", "", ":", "~", 1, false).write(),
              "Key:p1~x");
    EXPECT_EQ(RTF::make_index_entry("", "", "", "Top", "", ":", "~", 2, false).write(), "Top");
    EXPECT_EQ(RTF::make_index_entry("", "", "", "Top", "end", ":", "~", 2, false).write(),
              "Top:end");
    EXPECT_EQ(RTF::make_index_entry("a", "", "", "Top", "end", ":", "~", 2, false).write(),
              "Top:a~end");
    // Only the top-level substitute counts.
    Qapp::options.submap("hlp")["indexsubst"] = cat::make_valobj(std::string("#"));
    element->SetParm(1, "p1");
    EXPECT_EQ(run("$xe(1)"), "Key; Key\\:p1~sub");
    // The entry's words are the user's: a brace, a backslash or a letter beyond ASCII is
    // text, not RTF; the separator stays RTF.
    element->SetParm(1, "C:\\{x}");
    element->SetParm(2, "K\xc3\xa9y");
    // The key comes twice, once as a keyword of its own and once as the upper level of the second
    // keyword, and is escaped in both places.
    EXPECT_EQ(run("$xe(1)"), "K\\'e9y; K\\'e9y\\:C:\\\\\\{x\\}~sub");
}

// While a WinHelp output runs, a keyword keeps to one keyword of the help index: a ";" is
// written as a blank, said once for the run; the level separators stay as written, and the
// RTF document keeps the text as written.
TEST_F(Expand, HelpKeywordsKeepToOneKeyword) {
    Qapp::options["target"] = cat::make_valobj(std::string("hlp"));
    struct Case {
        const char* key;
        const char* want;
    };
    // Each ";" becomes one blank, even at the ends or side by side, so ";a;;b;" turns into " a  b
    // ". Colons and commas pass unchanged.
    const Case cases[] = {
        {"Vec::length", "Vec::length"},  {"one, two", "one, two"},
        {"plain", "plain"},              {"C:\\{x}", "C:\\\\\\{x\\}"},
        {"caf\xc3\xa9", "caf\\'e9"},      {"semi;colon", "semi colon"},
        {";a;;b;", " a  b "},
    };
    RTF::help_output_running = true;
    // The flag is global and the fixture does not reset it, so it is cleared here to make the
    // message appear whatever ran before.
    RTF::help_keyword_told = false;
    std::string said;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        element->SetParm(2, c.key);
        EXPECT_EQ(run("$xe(1)"), c.want);
        // Collected over all cases, because the message may come only once in the whole loop while
        // run() empties the log each time.
        said += reports;
    }
    // Said at the first entry it changed (none before "semi;colon"), and only then.
    EXPECT_EQ(said.find("INFO 2514: An index entry holds a character that parts help index "
                        "keywords, written as a blank: semi;colon"),
              0u)
        << said;
    EXPECT_NE(said.find("The help index parts keywords at \";\""), std::string::npos) << said;
    EXPECT_EQ(said.find("INFO 2514", 1), std::string::npos) << said;
    // Outside a WinHelp output nothing is changed.
    RTF::help_output_running = false;
    // Cleared again so that an empty report means nothing was changed, not that the message had
    // already been given.
    RTF::help_keyword_told = false;
    Qapp::options["target"] = cat::make_valobj(std::string("rtf"));
    element->SetParm(2, "a;b");
    EXPECT_EQ(run("$xe(1)"), "a;b");
    EXPECT_EQ(reports, "");
}

// The help files are written in Windows-1252: a keyword's letters that it holds at 0x80 to
// 0x9f are written as those bytes, never as Unicode that WinHelp does not read; a character
// it lacks is said once for the run, with its keyword. The RTF document writes both as before.
TEST_F(Expand, HelpKeywordsWriteTheCodePagesLetters) {
    Qapp::options["target"] = cat::make_valobj(std::string("hlp"));
    struct Case {
        const char* key;
        const char* want;
    };
    // The literal "Stra\xc3\x9f" "e;" is split because a hex escape takes in every hex digit that
    // follows, and the "e" would become part of it. That key also shows both rules at work: its
    // ";" turns into a blank and the ligature into \'8c.
    const Case cases[] = {
        {"\xc5\x92uvre", "\\'8cuvre"},                 // OE ligature
        {"\xc5\x93 \xc5\xa0 \xc5\xa1 \xc5\xbd \xc5\xbe \xc5\xb8", "\\'9c \\'8a \\'9a \\'8e \\'9e \\'9f"},
        {"\xc6\x92 \xe2\x82\xac \xe2\x80\xa6 \xe2\x84\xa2", "\\'83 \\'80 \\'85 \\'99"},
        {"caf\xc3\xa9", "caf\\'e9"},
        {"Stra\xc3\x9f" "e;\xc5\x92", "Stra\\'dfe \\'8c"},
        {"Da\xc4\x9f", "Da\\u287?"},                     // g with breve: not in the code page
        {"\xce\xb1\xce\xb2", "\\u945?\\u946?"},
    };
    RTF::help_output_running = true;
    RTF::help_keyword_told = false;
    RTF::help_letter_told = false;
    std::string said;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        element->SetParm(2, c.key);
        EXPECT_EQ(run("$xe(1)"), c.want);
        said += reports;
    }
    // The message names the first keyword with such a letter. The Greek key after it lacks its
    // letters too but must not be reported again.
    const std::string lacking = "INFO 2515: An index entry holds a character that the help "
                                "files' code page (Windows-1252) lacks, which WinHelp shows as "
                                "\"?\": Da\xc4\x9f";
    EXPECT_NE(said.find(lacking), std::string::npos) << said;
    EXPECT_EQ(said.find("INFO 2515", said.find("INFO 2515") + 1), std::string::npos) << said;
    RTF::help_output_running = false;
    Qapp::options["target"] = cat::make_valobj(std::string("rtf"));
    element->SetParm(2, "\xc5\x92");
    // The same ligature, byte 8c in the help files, is written by its Unicode number, 338, in the
    // RTF document.
    EXPECT_EQ(run("$xe(1)"), "\\u338?");
    EXPECT_EQ(reports, "");
}

TEST_F(Expand, LengthsInTwips) {
    // Text width of the fixture: 11906 - 1417 - 1417 = 9072.
    EXPECT_EQ(run("\\li$val2twips(50%)", false, false, false), "\\li4536 ");
    EXPECT_EQ(run("\\li$val2twips(1cm)", false, false, false), "\\li566 ");
    EXPECT_EQ(run("\\fs$val2twips(50%)", false, false, false), "\\fs12 ");
    EXPECT_EQ(run("\\sb$val2twips(50%)", false, false, false), "\\sb0 ");
    EXPECT_EQ(reports, "ERROR 2040: Control word does not permit a procentual specification: "
                       "\\sb");
    // A length in cm does not fit a font size, so the size in force is kept and 2039 reported. A
    // number without a unit, as in the next call, leaves \li without a value.
    EXPECT_EQ(run("\\fs$val2twips(2cm)", false, false, false), "\\fs24 ");
    EXPECT_NE(reports.find("2039"), std::string::npos);
    EXPECT_EQ(run("\\li$val2twips(12)", false, false, false), "\\li ");
    EXPECT_NE(reports.find("2038"), std::string::npos);
    // The font size in force comes from the tracked words.
    run("{\\fs40 x", true, true, true);
    // 321 is the number of \fs. The group in the run above is left open so that \fs40 is still in
    // force, and half of it is 20.
    EXPECT_EQ(RTF::val2twips(tpl, 321, "50%"), "20");
}

TEST_F(Expand, TablesPassOnWithoutTracking) {
    // With tracking off the table symbols come out as symbols again, for a later expansion, and no
    // error is raised although no table is open.
    EXPECT_EQ(run("$open_table(10cm,\\{x\\})", true, false, false), "$open_table(10cm,{x})");
    EXPECT_EQ(run("$close_table", true, false, false), "$close_table");
    EXPECT_EQ(reports, "");
    EXPECT_EQ(run("$close_table"), "");
    EXPECT_EQ(reports, "ERROR 2071: Closing table outside of table ");
    // With tracking on, \trowd, \cell and \row go to the template's open_table, cell_entries and
    // row_entries. Without a definition or an open table each logs its error and returns nothing,
    // so just the text is left.
    EXPECT_EQ(run("\\trowd x\\cell\\row"), "x");
    EXPECT_EQ(reports, "ERROR 2069: Opening table without table definition |"
                       "ERROR 2073: Closing table cell outside of table |"
                       "ERROR 2072: Closing table row outside of table ");
}

TEST_F(Expand, TrackedOutput) {
    struct Case {
        const char* in;
        const char* want;
    };
    // An empty group is dropped, and a \par straight after another adds nothing, because the
    // paragraph has already ended. Paragraph words may not stay inside a character group: at \pard
    // the group is closed, the word written and the group opened again with the same formatting.
    // For the same reason a heading's \s1 to \widctlpar come before the brace, and \b and the rest
    // after it.
    const Case cases[] = {
        {"{\\b x}", "{\\b x}"},
        {"{}a", "a"},
        {"a\\par\\par b\\par", "a\n\\par b\n\\par "},
        {"a\\pard b", "a\\pard b"},
        {"{\\b x\\pard y}", "{\\b x}\\pard{\\b y}"},
        {"{\\i t\\'e4 {\\b\\\\x}}", "{\\i t\\'e4 {\\b\\\\x}}"},
        // A selection opens the group it stands in and is part of its formatting.
        {"{$color(ff0000)x}y", "{\\cf2 x}y"},
        {"{$font(Arial)x\\pard y}", "{\\f1 x}\\pard{\\f1 y}"},
        {"{$style(Default Paragraph Font)#{\\footnote x}}", "{\\cs10 #{\\footnote x}}"},
        {"{$style(heading 1)x}", "\\s1\\sb240\\sa60\\keepn\\widctlpar{\\b\\f1\\fs28"
                                 "\\kerning28 x}"},
    };
    for (const Case& c : cases) {
        // The stack and the flag are shared by all cases. A flag left true by a case ending in
        // \par would swallow the first \par of the next.
        stack->reset();
        tpl->paragraph_ended = false;
        EXPECT_EQ(run(c.in), c.want) << c.in;
        EXPECT_EQ(reports, "") << c.in;
        EXPECT_EQ(stack->depth(), 0) << c.in;
    }
    // Escaping applies to element text, and to an element's parameter written as text; as
    // the parameter of another symbol it stays as it is.
    element->SetParm(0, "{a}");
    EXPECT_EQ(run("$1", true, true, true), "\\{a\\}");
    EXPECT_EQ(run("$1", true, false, false), "{a}");
    // An entry built directly, without parsing, takes the same escaping: the braces get a
    // backslash and the byte e4 becomes \'e4.
    gRtfSDParm text(new gTextEntry("{a}\xe4", false));
    text.expand(tpl, stack, element, true, true, true);
    EXPECT_EQ(text.write(), "\\{a\\}\\'e4");
}

TEST_F(Expand, IndentsFollowGroups) {
    run("{\\li720 x");
    EXPECT_EQ(tpl->left_indents.current(), 720);
    // The group of the first run is still open. Both values are set at its depth, so the second
    // replaces the first and the brace removes the one pair, which brings back the default 0.
    run("\\li360\\li100}");
    EXPECT_EQ(tpl->left_indents.current(), 0);
    run("{\\li360 {\\li720 x}");
    EXPECT_EQ(tpl->left_indents.current(), 360);
    // The inner group's 720 went with its brace, leaving the pair of the outer group. The \pard
    // below then sets that depth to the default instead of removing the pair.
    EXPECT_EQ(tpl->left_indents.size(), 1u);
    run("\\pard");
    EXPECT_EQ(tpl->left_indents.current(), 0);
}

TEST_F(Expand, UnknownMetaSymbol) {
    gRtfSDParm l(new gMetaEntry(RTF::no_meta_symbol));
    l.expand(tpl, stack, element, true, true, true);
    // The entry stays in the list but writes as nothing, and the error is logged once.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(std::string(l.write()), "");
    EXPECT_EQ(log.lines(), "ERROR 2037: Unknown meta symbol: ");
}

TEST_F(Expand, TablesInStyleOutput) {
    gRtfSD def("$open_table(50%,*)\\trgaph100\\cell\\cell\\row $close_table", "t.qlt", 1);
    // \trowd takes its definition from the front of this queue. The columns follow from the text
    // width of 9072: 50% ends at 4536 and "*" takes the rest, up to 9072.
    tpl->pending_table_definitions.push_back(def.table_definition);
    EXPECT_EQ(run("a\\trowd b\\pard\\cell c\\cell\\row $close_table"),
              "a\n\\par\\trowd\\trgaph100\\cellx4536\\cellx9072\\intbl b\\pard\\intbl"
              "\\cell c\\cell\\row\\pard ");
    EXPECT_EQ(reports, "");
    EXPECT_TRUE(tpl->tables.empty());
    EXPECT_FALSE(tpl->in_table());

    // A table left open in a footnote ends with it.
    tpl->pending_table_definitions.push_back(def.table_definition);
    // Opening the first table removed its definition from the queue, so another was added for this
    // run, and the stack starts afresh. The brace that ends the footnote finds the table still
    // counted in it, reports 2083 and closes it, which reports 2060 because of the unfinished row.
    stack->reset();
    run("{\\footnote \\trowd x}");
    EXPECT_EQ(reports, "ERROR 2083: Table crosses annotation|"
                       "ERROR 2060: Attempt to close table before all rows are put out ");
    EXPECT_TRUE(tpl->tables.empty());
    // One entry stays below all notes, so that tables outside a note have a count as well.
    EXPECT_EQ(tpl->annotations.size(), 1u);
}

TEST_F(Expand, TableDefinitionView) {
    EXPECT_EQ(gRtfSD::current_tables(), nullptr);
    RTF::current_template = tpl;
    ASSERT_NE(gRtfSD::current_tables(), nullptr);
    EXPECT_EQ(gRtfSD::current_tables()->get(), tpl.get());

    element->SetParm(0, "5");
    gRtfSD sd("$open_table(*)\\trgaph$1\\cellx10\\cell\\par\\row $close_table", "t.qlt", 1);
    EXPECT_TRUE(sd.has_table_def());
    EXPECT_EQ(sd.open_count(), 1);
    EXPECT_EQ(sd.close_count(), 1);
    gRtfSDParm out;
    for (const cRef<gRtfSDEntry>& e : *sd.table_def()) {
        if (e->opens())
            out.append(gRtfSDParm(new gTextEntry("<", false)));
        // A clone is expanded so that the definition keeps its $1, as the last comparison checks.
        // The \par between \cell and \row is not part of the table definition.
        out.append(*e->clone()->expand(*gRtfSD::current_tables(), *element));
        if (e->closes())
            out.append(gRtfSDParm(new gTextEntry(">", false)));
    }
    // Structure words stay, meta values are filled in; the definition itself is untouched.
    EXPECT_EQ(std::string(out.write()),
              "<$open_table(*)\\trgaph5\\cellx10\\cell\\row$close_table>");
    EXPECT_EQ(std::string(sd.table_def()->write()),
              "$open_table(*)\\trgaph$1\\cellx10\\cell\\row$close_table");
    EXPECT_EQ(log.lines(), "");
    // The pointer is global, and the test's first check relies on it being null.
    RTF::current_template = nullptr;
}

TEST_F(Expand, HugeNumbersDoNotOverflow) {
    // Lengths stop at the largest int and indents at the largest 64-bit value. The last indent
    // still fits and is exact: -9000000000000000000 + 15.
    EXPECT_EQ(run("\\li$val2twips(99999999999999999999cm)", false, false, false),
              "\\li2147483647 ");
    EXPECT_EQ(run("\\li$val2twips(99999999999999999999%)", false, false, false),
              "\\li2147483647 ");
    EXPECT_EQ(RTF::calc_indent("99999999999,99999999999"), "9223372036854775807");
    EXPECT_EQ(RTF::calc_indent("-3000000000,3000000000"), "-8999999999999999985");
}

TEST_F(Expand, TextWidth) {
    EXPECT_EQ(tpl->text_width(), 9072);
    tpl->sect_info.cols = 2;
    tpl->sect_info.colsx = 720;
    EXPECT_EQ(tpl->text_width(), (11906 - 720 - 1417 - 1417) / 2);
    // No table is open, so both widths are those of a column, here 4176.
    EXPECT_EQ(tpl->available_width(), tpl->text_width());
}

}  // namespace

/*
 * Drives the source pattern sheet through its model, without widgets, and checks the working copy
 * and the project separately. The pages definition, properties, subentries and special of a
 * gSrcpatSheetModel share the selected pattern and the working maps, so an action on one page
 * shows on the others. Pattern and subentry edits stay in those maps until apply() writes them to
 * Qapp::options, and dropping the sheet acts as Cancel. Dialog hooks and box answers have to be in
 * place before the call that needs them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ana/qlattr.h"
#include "cfgtest.h"
#include "core/citer.h"
#include "dialogs/srcpat_sheet.h"
#include "project/srcpat.h"

namespace {

using cfgtest::setting;
using Strings = std::vector<std::string>;

// Puts the separators after a bar, so an empty one leaves the bar bare: "@class|, @c|" is two
// keywords without separators.
std::string rows_text(const std::vector<gSpPage1::KwdRow>& rows) {
    std::string out;
    for (const auto& r : rows)
        out += (out.empty() ? "" : ", ") + r.keyword + "|" + r.separators;
    return out;
}

// Joins the names with single blanks; an empty list gives an empty string.
std::string order_text(const gStrList& list) {
    std::string out;
    for (const cRef<gString>& s : list)
        out += (out.empty() ? "" : " ") + std::string(*s);
    return out;
}

// Reads the order from the global attributes, not from a sheet. Gives "" if the entry is missing
// or is not a list; v keeps the list alive while l points into it.
std::string template_order() {
    cRef<cObj> v = gQLAttributes.getattrp("unittpl/UTPL_Default/contents");
    const gStrList* l = cat::value_of<gStrList>(v);
    return l ? order_text(*l) : "";
}

class SrcpatTest : public cfgtest::ConfigTest {
protected:
    // The user types into the keyword dialog and presses OK once.
    void type_keyword(gSrcpatSheetModel& sheet, std::optional<std::string> keyword,
                      std::optional<std::string> separators = std::nullopt) {
        // The hook stays in the sheet and may run for several calls, so it holds copies of the
        // texts. A field passed as nullopt keeps what the dialog was filled with, which lets a
        // test change one field only. ok() is tried once: if it refuses, the hook returns false
        // and the dialog ends without a new keyword.
        sheet.definition.run_kwd_dialog = [this, keyword, separators](gKwdDialog& d) {
            captions.push_back(d.caption);
            focus_offered = d.initial_focus;
            if (keyword)
                d.keyword = *keyword;
            if (separators)
                d.separators = *separators;
            return d.ok();
        };
    }
    // The user types a name into the text dialog and presses OK once.
    void type_name(gSrcpatSheetModel& sheet, const std::string& name) {
        // check receives the text by reference and can tidy it; its verdict becomes the result of
        // the dialog, so a refused name is not tried again.
        sheet.definition.run_text_dialog = [this, name](const std::string& caption,
                                                        const std::string&, std::string& text,
                                                        const std::function<bool(std::string&)>&
                                                            check) {
            captions.push_back(caption);
            text = name;
            return check(text);
        };
    }

    // Grows over the whole test; where several dialogs run, the newest caption is at the back.
    Strings captions;
    int focus_offered = 0;
};

TEST_F(SrcpatTest, OpensOnTheFirstPatternAndSubentry) {
    gSrcpatSheetModel sheet;
    EXPECT_EQ("spt_class", sheet.definition.selected_pattern());
    EXPECT_EQ("@description", sheet.definition.selected_subentry());
    EXPECT_EQ("Keywords of spt_class", sheet.definition.pattern_label());
    EXPECT_EQ("Keywords of @description", sheet.definition.subentry_label());
    EXPECT_EQ("@class|, @c|", rows_text(sheet.definition.keywords(true)));
    // A keyword row is selected from the start, which is why editing is enabled without a click.
    EXPECT_EQ(0, sheet.definition.selected_keyword(true));
    EXPECT_TRUE(sheet.definition.kwd_edit_enabled(true));
}

TEST_F(SrcpatTest, KeywordDialogNormalisesAndChecksSyntax) {
    struct Case {
        const char* keyword;
        const char* separators;
        bool accepted;
        const char* stored_keyword;
        const char* stored_separators;
        int focus;
        const char* box;
    };
    // "  See   also " becomes "See also": the ends are trimmed and inner runs of blanks shrink to
    // one. The accepted separator ": " keeps its trailing blank. A keyword with a blank in it
    // needs a separator, and one that starts with "@" needs a letter or "_" next, so "@1a" fails.
    const Case cases[] = {
        {"  See   also ", ": ", true, "See also", ": ", kKwdKeywordField, nullptr},
        {"See also", "", false, "See also", "", kKwdSeparatorsField,
         "Keywords containing spaces must have a separator."},
        {" @1a ", "", false, "@1a", "", kKwdKeywordField,
         "@-keyword must start with a letter or '_'."},
        {"key", " a: ", false, "key", "a:", kKwdSeparatorsField,
         "Alphanumeric characters, '_', and '-'\ncannot be used as keyword separators."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // A queue for this case alone, so shown() starts from zero in each round.
        cwin::cModalAnswers local;
        gKwdDialog d;
        d.keyword = c.keyword;
        d.separators = c.separators;
        EXPECT_EQ(c.accepted, d.ok());
        // The fields hold the normalised text even after a refusal, so the user goes on editing
        // the cleaned version.
        EXPECT_EQ(c.stored_keyword, d.keyword);
        EXPECT_EQ(c.stored_separators, d.separators);
        // The focus matters only after a refusal, where it names the field to correct.
        if (!c.accepted) {
            EXPECT_EQ(c.focus, d.focus);
        }
        ASSERT_EQ(c.box ? 1u : 0u, local.shown().size());
        if (c.box) {
            EXPECT_EQ(c.box, local.shown()[0].text);
            EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONSTOP, local.shown()[0].type);
        }
    }
}

TEST_F(SrcpatTest, KeywordsAreUniqueAcrossPatternsAndSubentries) {
    struct Case {
        bool pattern;
        const char* record;
        int row;  // -1: New, else Edit of that row
        const char* keyword;
        Strings boxes;
    };
    // Patterns and subentries share one set of keywords: "@des" is refused for spt_class because
    // @description has it. An edit may keep its own text, as row 0 does with "@class", but may not
    // take that of another row: row 1 of @return is "@ret", and changing it to "@return" meets row
    // 0.
    const Case cases[] = {
        {true, "spt_class", -1, "@des", {"Keyword already exists for @description."}},
        {true, "spt_class", 0, "@class", {}},
        {true, "spt_class", 0, "@c", {"Keyword already exists for spt_class."}},
        {false, "@description", -1, "@class", {"Keyword already exists for spt_class."}},
        {false, "@return", -1, "@ret", {"Keyword already exists for @return."}},
        {false, "@return", 1, "@return", {"Keyword already exists for @return."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.keyword);
        cwin::cModalAnswers local;
        gSrcpatSheetModel sheet;
        gSpPage1& def = sheet.definition;
        if (c.pattern)
            def.select_pattern(c.record);
        else
            def.select_subentry(c.record);
        const std::string before = rows_text(def.keywords(c.pattern));
        type_keyword(sheet, c.keyword);
        if (c.row < 0) {
            def.new_keyword(c.pattern);
        } else {
            // edit_keyword() works on the selected row, so the row has to be chosen first.
            def.select_keyword(c.pattern, c.row);
            def.edit_keyword(c.pattern);
        }
        Strings shown;
        for (const auto& s : local.shown())
            shown.push_back(s.text);
        EXPECT_EQ(c.boxes, shown);
        if (!c.boxes.empty()) {
            EXPECT_EQ(before, rows_text(def.keywords(c.pattern)));
        }
        EXPECT_FALSE(def.modified());  // refused, or changed to the same text
    }
}

TEST_F(SrcpatTest, OneBoxPerDuplicateInHandEditedProject) {
    // Puts "@xy" into two stored subentries before the sheet is built, a state the keyword dialog
    // itself would refuse to create.
    for (const char* s : {"@comment", "@sline"})
        add_kwd_entry(*cfgtest::at(Qapp::options, std::string("ana/srcpat_subentry/") + s + "/kwd"),
                      "@xy", "");
    gSrcpatSheetModel sheet;
    type_keyword(sheet, "@xy");
    sheet.definition.new_keyword(true);
    // Each owner of the keyword gets its own box. They do not come in the order in which the loop
    // above added the keyword.
    EXPECT_EQ((Strings{"Keyword already exists for @sline.",
                       "Keyword already exists for @comment."}),
              boxes());
    EXPECT_EQ("@class|, @c|", rows_text(sheet.definition.keywords(true)));
}

TEST_F(SrcpatTest, NewAndChangedKeywordsGoIntoTheWorkingCopy) {
    gSrcpatSheetModel sheet;
    gSpPage1& def = sheet.definition;
    type_keyword(sheet, "  Klasse   Name ", ": ");
    def.new_keyword(true);
    EXPECT_EQ((Strings{"New Keyword for spt_class"}), captions);
    EXPECT_EQ("@class|, @c|, Klasse Name|: ", rows_text(def.keywords(true)));
    EXPECT_EQ(2, def.selected_keyword(true));
    EXPECT_TRUE(def.modified());
    // The project still holds two keywords while the working copy already has three.
    EXPECT_EQ("[[\"@class\", \"\"], [\"@c\", \"\"]]",
              setting("ana/srcpat_unit/spt_class/kwd"));

    // The edit applies to row 2, which new_keyword() left selected. With no keyword given, "Klasse
    // Name" stays and only the separator changes from ": " to ";".
    def.set_focus_field(true, kKwdSeparatorsField);
    type_keyword(sheet, std::nullopt, ";");
    def.edit_keyword(true);
    EXPECT_EQ("Change Keyword for spt_class", captions.back());
    EXPECT_EQ(kKwdSeparatorsField, focus_offered);
    EXPECT_EQ("@class|, @c|, Klasse Name|;", rows_text(def.keywords(true)));

    // The deleted row 2 was the last one, so the selection moves up to row 1.
    def.delete_keyword(true);
    EXPECT_EQ("@class|, @c|", rows_text(def.keywords(true)));
    EXPECT_EQ(1, def.selected_keyword(true));
    EXPECT_TRUE(boxes().empty());  // no confirmation

    // Whether the project gets marked depends on comparing contents, not on edits having happened:
    // def.modified() was true on the way here.
    ASSERT_TRUE(sheet.apply());
    EXPECT_FALSE(project_modified());  // back to what the project holds
}

TEST_F(SrcpatTest, NamesOfNewPatternsAndSubentries) {
    struct Case {
        bool pattern;
        const char* typed;
        const char* created;  // null: refused
        Strings boxes;
    };
    // Names are trimmed first, so "   " is empty and is dropped without a box. "@remarks" is
    // refused although the predefined subentries start with "@": a typed name has to be a plain
    // identifier.
    const Case cases[] = {
        {true, "  my_pat ", "my_pat", {}},
        {true, "spt_class", nullptr, {"Source pattern spt_class already exists."}},
        {true, "1abc", nullptr, {"'1abc' is not a valid identifier."}},
        {true, "   ", nullptr, {}},
        {false, "@remarks", nullptr, {"'@remarks' is not a valid identifier."}},
        {false, "remarks", "remarks", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        cwin::cModalAnswers local;
        gSrcpatSheetModel sheet;
        gSpPage1& def = sheet.definition;
        type_name(sheet, c.typed);
        const Strings before = c.pattern ? def.pattern_names() : def.subentry_names();
        c.pattern ? def.new_pattern() : def.new_subentry();
        Strings shown;
        for (const auto& s : local.shown())
            shown.push_back(s.text);
        EXPECT_EQ(c.boxes, shown);
        EXPECT_EQ(c.pattern ? "New Source Pattern" : "New Subentry", captions.back());
        Strings after = c.pattern ? def.pattern_names() : def.subentry_names();
        if (!c.created) {
            EXPECT_EQ(before, after);
            EXPECT_FALSE(def.modified());
            continue;
        }
        // A new record goes to the end of the list and becomes the selected one.
        EXPECT_EQ(c.created, after.back());
        EXPECT_EQ(c.created, c.pattern ? def.selected_pattern() : def.selected_subentry());
        EXPECT_TRUE(def.modified());
        if (c.pattern) {
            // A new pattern starts with all five fields present but empty or zero.
            EXPECT_EQ("{kwd=[]; attr={}; idspec=0; slspec=0; slsep=\"\"}",
                      cfgtest::line(def.patterns() / c.created));
        } else {
            // The subentry page offers the new name at once, without an apply().
            EXPECT_EQ(c.created, sheet.subentries.defined_subentries().back());
        }
    }
}

TEST_F(SrcpatTest, DeletingPatternsAndSubentries) {
    gSrcpatSheetModel sheet;
    gSpPage1& def = sheet.definition;
    def.select_pattern("spt_function");
    // No leaves the pattern and the selection alone; the same question then comes again for Yes.
    answers.push(cwin::IDNO);
    def.delete_pattern();
    EXPECT_EQ("spt_function", def.selected_pattern());
    answers.push(cwin::IDYES);
    def.delete_pattern();
    EXPECT_EQ("spt_member", def.selected_pattern());  // the one that took its place
    EXPECT_EQ((Strings{"Delete source pattern spt_function?",
                       "Delete source pattern spt_function?"}),
              boxes());
    EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONQUESTION | kMbDefButton2, box_type(0));

    def.select_subentry("@description");
    def.delete_subentry();
    EXPECT_EQ("Cannot delete predefined subentry: @description.", boxes().back());
    // Boxes are counted from the start of the test: 0 and 1 were the two questions about
    // spt_function.
    EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONSTOP, box_type(2));

    type_name(sheet, "remarks");
    def.new_subentry();
    // The subentry is put into two unit types so that its deletion has to clear both; otherwise
    // unitconfig would still name a subentry that is gone.
    for (const char* type : {"class", "function"}) {
        sheet.subentries.select_unit_type(type);
        sheet.subentries.select_subentry("remarks");
        sheet.subentries.add();
    }
    EXPECT_EQ("0", cfgtest::val(sheet.subentries.unitconfig(), "class/remarks"));
    answers.push(cwin::IDYES);
    def.delete_subentry();
    EXPECT_EQ("Delete subentry remarks?", boxes().back());
    for (const char* type : {"class", "function"})
        EXPECT_TRUE(cfgtest::absent(sheet.subentries.unitconfig(), std::string(type) +
                                                                         "/remarks"));
    // "remarks" stood last in the list, so nothing follows to take its place and the selection
    // goes to the entry before it.
    EXPECT_EQ("@comment", def.selected_subentry());
}

TEST_F(SrcpatTest, SeparatorChecks) {
    struct Case {
        int idspec;
        bool exists;
        const char* separator;
        bool ok;
        const char* stored;
        const char* box;
    };
    // A separator is required only for kind 2, and only if a subject line exists: the empty one
    // fails in the second row and passes in the third. "  -  " is trimmed to "-", while "- -"
    // keeps its inner blank and draws the same box as "a". A refused text stays in the field for
    // correction.
    const Case cases[] = {
        {1, true, "", true, "", nullptr},
        {2, true, "", false, "", "Please specify a separator."},
        {2, false, "", true, "", nullptr},
        {2, true, "  -  ", true, "-", nullptr},
        {2, true, "a", false, "a",
         "Alphanumeric characters and '_' cannot\nbe used as subject line separators."},
        {1, true, "- -", false, "- -",
         "Alphanumeric characters and '_' cannot\nbe used as subject line separators."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator);
        cwin::cModalAnswers local;
        gSrcpatSheetModel sheet;
        gSpPage2& props = sheet.properties;
        int raised = 0;
        // Counts requests to bring the page to the front, which a refusal needs so that the user
        // sees the field at fault. More than one request is allowed.
        props.on_goto_page = [&raised] { ++raised; };
        props.set_separator(c.separator);
        props.click_idspec(c.idspec);
        props.set_sl_exists(c.exists);
        // Taken after the setters, so that a box raised by one of them is not put down to
        // kill_active().
        const std::size_t before = local.shown().size();
        EXPECT_EQ(c.ok, props.kill_active());
        EXPECT_EQ(c.stored, props.separator());
        ASSERT_EQ(before + (c.box ? 1 : 0), local.shown().size());
        if (c.box) {
            EXPECT_EQ(c.box, local.shown().back().text);
            EXPECT_EQ(kSpSeparatorField, props.focus());
            EXPECT_GE(raised, 1);
        }
        // A refusal stops the apply before anything is written.
        clear_project_modified();
        // apply() reaches the same verdict as kill_active() did.
        EXPECT_EQ(c.ok, sheet.apply());
        if (!c.ok) {
            EXPECT_FALSE(project_modified());
        }
    }
}

TEST_F(SrcpatTest, PropertiesFollowThePatternSelection) {
    gSrcpatSheetModel sheet;
    gSpPage2& props = sheet.properties;
    props.click_idspec(0);
    EXPECT_FALSE(props.modified());  // the kind it already had
    // Switching the subject line on starts it with one line. The separator field stays disabled
    // for kind 0 and opens with kind 1.
    props.set_sl_exists(true);
    EXPECT_EQ(1, props.max_lines());
    EXPECT_TRUE(props.enabled().max_lines);
    EXPECT_FALSE(props.enabled().separator);
    props.click_idspec(1);
    EXPECT_TRUE(props.enabled().separator);
    props.set_max_lines(4);

    // Leaving a pattern stores its properties in the working copy first: spt_class gets idspec 1
    // and slspec 4, and then the page loads the values of spt_var.
    sheet.definition.select_pattern("spt_var");
    EXPECT_EQ(0, props.idspec());
    EXPECT_FALSE(props.sl_exists());
    EXPECT_EQ("1", cfgtest::val(sheet.definition.patterns(), "spt_class/idspec"));
    EXPECT_EQ("4", cfgtest::val(sheet.definition.patterns(), "spt_class/slspec"));

    // Choosing a pattern on this page moves the selection of the definition page too.
    ASSERT_TRUE(props.choose_pattern("spt_class"));
    EXPECT_EQ("spt_class", sheet.definition.selected_pattern());
    EXPECT_EQ(4, props.max_lines());
    // One number, slspec, holds both facts: 0 means no subject line, and anything above is the
    // maximum number of lines. Clearing the box therefore turns the stored 4 into 0.
    props.set_sl_exists(false);
    props.store_pattern();
    EXPECT_EQ("0", cfgtest::val(sheet.definition.patterns(), "spt_class/slspec"));

    // Kind 2 with a subject line but no separator fails the page's check. The choice is refused
    // and spt_class stays selected, since moving on would store an invalid pattern.
    props.click_idspec(2);
    props.set_sl_exists(true);
    answers.push(cwin::IDOK);
    EXPECT_FALSE(props.choose_pattern("spt_var"));
    EXPECT_EQ("spt_class", sheet.definition.selected_pattern());
}

TEST_F(SrcpatTest, NewPatternKeepsThePropertiesOfThePreviousOne) {
    gSrcpatSheetModel sheet;
    sheet.properties.click_idspec(1);
    type_name(sheet, "mine");
    // Creating a pattern also moves the selection, so the pending kind 1 has to be stored under
    // spt_class before "mine" is loaded with its own 0.
    sheet.definition.new_pattern();
    EXPECT_EQ("mine", sheet.definition.selected_pattern());
    EXPECT_EQ(0, sheet.properties.idspec());
    EXPECT_EQ("1", cfgtest::val(sheet.definition.patterns(), "spt_class/idspec"));
}

TEST_F(SrcpatTest, AssignedAttributes) {
    gSrcpatSheetModel sheet;
    gSpPage2& props = sheet.properties;
    props.assign("UNITTYPE", "function");
    ASSERT_EQ(1u, props.assignments().size());
    EXPECT_EQ("function", props.assignments()[0].value);
    EXPECT_TRUE(props.modified());

    // The keys of "val" are the permitted values, so MYATTR accepts "a" and nothing else.
    Qapp::options.submap("attr").submap("MYATTR").submap("val")["a"] = cat::nil();
    props.assign("MYATTR", "a");
    props.assign("MYATTR", "b");  // not a defined value
    sheet.definition.select_pattern("spt_var");
    props.assign("MYATTR", "a");
    // Plants an assignment to an attribute that the project does not define, past the checks in
    // assign().
    sheet.definition.patterns().submap("spt_var").submap("attr")["GONE"] = cat::make_valobj("x");
    cMapObj* attrs = cfg::as_map(Qapp::options / "attr");
    // Removes the definition from the project while the sheet is open and still refers to it from
    // two patterns.
    attrs->datamap().delitem(cat::make_valobj("MYATTR"));
    // Drops the assignments whose attribute no longer exists. One box covers them all, although
    // MYATTR and GONE both go, and UNITTYPE survives.
    props.attributes_changed();
    EXPECT_EQ((Strings{"Some attributes used in the source pattern dialog\ngot deleted."}),
              boxes());
    ASSERT_EQ(1u, props.assignments().size());
    EXPECT_EQ("UNITTYPE", props.assignments()[0].attribute);
    props.remove_assignment(0);
    EXPECT_TRUE(props.assignments().empty());
}

TEST_F(SrcpatTest, ToggleRules) {
    const char* const only_auto =
        "Only the following subentries can be filled automatically:\n\n@declaration "
        "(Deklaration)\n@heritage (direkte Basisklassen)\n@description (Default-Untereintrag).";
    struct Case {
        const char* unit_type;
        const char* subentry;  // added first when the type lacks it
        int start;             // stored before the toggle; -1 keeps the default
        char toggle;           // r, a, v
        const char* flags;     // after the toggle
        const char* box;
    };
    // The stored number adds 100 for required, 10 for automatic and 1 for verbatim. In class,
    // @declaration starts at 11: toggling automatic leaves 1, and toggling verbatim leaves 10.
    // @description starts at 110, so dropping required gives 10, while its automatic flag is fixed
    // and stays. The last row shows that verbatim may be switched off for @sline without a box;
    // only switching it on is refused.
    const Case cases[] = {
        {"class", "@description", -1, 'r', "10", nullptr},
        {"class", "@description", -1, 'a', "110",
         "Subentry @description is always used as\nthe default subentry (for text not\n"
         "introduced by a subentry keyword)."},
        {"class", "@declaration", -1, 'a', "1", nullptr},
        {"class", "@declaration", 1, 'a', "11", nullptr},
        {"class", "@declaration", -1, 'v', "10", nullptr},
        {"function", "@heritage", -1, 'a', "0",
         "Subentry @heritage can only be filled\nautomatically for unit type 'class'."},
        {"function", "@return", -1, 'a', "0", only_auto},
        {"function", "@return", -1, 'r', "100", nullptr},
        {"var", "@sline", -1, 'v', "0",
         "The verbatim format cannot be chosen for subentry @sline.\nThe subject line always "
         "gets a special formatting."},
        {"var", "@sline", 1, 'v', "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit_type) + " " + c.subentry + " " + c.toggle);
        cwin::cModalAnswers local;
        gSrcpatSheetModel sheet;
        gSpPage3& page = sheet.subentries;
        page.select_unit_type(c.unit_type);
        page.select_subentry(c.subentry);
        // Runs for each case, also where the unit type already has the subentry; the stored flags
        // must survive that, as the 11 of @declaration does.
        page.add();
        // Sets the starting flags directly in the working copy, which also allows a state the
        // toggles would refuse, such as @sline with 1.
        if (c.start >= 0)
            page.unitconfig().submap(c.unit_type)[c.subentry] = cat::make_valobj(c.start);
        int row = 0;
        // The toggles act on the selected row, so the row is looked up by name rather than
        // assumed.
        for (const auto& r : page.rows()) {
            if (r.name == c.subentry)
                break;
            ++row;
        }
        page.select_row(row);
        switch (c.toggle) {
        case 'r': page.toggle_required(); break;
        case 'a': page.toggle_automatic(); break;
        default: page.toggle_verbatim(); break;
        }
        EXPECT_EQ(c.flags, cfgtest::val(page.unitconfig(), std::string(c.unit_type) +
                                                                   "/" + c.subentry));
        ASSERT_EQ(c.box ? 1u : 0u, local.shown().size());
        if (c.box) {
            EXPECT_EQ(c.box, local.shown()[0].text);
            EXPECT_EQ(cwin::MB_OK | cwin::MB_ICONEXCLAMATION, local.shown()[0].type);
        }
    }
}

TEST_F(SrcpatTest, SubentriesOfUnitTypes) {
    gSrcpatSheetModel sheet;
    gSpPage3& page = sheet.subentries;
    const Strings types = page.unit_types();
    // "undefined" is left out of the list. "text" is in it, although adding a subentry to it is
    // refused further down.
    EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), "undefined"));
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), "text"));

    page.select_unit_type("class");
    EXPECT_EQ("Subentries of class", page.group_caption());
    std::string shown;
    for (const auto& r : page.rows())
        shown += r.name + "|" + r.fill_out + "|" + r.automatic + "|" + r.verbatim + " ";
    EXPECT_EQ("@description|Required|Default| @declaration||Quillory|Yes "
              "@heritage||Quillory|Yes ",
              shown);

    // A value that is not a number is shown as "bad data", and a toggle leaves it as it is instead
    // of overwriting it.
    page.unitconfig().submap("class")["@heritage"] = cat::make_valobj("x");
    EXPECT_EQ("bad data", page.rows()[2].verbatim);
    page.select_row(2);
    page.toggle_verbatim();
    EXPECT_EQ("\"x\"", cfgtest::val(page.unitconfig(), "class/@heritage"));

    page.select_unit_type("text");
    page.select_subentry("@comment");
    page.add();
    EXPECT_EQ(1u, boxes().size());
    EXPECT_EQ(0u, boxes()[0].find("Unit type 'text' cannot be configured"));
    // With no subentry chosen, add() does nothing and stays silent: the number of boxes is still
    // 1.
    page.select_subentry("");
    page.add();
    EXPECT_EQ(1u, boxes().size());

    // Removing the last subentry drops the unit type; adding one back makes its map.
    page.select_unit_type("var");
    // One selection is enough for both calls, because after the first remove() the remaining row
    // is selected.
    page.select_row(0);
    page.remove();
    page.remove();
    EXPECT_TRUE(cat::is_void(page.unitconfig() / "var"));
    page.select_subentry("@comment");
    page.add();
    EXPECT_EQ("{@comment=0}", cfgtest::line(page.unitconfig() / "var"));

    clear_project_modified();
    ASSERT_TRUE(sheet.apply());
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("{@comment=0}", setting("unitconfig/var"));
}

TEST_F(SrcpatTest, JavadocAndDocppSets) {
    gSrcpatSheetModel sheet;
    gSpPage1& def = sheet.definition;
    // Moves the selection of the definition page as a side effect, so each call has to name its
    // subentry.
    auto kwd = [&](const char* subentry) {
        def.select_subentry(subentry);
        return rows_text(def.keywords(false));
    };
    // Besides creating new subentries, the set adds keywords to existing ones, such as "@param" to
    // @parameter, and enters its subentries with 0 under the unit types.
    sheet.special.add_set(gSpPageSpecial::Set::javadoc);
    sheet.special.add_set(gSpPageSpecial::Set::javadoc);  // twice: no duplicates
    for (const char* s : {"@author", "@exception", "@see", "@version", "@deprecated", "@since"}) {
        EXPECT_EQ(std::string(s) + "|", kwd(s));
        EXPECT_EQ("0", cfgtest::val(sheet.subentries.unitconfig(),
                           std::string("function/") + s));
    }
    EXPECT_EQ("@parameter|, @par|, Parameter|:, @param|", kwd("@parameter"));
    EXPECT_EQ("@return|, @ret|, Return|:", kwd("@return"));
    // The order in the unit template is changed at once, without apply(), because it lives in the
    // global attributes and not in the working copy. It switches to the extended order here and
    // back to the default one on removal.
    EXPECT_EQ(order_text(extended_subentry_order()), template_order());
    EXPECT_TRUE(sheet.special.modified());

    sheet.special.remove_set(gSpPageSpecial::Set::javadoc);
    EXPECT_TRUE(cat::is_void(def.subentries() / "@author"));
    EXPECT_EQ("@parameter|, @par|, Parameter|:", kwd("@parameter"));
    // Removing the set deletes its keywords even where they were there before: the keyword
    // "@return" was not added by the set, yet it goes.
    EXPECT_EQ("@ret|, Return|:", kwd("@return"));
    EXPECT_TRUE(cfgtest::absent(sheet.subentries.unitconfig(), "class/@since"));
    EXPECT_EQ(order_text(default_subentry_order()), template_order());

    sheet.special.add_set(gSpPageSpecial::Set::docpp);
    EXPECT_EQ("@parameter|, @par|, Parameter|:, @param|, @args|", kwd("@parameter"));
    EXPECT_EQ("@description|, @des|, Description|:, @doc|", kwd("@description"));
    EXPECT_EQ("@sline|, @sli|, @memo|", kwd("@sline"));
    EXPECT_EQ("@name|", kwd("@name"));
    // The other set is still in place. What both contain, such as @author, disappears, while @name
    // from the docpp set stays.
    sheet.special.remove_set(gSpPageSpecial::Set::javadoc);  // the sets overlap
    EXPECT_TRUE(cat::is_void(def.subentries() / "@author"));
    EXPECT_EQ("@name|", kwd("@name"));

    // Nothing reaches the project before OK; Cancel leaves it as it was.
    EXPECT_TRUE(cfgtest::absent(Qapp::options, "ana/srcpat_subentry/@name"));
    EXPECT_TRUE(cfgtest::absent(Qapp::options, "unitconfig/class/@name"));
    EXPECT_FALSE(project_modified());
    ASSERT_TRUE(sheet.apply());
    EXPECT_EQ("[[\"@name\", \"\"]]", setting("ana/srcpat_subentry/@name/kwd"));
    EXPECT_EQ("0", setting("unitconfig/class/@name"));
}

TEST_F(SrcpatTest, ExtendedOrderHas31Entries) {
    // One heading entry plus 15 pairs of "@_qlsub" and a subentry: 1 + 2 * 15 = 31.
    EXPECT_EQ(31u, extended_subentry_order().size());
    EXPECT_EQ("@_qlhdl @_qlsub @name @_qlsub @sline @_qlsub @deprecated @_qlsub @description "
              "@_qlsub @declaration @_qlsub @type @_qlsub @heritage @_qlsub @parameter @_qlsub "
              "@return @_qlsub @exception @_qlsub @comment @_qlsub @see @_qlsub @author @_qlsub "
              "@version @_qlsub @since",
              order_text(extended_subentry_order()));
}

TEST_F(SrcpatTest, CommentPatternFlags) {
    {
        gSrcpatSheetModel sheet;
        // The flag and the pattern record go together: applying true creates an empty spt_3slash
        // record, and applying false removes it again.
        sheet.special.set_3slash(true);
        ASSERT_TRUE(sheet.apply());
        EXPECT_EQ("true", setting("ana/spt_3slash"));  // the default tree holds a flag
        EXPECT_EQ("{kwd=[]; attr={}; idspec=0; slspec=0; slsep=\"\"}",
                  setting("ana/srcpat_unit/spt_3slash"));
        EXPECT_TRUE(project_modified());
        // This pattern has no keywords by nature, so its label says so and both New and Edit are
        // disabled.
        sheet.definition.select_pattern("spt_3slash");
        EXPECT_EQ("/// - no keywords", sheet.definition.pattern_label());
        EXPECT_FALSE(sheet.definition.pattern_kwd_new_enabled());
        EXPECT_FALSE(sheet.definition.kwd_edit_enabled(true));
    }
    {
        clear_project_modified();
        // A second sheet has to read the flag back from the project, which shows that the first
        // one really stored it.
        gSrcpatSheetModel sheet;
        EXPECT_TRUE(sheet.special.flag_3slash());
        ASSERT_TRUE(sheet.apply());
        EXPECT_FALSE(project_modified());  // nothing changed
        // The same sheet can be applied more than once; this time there is a difference to write.
        sheet.special.set_3slash(false);
        ASSERT_TRUE(sheet.apply());
        EXPECT_EQ("false", setting("ana/spt_3slash"));
        EXPECT_TRUE(cfgtest::absent(Qapp::options, "ana/srcpat_unit/spt_3slash"));
    }
}

TEST_F(SrcpatTest, CancelLeavesTheProjectAsItWas) {
    // Taken as text over the whole "ana" branch, so that a stray write anywhere below it shows up.
    const std::string before = cfgtest::line(Qapp::options / "ana");
    {
        gSrcpatSheetModel sheet;
        type_name(sheet, "remarks");
        sheet.definition.new_subentry();
        sheet.definition.select_pattern("spt_var");
        // Left pending on the properties page when the sheet is destroyed; going out of scope must
        // not store it.
        sheet.properties.click_idspec(2);
    }
    EXPECT_EQ(before, cfgtest::line(Qapp::options / "ana"));
    EXPECT_FALSE(project_modified());
}

TEST_F(SrcpatTest, CommandEnabled) {
    EXPECT_FALSE(srcpat_command_enabled(false));  // no project
    // The command needs a project file; the fixture starts without one.
    set_project_file(gPathstring(dir.file("p.qlp")));
    EXPECT_TRUE(srcpat_command_enabled(false));
    // The argument alone disables the command, even with a project open.
    EXPECT_FALSE(srcpat_command_enabled(true));
    // Running output and running analysis each block the command. The first flag is reset before
    // the second is set, so that each is tested by itself.
    Qapp::output_active = true;
    EXPECT_FALSE(srcpat_command_enabled(false));
    Qapp::output_active = false;
    Qapp::ana_active = true;
    EXPECT_FALSE(srcpat_command_enabled(false));
}

}  // namespace

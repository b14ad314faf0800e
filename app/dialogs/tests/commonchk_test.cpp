/*
 * Checks the helpers that the dialogs share: character checks for paths and file names, queries
 * over source patterns and unit types, error display, acceptance of the text dialog, and writing
 * of settings. The text helpers are run over tables and need no project, while the rest work on
 * the options that the fixture prepares. Validators report through a signal, and the error slot
 * connected to it turns errors into message boxes and remembers that one occurred. The caller then
 * asks the slot whether to go on.
 */
#include "dialogs/commonchk.h"

#include "core/cutil.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

TEST(CommonChecks, PathChars) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Colons and both kinds of slash are allowed, since full paths contain them; wildcards,
    // quotes, angle brackets and the bar are refused.
    const Case cases[] = {
        {"C:\\work\\proj\\a.qlp", true},
        {"/home/u/p:x/a.qlp", true},
        {"/home/u/*.qlp", false},
        {"a?b", false},
        {"a<b", false},
        {"a\"b", false},
        {"a|b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cErr err;
        EXPECT_EQ(c.ok, check_path_chars(c.text, err));
        // On success the error text stays empty.
        EXPECT_EQ(c.ok ? "" : txt_path_chars, err.text);
    }
    EXPECT_STREQ("Path names cannot contain the following characters:\n* ? < > \" |",
                 txt_path_chars);
}

TEST(CommonChecks, FileNameCharsRemoveOnlyTheRefused) {
    struct Case {
        const char* text;
        bool ok;
        const char* after;
    };
    // Slashes and colons are refused here, unlike in paths, while semicolons and blanks pass.
    // Refused characters are taken out of the text itself although the result is false: "c; c/pp;
    // h" comes back as "c; cpp; h".
    const Case cases[] = {
        {"c; cpp; h", true, "c; cpp; h"},
        {"c; c/pp; h", false, "c; cpp; h"},
        {"a\\b:c*d?e<f>g|h\"i", false, "abcdefghi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        cErr err;
        EXPECT_EQ(c.ok, check_file_name_chars(text, err));
        EXPECT_EQ(c.after, text);
        EXPECT_EQ(c.ok ? "" : txt_file_name_chars, err.text);
    }
}

TEST(CommonChecks, FilterChars) {
    struct Case {
        const char* text;
        const char* after;
        bool changed;
    };
    const Case cases[] = {
        {"/* -- ab */", "/*-", true},
        {"+-=", "+-=", false},
        {"*", "*", false},
        {"a", "", true},
        {"==", "=", true},
        {"\t*\r\n*", "*", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(c.changed, filter_chars(is_letter_digit_or_space, text));
        EXPECT_EQ(c.after, text);
    }
}

TEST(CommonChecks, LetterDigitOrSpace) {
    for (char c : std::string(" \t\n\v\f\razAZ09"))
        EXPECT_TRUE(is_letter_digit_or_space(c)) << int(c);
    // 0x08 and 0x0e lie just outside the range of control characters that count as blanks, and
    // 0x80 is negative where char is signed.
    for (char c : std::string("/*-_.;\x08\x0e\x80"))
        EXPECT_FALSE(is_letter_digit_or_space(c)) << int(c);
}

TEST(CommonChecks, FillIn) {
    // The placeholders are filled from left to right, in the order of the arguments.
    EXPECT_EQ("Cannot delete attribute X.\nIt is being used by source pattern a, b.",
              fill_in("Cannot delete attribute %s.\nIt is being used by source pattern %s.", "X",
                      "a, b"));
}

class CommonQueries : public DialogTest {};

TEST_F(CommonQueries, CountPatternsUsingAnAttribute) {
    cMapObj& pats = Qapp::options.submap("ana").submap("srcpat_unit");
    pats.submap("a").submap("attr")["COLOR"] = cat::make_valobj("red");
    pats.submap("m").submap("attr")["SIZE"] = cat::make_valobj("big");
    pats.submap("b").submap("attr")["COLOR"] = cat::make_valobj("blue");
    // A nil value does not count as use: three patterns have the key COLOR, but "c" is neither
    // counted nor named.
    pats.submap("c").submap("attr")["COLOR"] = cat::nil();
    std::string names;
    EXPECT_EQ(2, count_srcpat_using_attr(cat::make_valobj("COLOR"), names));
    EXPECT_EQ("a, b", names);
    names.clear();
    EXPECT_EQ(0, count_srcpat_using_attr(cat::make_valobj("WEIGHT"), names));
    EXPECT_EQ("", names);
}

TEST_F(CommonQueries, PurgeStaleAttributeValues) {
    cMapObj& defs = Qapp::options.submap("attr");
    defs.submap("COLOR").submap("val")["red"] = cat::make_valobj("Red");
    // The patterns to clean are a separate map passed in; the definitions they are compared with
    // come from the options.
    cMapObj pats;
    cMapObj& attr = pats.submap("p").submap("attr");
    attr["GONE"] = cat::make_valobj("x");
    attr["COLOR"] = cat::make_valobj("green");
    attr["UNITTYPE"] = cat::make_valobj("class");
    pats.submap("q").submap("attr")["COLOR"] = cat::make_valobj("red");
    // GONE is not defined as an attribute, and "green" is not among the values of COLOR, so both
    // go. UNITTYPE with "class" is known and stays. The result is the number removed, hence 0 on a
    // second run.
    EXPECT_EQ(2, purge_srcpat_attr_values(pats));
    EXPECT_EQ(1, attr.size());
    EXPECT_FALSE(cat::is_void(attr / "UNITTYPE"));
    EXPECT_EQ(1, pats.submap("q").submap("attr").size());
    EXPECT_EQ(0, purge_srcpat_attr_values(pats));
}

TEST_F(CommonQueries, UnitTypeHasConfig) {
    // Starts from an empty map, so the result does not depend on the project defaults.
    Qapp::options["unitconfig"] = cRef<cObj>(new cMapObj());
    EXPECT_FALSE(unittype_has_config("class"));
    // An entry for the type is enough, even with nothing in it.
    Qapp::options.submap("unitconfig").submap("class");
    EXPECT_TRUE(unittype_has_config("class"));
    EXPECT_FALSE(unittype_has_config("function"));
}

TEST_F(CommonQueries, ErrorSlotShowsUnhandledAndStopsAfterCancel) {
    // "first" is shown and answered OK, the handled error gets no box, and "second" is shown and
    // answered Cancel. From then on the slot stays quiet, so "third" is not shown.
    cErrSlot slot;
    cSignal1<cErr&> errors;
    errors.connect(slot);
    boxes.push(cwin::IDOK);
    boxes.push(cwin::IDCANCEL);
    cErr shown(1, "first");
    errors.emit(shown);
    cErr quiet(1, "");
    quiet.set_handled(true);
    errors.emit(quiet);
    cErr cancelled(1, "second");
    errors.emit(cancelled);
    cErr hidden(1, "third");
    errors.emit(hidden);
    EXPECT_TRUE(slot.has_error());
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), box_texts());
    EXPECT_EQ(0x10u, boxes.shown()[0].type);
    // Clearing forgets the Cancel as well as the error, so the same error that was held back is
    // now shown as the third box.
    slot.clear();
    EXPECT_FALSE(slot.has_error());
    boxes.push(cwin::IDOK);
    errors.emit(hidden);
    EXPECT_EQ(3u, boxes.shown().size());
}

// The text dialog's validators: one keeps the dialog open silently on an empty text, one
// normalises the blanks it accepts.
struct Validator {
    cSignal1<cErr&> errors;
    void check(std::string& text) {
        // Works on the caller's text in place, which is how the normalised form gets back to the
        // dialog.
        cat::wsp_normalize(text);
        if (text.empty()) {
            cErr e(1, "");
            // Must be set before emitting: the slot then records the error, which keeps the dialog
            // open, but shows no box.
            e.set_handled(true);
            errors.emit(e);
        }
    }
};

TEST_F(CommonQueries, TextDialogAcceptance) {
    Validator v;
    cSignal1<std::string&> check_text;
    cSlot1<Validator, std::string&> slot(&v, &Validator::check);
    check_text.connect(slot);
    cErrSlot err_slot;
    v.errors.connect(err_slot);
    std::string text = "   ";
    EXPECT_FALSE(txt_dialog_accept(text, check_text, err_slot));
    EXPECT_TRUE(boxes.shown().empty());
    // The slot is used again after a refusal; the earlier error must not block this text.
    text = "  new   name ";
    EXPECT_TRUE(txt_dialog_accept(text, check_text, err_slot));
    EXPECT_EQ("new name", text);
}

TEST_F(CommonQueries, WritingKeepsTheStoredType) {
    cMapObj& alloc = Qapp::options.submap("ana").submap("alloc");
    // A flag written as an integer stays a flag.
    EXPECT_FALSE(write_int_setting(alloc, "miss_warn", 1));
    EXPECT_TRUE(write_int_setting(alloc, "miss_warn", 0));
    // The value is still a flag after an integer was written to it; code that reads it as a flag
    // would otherwise find nothing.
    EXPECT_NE(nullptr, cat::value_of<bool>(alloc / "miss_warn"));
    EXPECT_FALSE(*cat::value_of<bool>(alloc / "miss_warn"));
    // An integer takes the value in place.
    cRef<cObj> before = alloc / "gen_unit";
    EXPECT_TRUE(write_int_setting(alloc, "gen_unit", 5));
    // The same object is kept and only its content changes, so other holders of the reference see
    // the new value.
    EXPECT_EQ(before.get(), (alloc / "gen_unit").get());
    EXPECT_EQ(5, *cat::value_of<int>(alloc / "gen_unit"));
    // A text setting; a missing one is made.
    EXPECT_FALSE(set_string_option(Qapp::options, "out_dir", ""));
    EXPECT_TRUE(set_string_option(Qapp::options, "out_dir", "out"));
    EXPECT_TRUE(set_string_option(Qapp::options, "brand_new", "x"));
    Qapp::options["as_int"] = cat::make_valobj(12);
    // The comparison is made on the text form, so the integer 12 already equals "12" and nothing
    // is written.
    EXPECT_FALSE(set_string_option(Qapp::options, "as_int", "12"));
    EXPECT_TRUE(set_string_option(Qapp::options, "as_int", "13"));
}

}  // namespace

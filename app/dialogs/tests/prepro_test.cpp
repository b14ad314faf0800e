/*
 * Runs the macro and file preprocessing pages as plain objects against the program's option tree.
 * The tests call the methods the controls would call, then compare the page's fields, the boxes
 * that were shown and the stored options. Macros live under "cppmacros" in Qapp::options, and a
 * page edits its own state until apply() writes it there. An answer has to be pushed onto boxes
 * before the call that opens the box.
 */
#include "dialogs/prepro.h"

#include "dialogs/commonchk.h"
#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

class PreproTest : public DialogTest {
protected:
    // Writes straight into the options map, past the page and without marking the project as
    // modified. The tests call it before they construct a cMacroEdit, so that the page finds the
    // macro when it loads.
    void add_stored(const char* name, bool parameterized, int action) {
        gCppMacro m;
        m.name = name;
        m.parameterized = parameterized;
        m.action = action;
        Qapp::options.submap("cppmacros")[name] =
            cRef<cObj>(new cObjD<gCppMacro>(&cppmacro_type(), m));
    }
    // The whole map as one string, so a before and after comparison notices a change in any macro.
    std::string stored_macros() { return cat::as_text(Qapp::options / "cppmacros"); }
};

TEST_F(PreproTest, FilePagesLoadFilterAndSave) {
    cPreFiles cpp(true), pas(false);
    EXPECT_EQ("/*-+=", cpp.line);
    EXPECT_EQ("/*|", cpp.frame);
    EXPECT_EQ("c; cpp; cxx; h; hpp; hxx", cpp.ext);
    EXPECT_EQ("*-+=", pas.line);
    EXPECT_EQ("p; pas", pas.ext);

    cpp.frame = "/*|x";
    EXPECT_EQ(cPreFiles::frame_cleaned, cpp.filter());
    EXPECT_EQ("/*|", cpp.frame);
    EXPECT_TRUE(boxes.shown().empty());
    cpp.ext = "c; c/pp";
    // Cleaning the extensions does open a box: "c/pp" loses its slash and becomes "cpp".
    boxes.push(cwin::IDOK);
    EXPECT_EQ(cPreFiles::ext_cleaned, cpp.filter());
    EXPECT_EQ("c; cpp", cpp.ext);
    EXPECT_EQ((std::vector<std::string>{txt_file_name_chars}), box_texts());

    // Saving values equal to those in effect must not mark the project; the mark appears only once
    // line differs.
    pas.save();
    EXPECT_FALSE(project_modified());
    pas.line = "~";
    pas.save();
    EXPECT_TRUE(project_modified());
    EXPECT_EQ("~", cat::as_string(Qapp::options.getattrp("ana/pas_line")));
    // The two pages use separate keys, so saving pas leaves the C++ value alone.
    EXPECT_EQ("/*-+=", cat::as_string(Qapp::options.getattrp("ana/cpp_line")));
}

struct ErrorCatcher {
    std::vector<std::pair<std::string, bool>> seen;
    // Keeps copies of the text and the handled flag, because the error arrives only as a reference
    // for the duration of the signal.
    void take(cErr& e) { seen.push_back({e.text, e.handled()}); }
};

TEST_F(PreproTest, NewMacroNames) {
    add_stored("EXPORT", false, 1);
    cMacroEdit page;
    ErrorCatcher catcher;
    cSlot1<ErrorCatcher, cErr&> slot(&catcher, &ErrorCatcher::take);
    page.error_signal.connect(slot);
    struct Case {
        const char* typed;
        const char* name;
        const char* error;  // null: accepted; "": handled silently
    };
    // check_macro_name() trims its argument in place, also when it then refuses the name. "   "
    // becomes "" and raises an error that has no text and is already handled, while the other two
    // refusals arrive unhandled with a message.
    const Case cases[] = {
        {"  API_CALL ", "API_CALL", nullptr},
        {"   ", "", ""},
        {"MY-MACRO", "MY-MACRO", "'MY-MACRO' is not a C/C++ identifier."},
        {"EXPORT", "EXPORT", "Macro EXPORT already defined."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        catcher.seen.clear();
        std::string name = c.typed;
        page.check_macro_name(name);
        EXPECT_EQ(c.name, name);
        if (!c.error) {
            EXPECT_TRUE(catcher.seen.empty());
        } else {
            ASSERT_EQ(1u, catcher.seen.size());
            EXPECT_EQ(c.error, catcher.seen[0].first);
            EXPECT_EQ(*c.error == '\0', catcher.seen[0].second);
        }
    }
    // slot is declared after page and so is destroyed first; disconnecting keeps the signal from
    // holding on to a dead slot.
    page.error_signal.disconnect(slot);
}

TEST_F(PreproTest, NewMacroStartsPlainAndKeepParametersNeedsParameters) {
    cMacroEdit page;
    EXPECT_EQ("Properties", page.group_title());
    // -1 means that no action is selected, which holds as long as there is no current macro.
    EXPECT_EQ(-1, page.action_selected());
    EXPECT_FALSE(page.code_enabled());
    page.add_macro("API");
    EXPECT_EQ("Properties of API", page.group_title());
    ASSERT_NE(nullptr, page.current());
    EXPECT_FALSE(page.current()->parameterized);
    EXPECT_EQ(gCppMacro::act_keep, page.current()->action);
    EXPECT_EQ(gCppMacro::code_identifier, page.current()->code);

    // act_keep_params needs parameters. The refusal shows a box and leaves both the record and the
    // selected action at act_keep.
    boxes.push(cwin::IDOK);
    page.set_action(gCppMacro::act_keep_params);
    EXPECT_EQ((std::vector<std::string>{"Only for parameterized macros."}), box_texts());
    EXPECT_EQ(gCppMacro::act_keep, page.current()->action);
    EXPECT_EQ(gCppMacro::act_keep, page.action_selected());

    page.set_parameterized(true);
    page.set_action(gCppMacro::act_keep_params);
    EXPECT_EQ(gCppMacro::act_keep_params, page.current()->action);
    // Taking the parameters away would leave act_keep_params without its condition, so a second
    // box appears and the action falls back to act_keep.
    boxes.push(cwin::IDOK);
    page.set_parameterized(false);
    EXPECT_EQ(2u, boxes.shown().size());
    EXPECT_EQ(gCppMacro::act_keep, page.current()->action);

    page.set_code(gCppMacro::code_declaration);
    page.set_action(gCppMacro::act_remove);
    EXPECT_FALSE(page.code_enabled());
    EXPECT_EQ(gCppMacro::code_declaration, page.current()->code);  // kept
}

// A project without macros stays as it was when the sheet is closed with OK unchanged.
TEST_F(PreproTest, OkWithoutMacrosLeavesTheProjectUntouched) {
    // The entry must be absent, not just empty, so that the check after apply() shows no empty map
    // was created.
    ASSERT_TRUE(cat::is_void(Qapp::options / "cppmacros"));
    cMacroEdit page;
    page.apply();
    EXPECT_TRUE(cat::is_void(Qapp::options / "cppmacros"));
    EXPECT_FALSE(project_modified());
}

TEST_F(PreproTest, CancelLeavesTheMacrosApplyStoresThem) {
    add_stored("EXPORT", false, 1);
    const std::string before = stored_macros();
    {
        cMacroEdit page;
        page.add_macro("API");
        page.select("EXPORT");
        // The same question is asked twice: No keeps the macro, and Yes deletes it and moves the
        // selection to API.
        boxes.push(cwin::IDNO);
        EXPECT_FALSE(page.delete_current());
        boxes.push(cwin::IDYES);
        EXPECT_TRUE(page.delete_current());
        EXPECT_EQ("API", page.current_name());
        EXPECT_EQ("Delete macro EXPORT?", box_texts().back());
        EXPECT_EQ(cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2,
                  boxes.shown().back().type);
    }
    // The page went out of scope without apply(), which is what Cancel amounts to.
    EXPECT_EQ(before, stored_macros());
    EXPECT_FALSE(project_modified());

    cMacroEdit page;
    page.apply();
    EXPECT_FALSE(project_modified());
    page.add_macro("API");
    page.apply();
    EXPECT_TRUE(project_modified());
    EXPECT_EQ((std::vector<std::string>{"EXPORT", "API"}), cMacroEdit().names());
    // The stored map holds its own values.
    page.set_code(gCppMacro::code_declaration);
    const gCppMacro* kept = cat::value_of<gCppMacro>(Qapp::options.getattrp("cppmacros/API"));
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(gCppMacro::code_identifier, kept->code);
}

}  // namespace

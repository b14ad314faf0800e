/*
 * Checks the program options dialog and the data of the about box. default_program_options() fills
 * the gaps in Qapp::options_ini, gDiaExtraOpt takes its fields from there on construction, and
 * ok() writes them back. Settings therefore have to be in place before the dialog object is built.
 */
#include <gtest/gtest.h>

#include "cfgtest.h"
#include "dialogs/about.h"
#include "dialogs/progopts.h"
#include "shell/progsettings.h"
#include "shell/qapp.h"

namespace {

using cfgtest::val;

class ProgOptsTest : public cfgtest::ConfigTest {};

TEST_F(ProgOptsTest, FirstStartShowsTheDefaults) {
    default_program_options();
    gDiaExtraOpt dlg;
    EXPECT_EQ(0, dlg.htmhelp);
    EXPECT_EQ(1, dlg.reload_last);
    EXPECT_EQ(1, dlg.warn_outdir);
    EXPECT_EQ("xdg-open", dlg.editor_cmd);
    EXPECT_EQ("$file", dlg.editor_args);
    EXPECT_EQ("true", val(Qapp::options_ini, "qlp_last"));
}

TEST_F(ProgOptsTest, DefaultsKeepStoredValues) {
    Qapp::options_ini["qlp_last"] = cRef<cObj>(new cObjD<bool>(false));
    Qapp::options_ini["srclink_editor_cmd"] = cat::make_valobj("gvim");
    // A number where a string belongs counts as no usable value, so the default "$file" replaces
    // it, while the valid "gvim" stays.
    Qapp::options_ini["srclink_editor_args"] = cat::make_valobj(3);
    default_program_options();
    EXPECT_EQ("false", val(Qapp::options_ini, "qlp_last"));
    EXPECT_EQ("\"gvim\"", val(Qapp::options_ini, "srclink_editor_cmd"));
    EXPECT_EQ("\"$file\"", val(Qapp::options_ini, "srclink_editor_args"));
}

TEST_F(ProgOptsTest, OkWritesTheSettings) {
    default_program_options();
    Qapp::options_ini["srclink_editor_cmd"] = cat::make_valobj("gvim");
    Qapp::options_ini["srclink_editor_args"] = cat::make_valobj("+$line $file");
    gDiaExtraOpt dlg;
    EXPECT_EQ("gvim", dlg.editor_cmd);
    EXPECT_EQ("+$line $file", dlg.editor_args);
    dlg.warn_outdir = 0;
    // Removed after the dialog has loaded, so ok() meets a field without a stored entry; val()
    // gives "-" for a missing one.
    Qapp::options_ini.datamap().delitem(cat::make_valobj("htmhelp"));
    dlg.htmhelp = 1;  // no stored setting: not created
    dlg.ok();
    EXPECT_EQ("false", val(Qapp::options_ini, "warn_outdir"));
    EXPECT_EQ("-", val(Qapp::options_ini, "htmhelp"));
    EXPECT_EQ("\"+$line $file\"", val(Qapp::options_ini, "srclink_editor_args"));

    gDiaExtraOpt cleared;
    // Emptied editor fields are not stored as empty strings: ok() puts the defaults back.
    cleared.editor_cmd.clear();
    cleared.editor_args.clear();
    cleared.ok();
    EXPECT_EQ("\"xdg-open\"", val(Qapp::options_ini, "srclink_editor_cmd"));
    EXPECT_EQ("\"$file\"", val(Qapp::options_ini, "srclink_editor_args"));
    EXPECT_FALSE(project_modified());  // program settings are never marked
}

TEST(About, TitleAndLinks) {
    // One version for the banner, the box and --help.
    EXPECT_EQ(std::string("Quillory ") + kProgramVersion, about_title());
    // The checks below index entries 0 and 2, so a wrong size has to end the test here.
    ASSERT_EQ(3u, about_links().size());
    EXPECT_EQ(1171, about_links()[0].id);
    // Every link leads somewhere real: a web site or the guide beside the program.
    for (const gAboutLink& l : about_links()) {
        EXPECT_EQ(std::string::npos, l.address.find("example"));
        // rfind() with position 0 can match only at the very start, which makes it a prefix test.
        EXPECT_TRUE(l.address.rfind("https://", 0) == 0 || l.address.rfind("file:///", 0) == 0)
            << l.address;
    }
    EXPECT_NE(std::string::npos, about_links()[2].address.find("/doc/htm/index.htm"));
}

}  // namespace

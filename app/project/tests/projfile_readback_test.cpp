// Project files read back: what the reader cannot take is reported, and what it takes is
// written, read and written again to the same bytes.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "logcapture.h"
#include "project/defaults.h"
#include "project/projfile.h"
#include "projtest.h"

namespace {

using testsupport::read_file;

class ProjReadBack : public projtest::ProjectTest {
protected:
    // Loads text as a project file, writes it, loads and writes that again: both writes.
    std::pair<std::string, std::string> save_load_save(const std::string& text) {
        const std::string path = dir.write("in.qlp", text);
        testsupport::LogCapture log;
        projtest::CerrCapture err;
        EXPECT_TRUE(load_project(path.c_str())) << err.str();
        set_project_file(dir.file("first.qlp"));
        EXPECT_TRUE(write_project());
        EXPECT_TRUE(load_project(dir.file("first.qlp").c_str())) << err.str();
        set_project_file(dir.file("second.qlp"));
        EXPECT_TRUE(write_project());
        return {read_file(dir.file("first.qlp")), read_file(dir.file("second.qlp"))};
    }
};

// Attribute definitions of the file's own, written on one line or spread over lines, and maps
// of its own: the first write is what every later load and write gives.
TEST_F(ProjReadBack, SaveLoadSaveGivesTheSameBytes) {
    const char* texts[] = {
        "{ attr = { MINE = { valpre = { a = gstrlist(\"x\"); }; }; }; }",
        "{ attr = { MINE = { valusr = { b = gstrlist(\"y\"); }; extra = 5; }; }; }",
        "{ attr = { MINE = { }; }; }",
        ("{ attr = {\n VISIBILITY = { valusr = { z = gstrlist(\"z\"); };\n"
         "  valpre = { a = gstrlist(\"a\"); }; }; }; }"),
        "{ own = { b = 1; a = { d = [1, 2]; c = <\"s\">; }; }; zz = [1, 2]; }",
        "{ ana = { tab_width = 8; mine = 1; alloc = { prio = [1]; }; auto_num = false; }; }",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto [first, second] = save_load_save(text);
        EXPECT_EQ(first, second);
    }
}

// A list entry without quotes is no part of the list: the file fails to load and the defaults
// stay, instead of the entry being dropped and the next save writing the list without it.
TEST_F(ProjReadBack, UnquotedListEntryFailsTheLoad) {
    set_project_defaults();
    const std::string defaults = projtest::dump(cRef<cObj>(Qapp::options));
    for (const char* list : {"gstrlist(x)", "gstrlist(\"a\" x)", "gstrlist(\"a\" 5)"}) {
        SCOPED_TRACE(list);
        const std::string path =
            dir.write("bad.qlp", std::string("{ atc_title = \"T\";\n  own = ") + list + "; }");
        projtest::CerrCapture err;
        testsupport::LogCapture log;
        EXPECT_FALSE(load_project(path.c_str()));
        EXPECT_TRUE(project_path().empty());
        EXPECT_EQ(projtest::dump(cRef<cObj>(Qapp::options)), defaults);
    }
}

}  // namespace

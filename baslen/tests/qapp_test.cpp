#include "baslen/qapp.h"

#include <gtest/gtest.h>

#include <string>

#include "baslen/filesys.h"
#include "testsupport.h"
#include "core/cattr.h"
#include "core/cvop.h"

namespace {

TEST(Counter, CountsOn) {
    gCounter c(5);
    EXPECT_EQ(5, c.get_next());
    EXPECT_EQ(6, c.value());
    EXPECT_EQ("6", c.get_next_str());
    EXPECT_EQ(7, c.value());
    EXPECT_EQ("7", c.strval());
    gCounter copy;
    copy = c;
    EXPECT_EQ(7, copy.value());
    c.reset();
    EXPECT_EQ(0, c.value());
    c.value(-3);
    EXPECT_EQ("-3", c.strval());
    EXPECT_EQ(0, gCounter().value());
}

TEST(Qapp, RunStateStartsCleared) {
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_FALSE(Qapp::ana_active);
    EXPECT_FALSE(Qapp::ana_success);
    EXPECT_FALSE(Qapp::output_active);
    EXPECT_EQ(100, Qapp::progress.total());
    EXPECT_EQ(0, Qapp::progress.pos());
    EXPECT_EQ("", Qapp::progress.text());
}

// Leaves the settings as it found them.
class QappSettings : public ::testing::Test {
protected:
    void TearDown() override {
        Qapp::options_ini["qlp_dir"] = cRef<cObj>();
        Qapp::options["atc_title"] = cRef<cObj>();
    }
};

TEST_F(QappSettings, MakeAbsoluteAgainstTheProjectFolder) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case with_dir[] = {
        {"doc/main.qlk", "/Projects/doc/main.qlk"},
        {"doc\\main.qlk", "/Projects/doc/main.qlk"},
        {"/x.qlk", "/x.qlk"},
        {"  /x.qlk", "/x.qlk"},
        {"../y/./z.qlk", "/Projects/../y/./z.qlk"},
        {"", "/Projects"},
    };
    Qapp::options_ini["qlp_dir"] = cat::make_valobj("/Projects");
    EXPECT_EQ("/Projects", Qapp::project_dir());
    for (const Case& c : with_dir) {
        SCOPED_TRACE(c.in);
        std::string path = c.in;
        EXPECT_EQ(c.want, Qapp::make_absolute_qlp(path));
        EXPECT_EQ(c.want, path);
    }

    // Without a project folder, or with one that is not text, the current folder counts.
    const std::string cwd = gFileSystem::get_curdir();
    for (cRef<cObj> value : {cRef<cObj>(), cat::nil(), cRef<cObj>(new cMapObj)}) {
        Qapp::options_ini["qlp_dir"] = value;
        std::string path = "doc/main.qlk";
        EXPECT_EQ(cwd + "/doc/main.qlk", Qapp::make_absolute_qlp(path));
        path = "/x.qlk";
        EXPECT_EQ("/x.qlk", Qapp::make_absolute_qlp(path));
    }
}

TEST_F(QappSettings, ProjectTitle) {
    EXPECT_EQ("Documentation produced by Quillory", projecttitle());
    Qapp::options["atc_title"] = cat::make_valobj(42);
    EXPECT_EQ("Documentation produced by Quillory", projecttitle());
    Qapp::options["atc_title"] = cat::make_valobj("");
    EXPECT_EQ("", projecttitle());
    Qapp::options["atc_title"] = cat::make_valobj("My Library");
    EXPECT_EQ("My Library", projecttitle());
}

TEST_F(QappSettings, TheProjectFolderIsProtected) {
    testsupport::TempDir dir;
    dir.write("proj/a.qlp", "x");
    EXPECT_FALSE(gFileSystem::is_protected_dir(dir.file("proj")));
    Qapp::options_ini["qlp_dir"] = cat::make_valobj(dir.file("proj"));
    EXPECT_TRUE(gFileSystem::is_protected_dir(dir.file("proj")));
    EXPECT_TRUE(gFileSystem::is_protected_dir(dir.path()));
}

}  // namespace

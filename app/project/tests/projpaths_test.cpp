// Moving a project file to another folder keeps its path settings naming the same files.
#include "project/projpaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "platform/testfault.h"
#include "projtest.h"

namespace {

TEST(ProjPaths, RebasedPath) {
    struct Case {
        const char* path;
        const char* from;
        const char* to;
        const char* want;
    };
    const Case cases[] = {
        {"meter.qlk", "/p/a", "/p/b", "/p/a/meter.qlk"},           // beside: absolute
        {"../src", "/p/a", "/p/b", "/p/src"},                      // above both
        {"sub/meter.qlk", "/p", "/p/sub", "meter.qlk"},            // inside the new folder
        {"meter.qlk", "/p/a", "/p/a/copy", "/p/a/meter.qlk"},      // above the new folder
        {"./out/", "/p/a/", "/p", "a/out"},
        {"/abs/file.qlk", "/p/a", "/q", "/abs/file.qlk"},          // absolute stays
        {"", "/p/a", "/q", ""},                                    // empty stays
        {".", "/p/a", "/p", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + c.from + " to " + c.to);
        EXPECT_EQ(rebased_path(c.path, gPathstring(c.from), gPathstring(c.to)), c.want);
    }
}

// The copy of a project gets an output folder of its own: each analysis empties it.
TEST(ProjPaths, MovedOutputFolder) {
    struct Case {
        const char* path;
        const char* want;
    };
    const Case cases[] = {
        {"out", "out"},                        // relative: under the new folder
        {"../shared/out", "../shared/out"},    // relative stays relative
        {"/p/a/out", "/q/out"},                // the old project's own, absolute
        {"/p/a/./docs/out/", "/q/docs/out"},
        {"/p/a", "/q"},                        // the project folder itself
        {"/p/ab/out", "/p/ab/out"},            // a sibling that only starts alike
        {"/elsewhere/manual", "/elsewhere/manual"},  // chosen elsewhere: stays
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(moved_output_folder(c.path, gPathstring("/p/a"), gPathstring("/q")), c.want);
    }
}

class ProjMove : public projtest::ProjectTest {};

TEST_F(ProjMove, SaveAsRebasesEveryPathSetting) {
    const std::string from = dir.file("proj"), to = dir.file("copy");
    set_project_file(gPathstring(from + "/p.qlp"));
    Qapp::options["qlk_file"] = cat::make_valobj("meter.qlk");
    Qapp::options["out_dir"] = cat::make_valobj("out");
    Qapp::options["inputcurdir"] = cat::make_valobj("");
    cMapObj& htm = Qapp::options.submap("htm");
    htm["qlt"] = cat::make_valobj("my.qlt");
    htm["qlt_default"] = cat::make_valobj(false);
    htm["helpers_dir"] = cat::make_valobj("html.qlt");  // a default's name: not a path of ours
    htm["helpers_dir_default"] = cat::make_valobj(true);
    cMapObj& hlp = Qapp::options.submap("hlp");
    hlp["hm_newfile"] = cat::make_valobj("ids.hm");
    cRef<cObj> files(new cVectorObj());
    files->setattr(cat::make_valobj(0), cat::make_valobj("a.hm"));
    files->setattr(cat::make_valobj(1), cat::make_valobj("/x/b.hm"));
    hlp["hm_files"] = files;

    move_project_file(gPathstring(to + "/q.qlp"));
    EXPECT_EQ(std::string(project_path()), to + "/q.qlp");
    EXPECT_EQ(cat::as_string(Qapp::options / "qlk_file"), from + "/meter.qlk");
    EXPECT_EQ(cat::as_string(Qapp::options / "out_dir"), "out");
    EXPECT_EQ(cat::as_string(Qapp::options / "inputcurdir"), from);
    EXPECT_EQ(cat::as_string(htm / "qlt"), from + "/my.qlt");
    EXPECT_EQ(cat::as_string(htm / "helpers_dir"), "html.qlt");
    EXPECT_EQ(cat::as_string(hlp / "hm_newfile"), from + "/ids.hm");
    std::vector<std::string> names;
    for (cIterObj it = files->begin(); it.valid(); ++it)
        names.push_back(cat::as_string(it.valref()));
    EXPECT_EQ(names, (std::vector<std::string>{from + "/a.hm", "/x/b.hm"}));

    // Saved again in the same folder: nothing changes.
    const std::string before = projtest::dump(cRef<cObj>(Qapp::options));
    move_project_file(gPathstring(to + "/r.qlp"));
    EXPECT_EQ(projtest::dump(cRef<cObj>(Qapp::options)), before);
}

// A project is remembered for the next start only once its file is on the disk.
TEST_F(ProjMove, OnlyAWrittenProjectIsRemembered) {
    load_project(nullptr);
    const std::string path = dir.file("second.qlp");
    set_project_file(gPathstring(path));
    EXPECT_TRUE(cat::is_void(Qapp::options_ini / "qlp_file"));
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_dir"), dir.path());
    ASSERT_TRUE(write_project());
    EXPECT_EQ(cat::as_string(Qapp::options_ini / "qlp_file"), path);
}

// A project that cannot be written says why; a missing folder is ProjFile.FailedWritesAreReported.
TEST_F(ProjMove, AFailedWriteGivesTheSystemsReason) {
    load_project(nullptr);
    const std::string path = dir.file("p.qlp");
    set_project_file(gPathstring(path));
    ::setenv("QL_TEST_WRITE_FAULT", path.c_str(), 1);
    const bool written = write_project();
    ::unsetenv("QL_TEST_WRITE_FAULT");
    EXPECT_FALSE(written);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Could not write the project file '" + path + "': No space left on device.");
    EXPECT_TRUE(project_modified());
}

}  // namespace

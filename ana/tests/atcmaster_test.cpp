/*
 * Compares the paths from make_atc_path and the header text from write_atx_master with exact
 * strings. The results depend on global options: the fixture sets out_dir, the path test sets
 * qlk_file, and both are cleared after each test.
 */
#include "ana/atcmaster.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ana/docmanager.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "logcapture.h"

namespace {

class AtcMaster : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Qapp::options["out_dir"] = cat::make_valobj(dir.path());
    }
    void TearDown() override {
        // Options outlive the fixture, so a value left here would reach later tests.
        for (const char* key : {"out_dir", "qlk_file", "atc_file"})
            Qapp::options[key] = cRef<cObj>();
        CapturedLog::TearDown();
    }
};

TEST_F(AtcMaster, PathInTheOutputFolder) {
    Qapp::options["qlk_file"] = cat::make_valobj(std::string("C:\\Doc\\MyLib.qlk"));
    EXPECT_EQ(make_atc_path("Manual"), dir.path() + "/Manual.atc");
    EXPECT_EQ(make_atc_path("man.ual.txt"), dir.path() + "/man.ual.atc");
    // An empty name falls back to the stem of qlk_file; once that is cleared too, the result is
    // empty, not a bare folder path.
    EXPECT_EQ(make_atc_path(""), dir.path() + "/MyLib.atc");
    Qapp::options["qlk_file"] = cRef<cObj>();
    EXPECT_EQ(make_atc_path(""), "");
}

TEST_F(AtcMaster, HeadListsTheSectionFilesEscaped) {
    std::ostringstream out;
    // The names b, a, c@d come out sorted, with @ escaped.
    write_atx_master(out, gPathstring("/x/m@n.atc"), {"b", "a", "c@d"});
    EXPECT_EQ(out.str(),
              "@verinfo<QL_10>\n@outfile<m\\@n>\n@b_wintype\n@wintype<main><Main Window>\n"
              "@wintype<subwin><Subwindow>\n@wintype<popup><Popup>\n@e_wintype\n@b_atxfiles\n"
              "@atxfile<a.atx>\n@atxfile<b.atx>\n@atxfile<c\\@d.atx>\n@e_atxfiles\n"
              "@unitcount<" + std::to_string(g_doc_manager.unit_count) + ">\n");
}

}  // namespace

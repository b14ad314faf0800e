#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "testsupport.h"
#include "webbel/htmlinks.h"
#include "webbel/webbel.h"
#include "webtest.h"

namespace {

const std::string data = QL_TEST_DATA;

// Settings of one HTML run; removed again afterwards.
class HtmSettings {
public:
    HtmSettings(const std::string& atc, const std::string& out_dir,
                const std::string& helpers = std::string()) {
        Qapp::options["target"] = cat::make_valobj(std::string("htm"));
        Qapp::options["atc_file"] = cat::make_valobj(atc);
        Qapp::options["atc_title"] = cat::make_valobj(std::string("My Docs"));
        cMapObj& htm = Qapp::options.submap("htm");
        htm["out_dir"] = cat::make_valobj(out_dir);
        htm["cur_qlt"] = cat::make_valobj(data + "/run/html.qlt");
        htm["splitlevel"] = cRef<cObj>(new cObjD<int>(2));
        if (!helpers.empty())
            htm["cur_helpers_dir"] = cat::make_valobj(helpers);
    }
    ~HtmSettings() {
        Qapp::options["htm"] = cRef<cObj>();
        Qapp::options["target"] = cRef<cObj>();
        Qapp::options["atc_file"] = cRef<cObj>();
        Qapp::options["atc_title"] = cRef<cObj>();
    }
};

// Compares a written file with its golden copy; the message shows both texts line by line.
void expect_golden(const std::string& written, const std::string& golden) {
    const std::string got = testsupport::read_file(written);
    const std::string want = testsupport::read_file(data + "/expected/" + golden);
    if (got == want)
        return;
    std::istringstream a(want), b(got);
    std::string diff;
    int line = 0;
    for (std::string x, y; std::getline(a, x), std::getline(b, y) || a;) {
        ++line;
        if (x != y)
            diff += "line " + std::to_string(line) + ":\n  want: " + x + "\n  got:  " + y + "\n";
        if (!a && !b)
            break;
        x.clear();
        y.clear();
    }
    if (std::getenv("QL_KEEP_OUTPUT"))
        std::filesystem::copy_file(written, std::string(std::getenv("QL_KEEP_OUTPUT")) + "/" + golden, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << golden << " differs from " << written << ":\n" << diff;
}

TEST(HtmlRun, WritesPagesContentsIndexAndSummary) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("htm");
    HtmSettings s(data + "/run/proj.atc", out, data + "/helpers");
    webtest::LogCapture log;
    Baslen::SetStatus("before", true);
    Htm::make_manual(nullptr);

    EXPECT_FALSE(Qapp::output_active);
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_EQ(std::string(Baslen::GetStatus()), "before");

    for (const char* f : {"manual_0.htm", "classes_0.htm", "classes_1.htm", "classes_2.htm",
                          "content.htm",
                          "proj_idx.htm"})
        expect_golden(out + "/" + f, f);
    // Auxiliary files land flat in the HTML folder, index.htm with the documentation title.
    EXPECT_EQ(testsupport::read_file(out + "/style.css"), "body{}\n");
    EXPECT_EQ(testsupport::read_file(out + "/index.htm"),
              "<HTML><HEAD><title>My Docs</TITLE></HEAD></HTML>\n");
    // The reference to a missing bookmark is a plain line; the summary names the master file.
    EXPECT_NE(log.got.find("webbel\\webbel(519)Reference target not found: NOWHERE"),
              std::string::npos)
        << log.got;
    EXPECT_NE(log.got.find("proj.atc - "), std::string::npos) << log.got;
    EXPECT_EQ(Htm::page_table().size(), 0);
}

}  // namespace

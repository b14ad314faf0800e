// The default HTML script and auxiliary folder, run through the real plug-in over the ATX
// files that an analysis writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "platform/spawn.h"
#include "testsupport.h"
#include "webbel/webbel.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own complete run of the HTML output into a temporary folder. SetUp fills the
// process-wide Qapp::options through HtmRun, whose constructor also starts the plug-in, and then
// copies the message counts and the captured log into the fixture. The test bodies start no run
// themselves; they look at those copies and at the pages on disk.
const std::string data = QL_TEST_DATA;
const std::string bin = QL_DEFAULTS_BIN;

// Settings as the HTML output command leaves them for a project with every default on.
class HtmRun {
public:
    // The constructor performs the whole run, so every option has to be stored before make_manual
    // at its end.
    HtmRun(const std::string& atc, const std::string& out) {
        Qapp::options["target"] = cat::make_valobj(std::string("htm"));
        Qapp::options["atc_file"] = cat::make_valobj(atc);
        Qapp::options["atc_title"] = cat::make_valobj(std::string("Stack Library"));
        cMapObj& htm = Qapp::options.submap("htm");
        htm["out_dir"] = cat::make_valobj(out);
        htm["cur_qlt"] = cat::make_valobj(bin + "/ini/htm.qlt");
        htm["cur_helpers_dir"] = cat::make_valobj(bin + "/htm_helpers");
        htm["splitlevel"] = cRef<cObj>(new cObjD<int>(2));
        Htm::make_manual(nullptr);
    }
    // Qapp::options outlives the test, so the keys are emptied here; dropping "htm" takes its
    // whole submap along, the output folder included.
    ~HtmRun() {
        for (const char* key : {"htm", "target", "atc_file", "atc_title"})
            Qapp::options[key] = cRef<cObj>();
    }
};

// Looks at the top level of dir only, and the paths come in no particular order. A missing folder
// throws instead of giving an empty list.
std::vector<std::string> pages(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".htm")
            out.push_back(e.path().string());
    return out;
}

// The shell's command -v exits with 0 only when it finds the program.
bool has_tidy() {
    return platform::run_process({"sh", "-c", "command -v tidy >/dev/null"}) == 0;
}

class HtmDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        // run lives until SetUp returns, so the counts and the log are saved before its destructor
        // empties the options.
        HtmRun run(data + "/run/manual.atc", tmp.file("htm"));
        errors = Msg::log.err_count();
        warnings = Msg::log.warn_count();
        log = capture.got;
        // QL_KEEP_OUTPUT names a folder that receives the pages for review.
        if (const char* keep = std::getenv("QL_KEEP_OUTPUT"))
            fs::copy(tmp.file("htm"), keep,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    testsupport::TempDir tmp;
    // Being a member, the capture exists before SetUp starts and so sees the run from its first
    // message.
    testsupport::LogCapture capture;
    int errors = 0;
    int warnings = 0;
    std::string log;
};

TEST_F(HtmDefaults, RunReportsNothingWrong) {
    EXPECT_EQ(errors, 0) << log;
    EXPECT_EQ(warnings, 0) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("manual.atc - 0"), std::string::npos) << log;
}

TEST_F(HtmDefaults, PagesDeclareUtf8AndLinkTheStyleSheet) {
    const std::string dir = tmp.file("htm");
    EXPECT_TRUE(fs::exists(dir + "/quillory.css"));
    const std::string index = testsupport::read_file(dir + "/index.htm");
    EXPECT_NE(index.find("<title>Stack Library</title>"), std::string::npos) << index;
    int generated = 0;
    for (const std::string& page : pages(dir)) {
        SCOPED_TRACE(page);
        const std::string text = testsupport::read_file(page);
        EXPECT_NE(text.find("charset=\"utf-8\""), std::string::npos);
        EXPECT_NE(text.find("href=\"quillory.css\""), std::string::npos);
        EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
        // Only a path containing "index.htm" is left out of the count; content.htm and
        // manual_idx.htm both count towards the 8.
        if (page.find("index.htm") == std::string::npos)
            ++generated;
    }
    // Contents, index and one page per unit that starts a page.
    EXPECT_GE(generated, 8);
    const std::string contents = testsupport::read_file(dir + "/content.htm");
    EXPECT_NE(contents.find("Stack::push"), std::string::npos) << contents;
    // Text in UTF-8 reaches the page as written.
    EXPECT_NE(testsupport::read_file(dir + "/manual_0.htm").find("Gr\xc3\xb6\xc3\x9f" "e"),
              std::string::npos);
    const std::string idx = testsupport::read_file(dir + "/manual_idx.htm");
    EXPECT_NE(idx.find("QL_SINDEXHDL_S"), std::string::npos) << idx;
}

TEST_F(HtmDefaults, TidyFindsNoErrors) {
    // The skip shows up in the test results, so a machine without tidy does not pass for one that
    // checked the pages.
    if (!has_tidy())
        GTEST_SKIP() << "tidy is not installed; the pages were not checked";
    for (const std::string& page : pages(tmp.file("htm"))) {
        SCOPED_TRACE(page);
        // The report lies beside the htm folder, not in it, and each page reuses the name.
        const std::string report = tmp.file("tidy.txt");
        const int status = platform::run_process({"tidy", "-errors", "-q", "-f", report, page});
        // 0: clean, 1: warnings, 2: errors. The report lists warnings as well.
        const std::string found = testsupport::read_file(report);
        EXPECT_LT(status, 2) << found;
        EXPECT_EQ(found.find("Error:"), std::string::npos) << found;
    }
}

}  // namespace

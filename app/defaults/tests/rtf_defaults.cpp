// The default RTF script and document template, run through the real plug-in over the ATX
// files that an analysis writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "logcapture.h"
#include "rubrel/rtftemplate.h"
#include "rubrel/rubrel.h"
#include "rubrel/symtables.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

const std::string data = QL_TEST_DATA;
const std::string bin = QL_DEFAULTS_BIN;

// Settings as the RTF output command leaves them for a project with every default on.
class RtfRun {
public:
    RtfRun(const std::string& atc, const std::string& out, const std::string& qlt = "rtf.qlt",
           const std::string& style = "rtfstyle.rtf") {
        Qapp::options["target"] = cat::make_valobj(std::string("rtf"));
        Qapp::options["atc_file"] = cat::make_valobj(atc);
        cMapObj& rtf = Qapp::options.submap("rtf");
        rtf["out_dir"] = cat::make_valobj(out);
        rtf["cur_qlt"] = cat::make_valobj(bin + "/ini/" + qlt);
        rtf["cur_style"] = cat::make_valobj(bin + "/ini/" + style);
        fs::create_directories(out);
        RTF::make_manual(nullptr);
    }
    ~RtfRun() {
        for (const char* key : {"rtf", "target", "atc_file"})
            Qapp::options[key] = cRef<cObj>();
    }
};

class RtfDefaults : public ::testing::Test {
protected:
    void SetUp() override {
        RtfRun run(data + "/run/manual.atc", tmp.file("rtf"));
        errors = Msg::log.err_count();
        warnings = Msg::log.warn_count();
        log = capture.got;
        // QL_KEEP_OUTPUT names a folder that receives the documents for review.
        if (const char* keep = std::getenv("QL_KEEP_OUTPUT"))
            fs::copy(tmp.file("rtf"), keep,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override { RTF::symbol_tables = nullptr; }

    testsupport::TempDir tmp;
    testsupport::LogCapture capture;
    int errors = 0;
    int warnings = 0;
    std::string log;
};

TEST_F(RtfDefaults, RunReportsNothingWrong) {
    EXPECT_EQ(errors, 0) << log;
    EXPECT_EQ(warnings, 0) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("manual.atc - 0"), std::string::npos) << log;
}

// Every document reads back as one well-formed RTF group with the header tables of the
// template, so word processors get balanced groups and the named styles.
TEST_F(RtfDefaults, DocumentsReadBackWithTheirHeaderTables) {
    for (const char* name : {"manual.rtf", "units.rtf"}) {
        SCOPED_TRACE(name);
        const std::string path = tmp.file("rtf/") + name;
        ASSERT_TRUE(fs::exists(path));
        const std::string text = testsupport::read_file(path);
        EXPECT_EQ(text.rfind("{\\rtf1\\ansi", 0), 0u) << text.substr(0, 200);
        cRef<gRtfTemplate> back(new gRtfTemplate);
        capture.clear();
        EXPECT_EQ(back->read(path), 0) << capture.got;
        EXPECT_EQ(capture.got.find("ERROR"), std::string::npos) << capture.got;
        EXPECT_FALSE(back->font_table.empty());
        EXPECT_FALSE(back->color_table.empty());
        EXPECT_EQ(back->style_table.number("heading 2"), 2);
        EXPECT_EQ(back->style_table.number("code"), 11);
        EXPECT_EQ(back->doc_info.paperw, 11906);
    }
    const std::string units = testsupport::read_file(tmp.file("rtf/units.rtf"));
    // Headings, a table with its header row, a footnote and a bookmark.
    EXPECT_NE(units.find("Stack::push"), std::string::npos);
    EXPECT_NE(units.find("\\trowd"), std::string::npos) << units;
    EXPECT_NE(units.find("\\trhdr"), std::string::npos) << units;
    EXPECT_NE(units.find("\\footnote"), std::string::npos) << units;
    EXPECT_NE(units.find("bkmkstart QL_STACK"), std::string::npos) << units;
}

// The WinHelp script and template use only what the RTF side knows: run as an RTF build,
// they give well-formed documents without a report.
TEST(HlpDefaults, ReadCleanlyThroughTheRtfStyleSide) {
    testsupport::TempDir tmp;
    testsupport::LogCapture capture;
    {
        RtfRun run(data + "/run/manual.atc", tmp.file("out"), "hlp.qlt", "hlpstyle.rtf");
    }
    EXPECT_EQ(Msg::log.err_count(), 0) << capture.got;
    EXPECT_EQ(Msg::log.warn_count(), 0) << capture.got;
    EXPECT_EQ(capture.got.find("ERROR"), std::string::npos) << capture.got;
    const std::string units = testsupport::read_file(tmp.file("out/units.rtf"));
    EXPECT_NE(units.find("{\\uldb push}{\\v QL_PUSH}"), std::string::npos) << units;
    cRef<gRtfTemplate> back(new gRtfTemplate);
    EXPECT_EQ(back->read(tmp.file("out/units.rtf")), 0) << capture.got;
    EXPECT_EQ(back->style_table.number("heading 2"), 2);
    RTF::symbol_tables = nullptr;
}

}  // namespace

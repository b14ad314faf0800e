/*
 * Runs the whole RTF output through RTF::make_manual and judges each run by the files it leaves,
 * the captured log and the global state. A test makes a temporary output folder, sets the global
 * options through an RtfSettings object, starts a LogCapture and then calls make_manual. The
 * options have to be in place before that call and stay until the checks are done, so the settings
 * object lives to the end of the test. Failing runs are told from good ones by their messages and
 * by a missing summary line or file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rubrel.h"
#include "rubrel/symtables.h"
#include "rubreltest.h"
#include "testsupport.h"

namespace {

const std::string data = QL_TEST_DATA;

// Settings of one RTF run; removed again afterwards.
class RtfSettings {
public:
    RtfSettings(const std::string& atc, const std::string& out_dir,
                const std::string& qlt = data + "/run/rtf.qlt",
                const std::string& style = data + "/run/template.rtf") {
        // The options are global, so two of these objects must not overlap: the destructor of the
        // first would clear the settings of the second.
        Qapp::options["target"] = cat::make_valobj(std::string("rtf"));
        Qapp::options["atc_file"] = cat::make_valobj(atc);
        cMapObj& rtf = Qapp::options.submap("rtf");
        rtf["out_dir"] = cat::make_valobj(out_dir);
        rtf["cur_qlt"] = cat::make_valobj(qlt);
        rtf["cur_style"] = cat::make_valobj(style);
    }
    ~RtfSettings() {
        // The output of the run outlives it; later tests expect none.
        RTF::current_output = nullptr;
        // Emptying the "rtf" entry drops out_dir, cur_qlt and cur_style with it, so they need no
        // reset of their own.
        Qapp::options["rtf"] = cRef<cObj>();
        Qapp::options["target"] = cRef<cObj>();
        Qapp::options["atc_file"] = cRef<cObj>();
    }
};

// Compares byte for byte, line ends included. A difference is a non-fatal failure, so a test with
// two golden files still checks the second one after the first has differed.
void expect_golden(const std::string& written, const std::string& golden) {
    const std::string got = testsupport::read_file(written);
    const std::string want = testsupport::read_file(data + "/expected/" + golden);
    if (got == want)
        return;
    // QL_KEEP_OUTPUT names a folder that receives the differing files for review.
    if (const char* keep = std::getenv("QL_KEEP_OUTPUT"))
        std::filesystem::copy_file(written, std::string(keep) + "/" + golden,
                                   std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << golden << " differs from " << written << ":\n" << got;
}

std::string write(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. Binary mode keeps "\n" as it stands.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(RtfRun, WritesOneRtfFilePerAtxFileAndTheSummary) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    RtfSettings s(data + "/run/proj.atc", out);
    rubreltest::LogCapture log;
    // A status set beforehand shows whether the run puts back what it found: the same text is
    // expected after make_manual.
    Baslen::SetStatus("before", true);
    RTF::make_manual(nullptr);

    EXPECT_FALSE(Qapp::output_active);
    EXPECT_FALSE(Qapp::user_break);
    EXPECT_EQ(std::string(Baslen::GetStatus()), "before");
    EXPECT_FALSE(RTF::symbol_tables);
    EXPECT_TRUE(RTF::current_output);
    // The output stays, but not the trees of the run's files.
    EXPECT_TRUE(RTF::current_output->atx_files.empty());
    // Reports after the run carry no location of it.
    EXPECT_EQ(std::string(RTF::current_location()), "");

    // The unit without "p" is gone; the reference into it keeps only its text.
    expect_golden(out + "/manual.rtf", "manual.rtf");
    expect_golden(out + "/classes.rtf", "classes.rtf");
    EXPECT_NE(log.got.find("proj.atc - "), std::string::npos) << log.got;
    EXPECT_EQ(log.got.find("ERROR"), std::string::npos) << log.got;

    // A second run replaces the output of the first.
    const cRef<gTargetOutput> first = RTF::current_output;
    RTF::make_manual(nullptr);
    // The variable first still holds the old object, so its address cannot be given to the new
    // one; equal pointers would mean that the output was reused.
    EXPECT_NE(RTF::current_output.get(), first.get());
    EXPECT_FALSE(RTF::symbol_tables);
}

TEST(RtfRun, UnknownTargetWritesTheInternalErrorLineAndNothingElse) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    RtfSettings s(data + "/run/proj.atc", out);
    // Replaces the "rtf" just set by RtfSettings, whose destructor clears the entry whatever it
    // holds by then.
    Qapp::options["target"] = cat::make_valobj(std::string("pdf"));
    rubreltest::LogCapture log;
    Baslen::SetStatus("kept", true);
    RTF::make_manual(nullptr);
    EXPECT_NE(log.got.find("INTERNAL ERROR: Please send the following message to the authors:\n"
                           "    Unknown target format: pdf\n"),
              std::string::npos)
        << log.got;
    EXPECT_FALSE(std::filesystem::exists(out + "/manual.rtf"));
    EXPECT_FALSE(Qapp::output_active);
    EXPECT_EQ(std::string(Baslen::GetStatus()), "kept");
}

TEST(RtfRun, UnbalancedBracesEndTheRunWithoutSummary) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    // PRE opens a group with "{\b " and the empty POST does not close it, so a unit written with
    // this script leaves one brace open.
    const std::string qlt = write(tmp.file("open.qlt"),
                                  "[Unit]\nPRE = \"{\\b \" POST = \"\"\n"
                                  "[Incl_atx]\nPRE = \"\" POST = \"\"\n");
    RtfSettings s(data + "/run/proj.atc", out, qlt);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    EXPECT_NE(log.got.find("ERROR 2031: Unbalanced braces '{' / '}' "), std::string::npos)
        << log.got;
    // The line with "proj.atc - " is the summary that a good run logs; here it has to be missing
    // although the file was written.
    EXPECT_EQ(log.got.find("proj.atc - "), std::string::npos) << log.got;
    // The file is still complete as written.
    const std::string rtf = testsupport::read_file(out + "/manual.rtf");
    EXPECT_EQ(rtf.substr(0, 6), "{\\rtf1");
    EXPECT_EQ(rtf.back(), '}');
}

TEST(RtfRun, UnreadableScriptEndsTheRunNamingIt) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    // Only the name is made, no file. The path then appears twice in the message, once from the
    // parsing step and once from the failed read.
    const std::string qlt = tmp.file("gone.qlt");
    RtfSettings s(data + "/run/proj.atc", out, qlt);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    const std::string last = "Exception: FATAL ERROR: Error parsing the transformation script: " +
                             qlt + ": Cannot read from file: " + qlt + "\n";
    // Has to be fatal: with a log shorter than the message the unsigned subtraction below would
    // wrap round and substr would throw.
    ASSERT_GE(log.got.size(), last.size()) << log.got;
    EXPECT_EQ(log.got.substr(log.got.size() - last.size()), last) << log.got;
}

TEST(RtfRun, OutputNamesOutsideTheFolderAreReportedAndNotWritten) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    // The output folder is "rtf" inside the temporary folder, so "../escaped" would end up beside
    // it as escaped.rtf, which is the path checked at the end. The project lists no atx files, so
    // the output name is all that matters.
    const std::string atc = write(tmp.file("up.atc"),
                                  "@verinfo<QL_10>\n@outfile<../escaped>\n@b_wintype\n@wintype<main><Main>\n"
                                  "@e_wintype\n@b_atxfiles\n"
                                  "@e_atxfiles\n@unitcount<0>\n\n@e_atc\n");
    RtfSettings s(atc, out);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    EXPECT_NE(log.got.find("Cannot write to file: ../escaped"), std::string::npos) << log.got;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("escaped.rtf")));
}

}  // namespace

namespace {

TEST(RtfRun, TableStylesGetTheirDefinitionAheadOfTheTable) {
    testsupport::TempDir tmp;
    const std::string out = tmp.file("rtf");
    std::filesystem::create_directories(out);
    std::string qlt = testsupport::read_file(data + "/run/rtf.qlt");
    // Cuts from this section to the end of the script, so the replacement below is the only
    // [SubentryText]. If the header were missing, find would return npos and erase would throw.
    qlt.erase(qlt.find("[SubentryText]"));
    qlt += "[SubentryText]\nPRE = \"$open_table(50%,*)\\trgaph100 \" "
           "POST = \"\\cell x\\cell\\row $close_table\"\n";
    const std::string file = tmp.file("table.qlt");
    std::ofstream(file, std::ios::binary) << qlt;
    RtfSettings s(data + "/run/proj.atc", out, file);
    rubreltest::LogCapture log;
    RTF::make_manual(nullptr);
    EXPECT_EQ(log.got.find("ERROR"), std::string::npos) << log.got;
    const std::string rtf = testsupport::read_file(out + "/classes.rtf");
    // The row is 9072 twips wide: 50% puts the first right edge at 4536, and "*" takes the rest up
    // to 9072. The \trgaph100 of the script has to stand between \trowd and the cell edges.
    EXPECT_NE(rtf.find("\\trowd\\trgaph100\\cellx4536\\cellx9072"), std::string::npos) << rtf;
}

}  // namespace

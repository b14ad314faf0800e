// A whole script over a small documented C++ header, through the real analysis stages: the
// master and section files against golden files. QL_UPDATE_GOLDEN=1 rewrites the expected
// files for review.
#include "mdf_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "ana/anaglobals.h"
#include "ana/keywords.h"
#include "ana/classhier.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "baslen/gstrlist.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "logcapture.h"
#include "mpre_scan.h"
#include "tramlet/atxfiles.h"

namespace {

const std::string golden = QL_TEST_DATA "/golden/script";

// Holds the process-wide state a script run needs. The options and global objects are static, so
// SetUp fills them and TearDown empties them for each test; whatever was left behind would reach
// the next one.
class ScriptRun : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        out = dir.path() + "/out";
        std::filesystem::create_directory(out);
        // The settings of a new project, with the header as its input.
        gstrlist_type();
        // A failed load ends SetUp here, and gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(file2map((golden + "/input/project.qlp").c_str(), Qapp::options));
        cMapObj& attrs = Qapp::options.submap("attr");
        // Each attribute definition gets its "val" map filled from its "valpre" map, so the run
        // starts from the preset values.
        for (cIterObj it = attrs.begin(); it.valid(); ++it) {
            cMapObj& def = static_cast<cMapObj&>(*it.valref());
            def.submap("val").assign(def.submap("valpre"));
        }
        // This names the original script, although the parser is later fed the preprocessed copy.
        Qapp::options["qlk_file"] = cat::make_valobj(golden + "/input/manual.qlk");
        Qapp::options["out_dir"] = cat::make_valobj(out);
        Qapp::options["inputcurdir"] = cat::make_valobj(golden + "/input");
        gUEKeywords.reload();
    }
    // Undoes SetUp in reverse order: the options first, then the global objects, the base fixture
    // last.
    void TearDown() override {
        Qapp::options.clear();
        Global::objects().reset();
        CapturedLog::TearDown();
    }

    // The preprocessed copy of the script.
    std::string preprocess() {
        const std::string copy = dir.path() + "/~qlscript";
        mpre_scan pre(1024);
        pre.set_infile(gSrcFile(gPathstring(golden + "/input/manual.qlk")));
        pre.set_outfile(gSrcFile(gPathstring(copy)));
        pre.lex();
        // The copy has to be closed before its path is handed on, because the parser opens it for
        // reading next.
        pre.close_outfile();
        return copy;
    }

    // A written file with the folders of the run replaced and the bookmark numbers counted
    // from 1 in the order of their first appearance, so that it compares anywhere.
    std::string portable(const std::string& path) {
        std::string text = testsupport::read_file(path);
        static const std::regex bookmark("(QL_A[A-Z0-9_]*_)([0-9]+)");
        std::map<std::string, int> numbers;
        std::string renumbered;
        auto rest = text.cbegin();
        // The match iterators point into text, so the result is built in a separate string and
        // text is replaced only after the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), bookmark), end; m != end; ++m) {
            renumbered.append(rest, (*m)[0].first);
            // The map is keyed by the digits alone, and emplace keeps an existing entry. With
            // QL_AX_57, QL_AY_12, QL_AX_57 the numbers become 1, 2, 1, so references to the same
            // bookmark still agree.
            auto n = numbers.emplace((*m)[2].str(), int(numbers.size()) + 1).first;
            renumbered += (*m)[1].str() + std::to_string(n->second);
            rest = (*m)[0].second;
        }
        // Adds the text after the last match, or the whole text when there was no match.
        renumbered.append(rest, text.cend());
        text = renumbered;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{out, "<out>"}, {golden + "/input", "<in>"}}) {
            // Each search starts again from the beginning; it ends because neither placeholder
            // contains a slash, so neither can contain the path it replaces.
            for (std::size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        }
        return text;
    }

    // The name is relative both to the output folder and to the folder of expected files.
    void compare(const std::string& name) {
        SCOPED_TRACE(name);
        std::string got = portable(out + "/" + name);
        const std::string want_path = golden + "/expected/" + name;
        const char* update = std::getenv("QL_UPDATE_GOLDEN");
        // In update mode the temporary stream is closed at the end of the statement, so the
        // comparison below already reads the new contents.
        if (update && std::string(update) == "1")
            std::ofstream(want_path, std::ios::binary) << got;
        EXPECT_EQ(got, testsupport::read_file(want_path));
    }

    std::string out;
};

TEST_F(ScriptRun, ManualOfTheWidgetHeader) {
    mdf_parse parser(150);
    parser.set_infile(gSrcFile(gPathstring(preprocess())));
    // A failed parse stops the test, since the checks below need its output; the captured log is
    // printed with the failure.
    ASSERT_EQ(parser.parse(), 0) << capture.got;
    EXPECT_EQ(Msg::log.err_count(), 0) << capture.got;
    EXPECT_EQ(Msg::log.warn_count(), 0) << capture.got;
    std::string atc;
    setting_value(Qapp::options / "atc_file", atc);
    EXPECT_EQ(atc, out + "/manual.atc");
    for (const char* name : {"manual.atc", "classes.atx", "reference.atx"})
        compare(name);

    // Clears the captured text and the counters, so that the last check counts only messages from
    // reading the written files back.
    capture.got.clear();
    Msg::log.reset();
    Msg::log.err_max(0);
    gAtxFiles files;
    std::list<tWinTypeEntry> wintypes;
    EXPECT_EQ(ParseAtx(out + "/manual.atc", files, wintypes), 0);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(Msg::log.err_count() + Msg::log.warn_count(), 0) << capture.got;
}

}  // namespace

// A whole script over a small C++ header: the master and section files against golden files.
// QL_UPDATE_GOLDEN=1 rewrites the expected files for review.
#include "mdf_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/cppkw.h"
#include "ana/docmanager.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/globalobj.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "logcapture.h"
#include "mpre_scan.h"
#include "tramlet/atxfiles.h"

namespace {

const std::string golden = QL_TEST_DATA "/golden/script";

// Descriptions of the units, as the comment stages would find them in the header.
const std::map<std::string, std::string> descriptions = {
    {"Widget", "A thing on the screen."},
    {"Widget::draw", "Paints the widget."},
    {"Widget::size", "The size in pixels."},
    {"Gadget", "A widget that blinks."},
    {"Gadget::blink", "Blinks once."},
    {"helper", "Helps with x."},
};

// Stands in for the analysis stages: the code elements come from the real C/C++
// preprocessor and parser, the units are made as association makes them.
class GoldenRun : public mdf_parse {
public:
    GoldenRun(const std::string& header, const std::string& work)
        : mdf_parse(150), header_(header), work_(work) {}

    void run_stages() override {
        mdf_parse::run_stages();
        analyze_header();
        make_units();
    }

private:
    void analyze_header() {
        const std::string copy = work_ + "/~qlwidget.h";
        {
            cpre_scan pre(1024);
            pre.set_infile(gSrcFile(gPathstring(header_)));
            pre.set_outfile(gSrcFile(gPathstring(copy)));
            pre.reset();
            pre.lex();
            pre.close_outfile();
        }
        if (gCppKeywords.size() == 0)
            gCppKeywords.init();
        cpp_parse parser(150);
        parser.reset();
        parser.set_infile(gSrcFile(gPathstring(copy), gPathstring(header_), gSrcFile::cpp));
        parser.parse();
    }

    void make_units() {
        for (auto file = g_code_elems.begin(); file != g_code_elems.end(); ++file)
            for (const auto& [line, elem] : *file->value) {
                const gLoc& at = elem->loc();
                cRef<gSyntUnit> unit(new gSyntUnit(elem->name_parts(), "::", at.file(), at.line()));
                unit->setattr("UNITTYPE", unittype_name(elem->kind()));
                unit->assoc_set_match(elem, 1);
                auto text = descriptions.find(unit->qname());
                if (text != descriptions.end())
                    unit->add_subentry("@description", gStrList(gString(text->second)));
                add(cRef<gDocUnit>(unit));
            }
        cRef<gTextUnit> intro(new gTextUnit(gString("Intro"), gSrcFile(gPathstring(header_)), 1));
        intro->setattr("UNITTYPE", "text");
        gStrList body;
        body << gString("@text\n") << gString("How to use the widgets.\n");
        intro->add_text(body);
        gUnitNames.add(intro->qname(), cRef<gDocUnit>(intro));
        g_text_units.add(intro->location, cRef<gDocUnit>(intro));
    }

    void add(const cRef<gDocUnit>& unit) {
        gUnitNames.add(unit->qname(), unit);
        std::list<cRef<gDocUnit>> none;
        if (!g_units_by_name.find(unit->qname(), none))
            g_units_by_name.insert(unit->qname(), none);
        g_units_by_name.entry(unit->qname())->value.push_back(unit);
    }

    std::string header_;
    std::string work_;
};

class ScriptRun : public CapturedLog {
protected:
    void SetUp() override {
        CapturedLog::SetUp();
        Global::objects().init();
        out = dir.path() + "/out";
        std::filesystem::create_directory(out);
        Qapp::options["qlk_file"] = cat::make_valobj(golden + "/input/manual.qlk");
        Qapp::options["out_dir"] = cat::make_valobj(out);
        Qapp::options["inputcurdir"] = cat::make_valobj(golden + "/input");
        Qapp::options.submap("ana").submap("srcpat_subentry")["@description"] =
            cat::make_valobj("Description");
        cMapObj& types = Qapp::options.submap("attr").submap("UNITTYPE").submap("val");
        for (const char* t : {"class", "method", "function", "text"})
            types[t] = cat::make_valobj(t);
    }
    void TearDown() override {
        for (const char* key : {"qlk_file", "out_dir", "inputcurdir", "ana", "attr", "atc_file"})
            Qapp::options[key] = cRef<cObj>();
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
        for (std::sregex_iterator m(text.begin(), text.end(), bookmark), end; m != end; ++m) {
            renumbered.append(rest, (*m)[0].first);
            auto n = numbers.emplace((*m)[2].str(), int(numbers.size()) + 1).first;
            renumbered += (*m)[1].str() + std::to_string(n->second);
            rest = (*m)[0].second;
        }
        renumbered.append(rest, text.cend());
        text = renumbered;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{out, "<out>"}, {golden + "/input", "<in>"}}) {
            for (std::size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        }
        return text;
    }

    void compare(const std::string& name) {
        SCOPED_TRACE(name);
        std::string got = portable(out + "/" + name);
        const std::string want_path = golden + "/expected/" + name;
        const char* update = std::getenv("QL_UPDATE_GOLDEN");
        if (update && std::string(update) == "1")
            std::ofstream(want_path, std::ios::binary) << got;
        EXPECT_EQ(got, testsupport::read_file(want_path));
    }

    std::string out;
};

TEST_F(ScriptRun, ManualOfTheWidgetHeader) {
    GoldenRun parser(golden + "/input/widget.h", dir.path());
    parser.set_infile(gSrcFile(gPathstring(preprocess())));
    ASSERT_EQ(parser.parse(), 0) << capture.got;
    EXPECT_EQ(Msg::log.err_count(), 0) << capture.got;
    EXPECT_EQ(Msg::log.warn_count(), 0) << capture.got;
    std::string atc;
    setting_value(Qapp::options / "atc_file", atc);
    EXPECT_EQ(atc, out + "/manual.atc");
    for (const char* name : {"manual.atc", "classes.atx", "reference.atx"})
        compare(name);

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

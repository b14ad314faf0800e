#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baslen/gexception.h"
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
    // QL_KEEP_OUTPUT names a folder that receives the differing files for review.
    if (const char* keep = std::getenv("QL_KEEP_OUTPUT"))
        std::filesystem::copy_file(written, std::string(keep) + "/" + golden,
                                   std::filesystem::copy_options::overwrite_existing);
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

namespace {

struct UnitSpec {
    const char* id;
    const char* kinds;
    int level;
};

// A master file with one section of the given units, each with a bookmark of its id.
std::string master(const std::vector<UnitSpec>& units, const std::string& extra = "") {
    std::string atc =
        "@verinfo<QL_10>\n@outfile<manual>\n@b_wintype\n@wintype<main><Main>\n@e_wintype\n"
        "@b_atxfiles\n@e_atxfiles\n@unitcount<" +
        std::to_string(units.size()) +
        ">\n\n@b_section<>\n@b_secthead\n@headprint<left>{}\n@headprint<right>{}\n"
        "@footprint<left>{}\n@footprint<right>{}\n@e_secthead\n";
    for (const UnitSpec& u : units) {
        atc += "@unit<" + std::to_string(u.level) + "><main><topic><" + u.kinds +
               "><m.h><1><" + u.id + ">\n@bkmk<" + u.id + ">" + extra + "\n@hdltoc{" + u.id +
               "}\n@hdline{" + u.id + "}\n@end\n\n";
    }
    return atc + "@e_atc\n";
}

// The bookmark names on each page, "A B|C".
std::string pages(const std::string& dir) {
    std::string out;
    for (int n = 0;; ++n) {
        const std::string f = dir + "/manual_" + std::to_string(n) + ".htm";
        if (!std::filesystem::exists(f))
            break;
        const std::string text = testsupport::read_file(f);
        std::string names;
        for (std::size_t at = 0; (at = text.find(" NAME=\"", at)) != std::string::npos;) {
            at += 7;
            const std::string name = text.substr(at, text.find('"', at) - at);
            if (name.rfind("QL_", 0) != 0)
                names += (names.empty() ? "" : " ") + name;
        }
        out += (out.empty() ? "" : "|") + names;
    }
    return out;
}

TEST(HtmlRun, SplitsSectionsIntoPages) {
    struct Case {
        std::vector<UnitSpec> units;
        const char* pages;
    };
    const Case cases[] = {
        {{{"A", "o", 1}, {"B", "o", 1}, {"C", "o", 1}}, "A|B|C"},
        {{{"A", "o", 1}, {"B", "so", 1}, {"C", "so", 3}}, "A|B C"},
        {{{"A", "so", 1}, {"B", "so", 1}, {"C", "so", 3}}, "A|B C"},
        {{{"A", "o", 1}}, "A"},
        {{{"A", "so", 1}, {"B", "so", 3}}, "A B"},
        // A unit that is not in the online output takes no page.
        {{{"A", "so", 1}, {"P", "p", 1}, {"B", "so", 3}}, "A B"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir tmp;
        const std::string atc = tmp.write("m.atc", master(c.units));
        HtmSettings s(atc, tmp.file("htm"));
        webtest::LogCapture log;
        Htm::make_manual(nullptr);
        EXPECT_EQ(pages(tmp.file("htm")), c.pages) << log.got;
    }
}

// A page far longer than what is held back for one write still comes out whole: the same
// file as a short page with the long texts put in place.
TEST(HtmlRun, LongPageIsWrittenWholeInParts) {
    const std::vector<UnitSpec> units = {{"A", "so", 1}, {"B", "so", 3}, {"C", "so", 3}};
    const std::string long_text(40000, 'x');
    auto page = [&](const std::string& text) {
        testsupport::TempDir tmp;
        std::string atc = master(units);
        for (const UnitSpec& u : units) {
            const std::string line = "@hdline{" + std::string(u.id) + "}\n";
            atc.replace(atc.find(line), line.size(), line + "@subentry<1> @subtitle{S}\n" + text + "\n");
        }
        tmp.write("m.atc", atc);
        HtmSettings s(tmp.file("m.atc"), tmp.file("htm"));
        webtest::LogCapture log;
        Htm::make_manual(nullptr);
        EXPECT_EQ(pages(tmp.file("htm")), "A B C") << log.got;
        return testsupport::read_file(tmp.file("htm/manual_0.htm"));
    };
    std::string written = page(long_text);
    const std::string short_page = page("y");
    ASSERT_GT(written.size(), 3 * long_text.size());
    for (std::size_t at = 0; (at = written.find(long_text, at)) != std::string::npos;)
        written.replace(at, long_text.size(), "y");
    EXPECT_EQ(written, short_page);
}

TEST(HtmlRun, HelpIdMapGivesPageAndAnchorOfDefinedIds) {
    testsupport::TempDir tmp;
    const std::string atc = tmp.write("m.atc", master({{"TOP", "o", 1}, {"B", "o", 1}}, "<TOP>"));
    const std::string hm = tmp.write("ids.hm", "#define TOP 26\n#define NOPE 27\n");
    HtmSettings s(atc, tmp.file("htm"));
    cRef<cObj> files(new cVectorObj);
    static_cast<cVectorObj&>(*files).insert(0, cat::make_valobj(hm));
    Qapp::options.submap("hlp")["hm_files"] = files;
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    Qapp::options["hlp"] = cRef<cObj>();

    EXPECT_EQ(testsupport::read_file(tmp.file("htm/m.map")),
              "0x1a                 \"manual_0.htm#TOP\"\n")
        << log.got;
    // Without index entries the index body is only the letter bar's frame, and the end part
    // of the index page's style closes the page after it.
    const std::string idx = testsupport::read_file(tmp.file("htm/m_idx.htm"));
    EXPECT_EQ(idx.substr(idx.size() - 25), "<P >\n<HR></BODY ></HTML >") << idx;
    // No auxiliary folder: a warning, the run goes on.
    EXPECT_NE(log.got.find("HTML auxiliary file folder not specified"), std::string::npos);
}

TEST(HtmlRun, RepeatedBookmarkKeepsTheFirstTarget) {
    testsupport::TempDir tmp;
    std::string atc = master({{"A", "o", 1}, {"B", "o", 1}});
    // B's page also defines A; a reference to A still leads to A's own page.
    atc.replace(atc.find("@bkmk<B>"), 8,
                "@bkmk<B>\n@bkmk<A>\n@subentry<1> @subtitle{T}\n@cref<main><A>{to a}");
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    EXPECT_NE(log.got.find("3004: Repeatedly defined bookmark: A"), std::string::npos)
        << log.got;
    EXPECT_NE(testsupport::read_file(tmp.file("htm/manual_1.htm")).find("HREF=\"manual_0.htm#A\""),
              std::string::npos);
}

// Headline units of a script carry an empty bookmark: they are no link targets and never
// collide with each other.
TEST(HtmlRun, HeadlineUnitsWithoutBookmarkAreNoRepetition) {
    testsupport::TempDir tmp;
    std::string atc = master({{"A", "o", 1}, {"", "o", 1}, {"B", "o", 1}, {"", "o", 1}});
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    EXPECT_EQ(log.got.find("3004"), std::string::npos) << log.got;
    EXPECT_EQ(Msg::log.err_count(), 0) << log.got;
    EXPECT_EQ(pages(tmp.file("htm")), "A||B|") << log.got;
}

TEST(HtmlRun, FailedFirstPassWritesNoSummary) {
    testsupport::TempDir tmp;
    const std::string atc = tmp.write("m.atc", master({{"A", "o", 1}}));
    HtmSettings s(atc, tmp.file("htm"));
    Qapp::options.submap("htm")["cur_qlt"] = cat::make_valobj(tmp.file("missing.qlt"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    EXPECT_EQ(log.got.find("m.atc - "), std::string::npos) << log.got;
    // The pages begun are not left behind as if written.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("htm/content.htm")));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("htm/m_idx.htm")));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("htm/manual_0.htm")));
    EXPECT_FALSE(Qapp::output_active);
}

TEST(HtmlRun, EmptyAuxiliaryFolderIsAnErrorButTheTitleIsStillSet) {
    testsupport::TempDir tmp;
    const std::string atc = tmp.write("m.atc", master({{"A", "o", 1}}));
    std::filesystem::create_directories(tmp.file("aux"));
    tmp.write("htm/index.htm", "<TITLE>old</TITLE>");
    HtmSettings s(atc, tmp.file("htm"), tmp.file("aux"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    EXPECT_NE(log.got.find("3010: Error copying HTML auxiliary files"), std::string::npos)
        << log.got;
    EXPECT_EQ(testsupport::read_file(tmp.file("htm/index.htm")), "<TITLE>My Docs</TITLE>");
}

TEST(IndexTitle, ReplacesOnlyACompleteTitle) {
    struct Case {
        const char* text;
        const char* after;
    };
    const Case cases[] = {
        {"<title>x</TITLE>", "<title>T</TITLE>"},
        {"<TITLE>x</title>rest", "<TITLE>T</title>rest"},
        {"<TITLE>x", "<TITLE>x"},
        {"no title", "no title"},
    };
    for (const Case& c : cases) {
        testsupport::TempDir tmp;
        const std::string f = tmp.write("index.htm", c.text);
        ::chmod(f.c_str(), 0444);
        gWebbelput::write_index(f, "T");
        EXPECT_EQ(testsupport::read_file(f), c.after);
        struct stat st {};
        ::stat(f.c_str(), &st);
        EXPECT_TRUE(st.st_mode & S_IWUSR) << c.text;
    }
    testsupport::TempDir tmp;
    const std::string f = tmp.write("index.htm", "<title>x</title>");
    gWebbelput::write_index(f, "</title><script>alert(1)</script>");
    EXPECT_EQ(testsupport::read_file(f),
              "<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>");
    std::filesystem::remove(f);
    gWebbelput::write_index(tmp.file("index.htm"), "T");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("index.htm")));
}

// The auxiliary folder's entry page is written once with its title in place of the earlier
// one (a page without a title as it is); a break keeps the earlier page, and no temporary
// file stays.
TEST(IndexTitle, EntryPageOfTheAuxiliaryFolderReplacesTheEarlierOneWhole) {
    struct Case {
        const char* source;
        bool broken;
        const char* after;
    };
    const Case cases[] = {
        {"<TITLE>Documentation</TITLE>", false, "<TITLE>T</TITLE>"},
        {"no title", false, "no title"},
        {"<TITLE>Documentation</TITLE>", true, "<TITLE>earlier</TITLE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.broken ? " broken" : ""));
        testsupport::TempDir tmp;
        const std::string source = tmp.write("aux/index.htm", c.source);
        ::chmod(source.c_str(), 0444);
        const std::string f = tmp.write("htm/index.htm", "<TITLE>earlier</TITLE>");
        Qapp::output_active = c.broken;
        Qapp::user_break = c.broken;
        bool threw = false;
        try {
            gWebbelput::write_index(f, "T", source);
        } catch (const gExcUserBreak&) {
            threw = true;
        }
        Qapp::output_active = false;
        Qapp::user_break = false;
        EXPECT_EQ(threw, c.broken);
        EXPECT_EQ(testsupport::read_file(f), c.after);
        struct stat st {};
        ::stat(f.c_str(), &st);
        EXPECT_TRUE(st.st_mode & S_IWUSR);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp.file("htm")))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"index.htm"});
    }
}

}  // namespace

namespace {

TEST(HtmlRun, IndexEntriesCarryTheHeadlineOfTheirUnit) {
    testsupport::TempDir tmp;
    std::string atc = master({{"A", "so", 1}, {"B", "so", 1}, {"C", "so", 1}},
                             "\n@xe<A><><kw><s1><><>\n@xe<A><><kw><s2><><>");
    // A headline with more than running text below it is rendered for each entry.
    atc.replace(atc.find("@hdltoc{B}"), 10, "@hdltoc{@b{B}b}");
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    const std::string idx = testsupport::read_file(tmp.file("htm/m_idx.htm"));
    // The entries stand inside the page, before its end part.
    EXPECT_EQ(idx.find("</BODY ></HTML >"), idx.size() - 16) << idx;
    std::string titles;
    for (std::size_t at = 0; (at = idx.find("&nbsp;&nbsp;[", at)) != std::string::npos;) {
        at += 13;
        titles += idx.substr(at, idx.find(']', at) - at) + " ";
    }
    // The headline's line end is no part of the title.
    EXPECT_EQ(titles, "A Bb C A Bb C ") << idx;
}

TEST(HtmlRun, IndexPhraseWithALevelBeforeTheKeywordTakesTheSubstituteMark) {
    testsupport::TempDir tmp;
    const std::string atc =
        master({{"A", "so", 1}}, "\n@xe<A><lead><kw><><><>\n@xe<A><><><><kw2><tail>");
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    const std::string idx = testsupport::read_file(tmp.file("htm/m_idx.htm"));
    EXPECT_NE(idx.find(">kw&nbsp;&nbsp;lead ~ </A>"), std::string::npos) << idx;
    // Nothing stands before the second keyword: no mark.
    EXPECT_NE(idx.find(">kw2&nbsp;&nbsp;tail </A>"), std::string::npos) << idx;
}

TEST(HtmlRun, NotesPrintLinesMacrosAndIndexPhrases) {
    testsupport::TempDir tmp;
    std::string atc = master({{"A", "so", 1}, {"B", "so", 3}});
    // A note in a head print stands before every unit: reported and dropped.
    atc.replace(atc.find("@headprint<left>{}"), 18, "@headprint<left>{H@footnote{lost}}");
    atc.replace(atc.find("@footprint<right>{}"), 19, "@footprint<right>{R}");
    atc.replace(atc.find("@bkmk<A>"), 8,
                "@bkmk<A>\n@xe<A><><class><member><><>\n@subentry<1> @subtitle{T}\n"
                "x@endnote{e1} y@footnote{f1} z@endnote{e2} @macro<cur_time>{}");
    atc.replace(atc.find("@bkmk<B>"), 8, "@bkmk<B>\n@subentry<1> @subtitle{T}\nw@footnote{g1}");
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);

    EXPECT_NE(log.got.find("    webbel\\webbel(612)Cannot find unit or section for "
                           "annotation/footnote/endnote."),
              std::string::npos)
        << log.got;
    const std::string a = testsupport::read_file(tmp.file("htm/manual_0.htm"));
    EXPECT_EQ(a.find("lost"), std::string::npos) << a;
    EXPECT_EQ(a.find(">R<"), std::string::npos) << "right-page print lines are removed";
    // Endnotes count per section, footnotes per unit; the notes follow at the end.
    const char* in_order[] = {"<DIV ><P >\nH</DIV >", "NAME=\"QL_SENDRET1\"",
                              "HREF=\"#QL_SEND1\"",    "NAME=\"QL_SFOOTRET1\"",
                              "HREF=\"#QL_SFOOT1\""};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t found = a.find(in_order[i], at);
        EXPECT_NE(found, std::string::npos) << in_order[i] << "\n" << a;
        at = found == std::string::npos ? at : found;
    }
    const std::size_t foot = a.find("NAME=\"QL_SFOOT1\"");
    const std::size_t end2 = a.find("NAME=\"QL_SEND2\"");
    EXPECT_NE(foot, std::string::npos);
    EXPECT_LT(foot, end2) << "the footnote ends its unit, the endnotes end the section";
    // B's footnote is numbered from 1 again and closes B.
    const std::size_t b_foot = a.find("NAME=\"QL_SFOOT1\"", foot + 1);
    EXPECT_NE(b_foot, std::string::npos) << a;
    EXPECT_LT(a.find("g1"), end2);
    EXPECT_GT(a.find("g1"), a.find("NAME=\"B\""));
    // The time of cur_time as HH:MM:SS.
    const std::size_t z = a.find(" z");
    ASSERT_NE(z, std::string::npos);
    bool time_found = false;
    for (std::size_t i = z; i + 8 <= a.size() && !time_found; ++i)
        time_found = std::isdigit(static_cast<unsigned char>(a[i])) && a[i + 2] == ':' &&
                     a[i + 5] == ':' && std::isdigit(static_cast<unsigned char>(a[i + 7]));
    EXPECT_TRUE(time_found) << a;
    // Nothing precedes the keyword: no substitution text.
    EXPECT_NE(testsupport::read_file(tmp.file("htm/m_idx.htm"))
                  .find("<A HREF=\"manual_0.htm#A\">class&nbsp;&nbsp;member </A>"),
              std::string::npos);
}

}  // namespace

namespace {

TEST(HtmlRun, BreakAndUnwritableFolderEndInTheLog) {
    testsupport::TempDir tmp;
    const std::string atc = tmp.write("m.atc", master({{"A", "o", 1}}));
    {
        // A break asked for once the files are read: the exception's text alone, flags
        // cleared, the status text of before.
        HtmSettings s(atc, tmp.file("htm"));
        webtest::LogCapture log;
        Baslen::SetStatus("idle", true);
        Baslen::SetStatusSink([](const gString& text) {
            if (text == "Transforming the documentation... ")
                Qapp::user_break = true;
        });
        Htm::make_manual(nullptr);
        Baslen::SetStatusSink(nullptr);
        EXPECT_EQ(std::string(Baslen::GetStatus()), "idle");
        EXPECT_EQ(log.got.find("m.atc - "), std::string::npos) << log.got;
        EXPECT_NE(log.got.find("\nUser aborted program.\n"), std::string::npos) << log.got;
        EXPECT_FALSE(Qapp::user_break);
        EXPECT_FALSE(Qapp::output_active);
        // The stopped run's link tables go with it, as a whole run's do.
        EXPECT_EQ(Htm::page_table().size(), 0);
    }
    {
        // The HTML folder lies below a plain file: every file is reported once, by its
        // stream, and the run ends.
        const std::string blocker = tmp.write("blocker", "x");
        HtmSettings s(atc, blocker + "/htm");
        webtest::LogCapture log;
        Htm::make_manual(nullptr);
        EXPECT_NE(log.got.find("ERROR 1924: Cannot create folder: " + blocker + "/htm\n"),
                  std::string::npos)
            << log.got;
        EXPECT_EQ(log.got.find("Cannot write to file: "), std::string::npos) << log.got;
        EXPECT_NE(log.got.find("m.atc - "), std::string::npos) << log.got;
    }
}

}  // namespace

TEST(HtmlRun, IndexGroupsKeywordsOfAnyCaseInSubentryThenArrivalOrder) {
    testsupport::TempDir tmp;
    std::string atc = master({{"A", "o", 1}, {"B", "o", 1}, {"C", "o", 1}, {"D", "o", 1}});
    const std::pair<const char*, const char*> entries[] = {
        {"A", "@xe<A><><gear><><><>"},
        {"B", "@xe<B><><Gear><><><>"},
        {"C", "@xe<C><><gear><a><><>"},
        {"D", "@xe<D><><apple><><><>"}};
    for (const auto& [id, xe] : entries) {
        const std::string line = "@bkmk<" + std::string(id) + ">\n";
        atc.replace(atc.find(line), line.size(), line + xe + "\n");
    }
    HtmSettings s(tmp.write("m.atc", atc), tmp.file("htm"));
    webtest::LogCapture log;
    Htm::make_manual(nullptr);
    const std::string idx = testsupport::read_file(tmp.file("htm/m_idx.htm"));
    // One keyword: its entry alone. Several: the first one's spelling heads them, sorted by
    // subentry, and those of one subentry in the order they came.
    const std::string apple = "<P><A HREF=\"manual_3.htm#D\">apple</A>";
    const std::string gear = "<P>gear<BR>&nbsp;&nbsp;&nbsp;<A HREF=\"manual_0.htm#A\">[A]</A>"
                             "<BR>&nbsp;&nbsp;&nbsp;<A HREF=\"manual_1.htm#B\">[B]</A>"
                             "<BR>&nbsp;&nbsp;&nbsp;<A HREF=\"manual_2.htm#C\">a &nbsp;&nbsp;[C]</A>";
    const std::size_t a = idx.find(apple), g = idx.find(gear);
    EXPECT_NE(a, std::string::npos) << idx << log.got;
    EXPECT_NE(g, std::string::npos) << idx;
    EXPECT_LT(a, g) << idx;
}

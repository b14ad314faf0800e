// Every file a run reads may end its lines with LF, CR LF or a lone CR, or mix LF and CR LF:
// the project, the script and the script it includes, sources of both languages, the
// transformation scripts, the RTF templates, the help project and a help map. Each gives the
// same manual. In a file of LF lines a lone CR is a blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qlrunner.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using wholerun::count;
using wholerun::error_lines;
using wholerun::QlRun;

const std::string source_dir = QL_SOURCE_DIR;

// The files of the project, with LF line ends, by their names in its folder.
std::map<std::string, std::string> project_files() {
    std::map<std::string, std::string> files;
    std::string qlp = testsupport::read_file(source_dir + "/examples/shapes/shapes.qlp");
    const std::string missing = wholerun::apply_qlp_edits(
        qlp, {{"hpj_default= true;", "hpj_default= false; hpj= \"ini/hlp.hpj\";"},
              {"qlt_default= true;", "qlt_default= false; qlt= \"ini/hlp.qlt\";"},
              {"style_default= true;", "style_default= false; style= \"ini/hlpstyle.rtf\";"},
              {"qlt_default= true;", "qlt_default= false; qlt= \"ini/htm.qlt\";"},
              {"qlt_default= true;", "qlt_default= false; qlt= \"ini/rtf.qlt\";"},
              {"style_default= true;", "style_default= false; style= \"ini/rtfstyle.rtf\";"},
              {"hm_create= false;", "hm_create= true;"},
              {"hm_files= [];", "hm_files= [\"ctx.hm\", ]; // help ids\n"},
              {"files= \"*.h;*.pas\";", "files= \"*.h;*.pas\"; /* both\n languages */"}});
    EXPECT_EQ(missing, "");
    files["p.qlp"] = qlp;
    for (const char* name : {"htm.qlt", "rtf.qlt", "rtfstyle.rtf", "hlp.qlt", "hlpstyle.rtf", "hlp.hpj"})
        files[std::string("ini/") + name] = testsupport::read_file(source_dir + "/app/defaults/ini/" + name);
    files["ctx.hm"] = "// help ids\n#define Intro 100\n/* a\n b */\nf 200\n\n#define  Shapes \\\n 300\n";
    files["manual.qlk"] =
        "! The manual\n"
        "@bdef_unittpl<U>\n@hdline{$qname}\n@description{Description}\n@declaration{Declaration}\n@edef\n"
        "@bdef_secttpl<S>\n@headprint{Head\nline}\n@unittpl<function><U>\n@edef\n"
        "@document <output=manual>\n"
        "#include \"inc.qlk\"\n"
        "@section<template=S>\n"
        "@hdline{Script\ntext}\n"
        "@filter<UNITTYPE == function>\n@outfilter\n";
    files["inc.qlk"] = "@outunit<Intro>\n@outunit<Shapes>\n";
    files["src/a.h"] =
        "/* @text Intro\n   Intro text,\n   two lines.\n\n   A second paragraph.\n*/\n"
        "#define X 1\n"
        "/* @function f\n   Counts @b{bold\n   words}.\n*/\n"
        "int f(int x);\n"
        "#if A\nint hidden;\n#endif\n"
        "/// @function g\n/// Goes.\nint g(int y,\n      int z);\n";
    files["src/u.pas"] =
        "unit u;\n(* @text Shapes\n   The unit's own text.\n*)\ninterface\n{$define X}\n"
        "type\n  TPoint2 = record\n    X, Y: Integer;\n"
        "    class operator Add(const A, B: TPoint2): TPoint2;\n  end;\n"
        "(* @function h\n   Halves.\n*)\nfunction h(x: Integer): Integer;\n"
        "implementation\n"
        "class operator TPoint2.Add(const A, B: TPoint2): TPoint2;\nbegin\n  Result.X := A.X;\nend;\n"
        "function h(x: Integer): Integer;\nbegin\n  Result := x div 2;\nend;\nend.\n";
    return files;
}

struct Manual {
    int status = -1;
    std::string log;
    std::map<std::string, std::string> files;  // the output folder's files but the logs
};

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A run of the project of these files; the run's folder is "DIR" in the log and the outputs.
Manual run_files(const std::map<std::string, std::string>& files) {
    testsupport::TempDir dir;
    for (const auto& [name, text] : files) {
        fs::create_directories(fs::path(dir.file("p/" + name)).parent_path());
        dir.write("p/" + name, text);
    }
    QlRun run(dir);
    Manual m;
    m.status = run.run({dir.file("p/p.qlp"), "htm", "rtf", "hlp"});
    m.log = replaced(run.log, dir.path(), "DIR");
    const std::string out = dir.file("p/out");
    if (!fs::exists(out))
        return m;
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file() && e.path().extension() != ".log")
            m.files[fs::relative(e.path(), out).string()] =
                replaced(testsupport::read_file(e.path().string()), dir.path(), "DIR");
    return m;
}

// A run of the project whose files take the line ends of the variant with this index.
Manual run_variant(std::size_t variant) {
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : project_files())
        files[name] = testsupport::line_end_variants(text)[variant].text;
    return run_files(files);
}

void expect_same(const Manual& m, const Manual& want) {
    EXPECT_EQ(m.status, want.status) << m.log;
    EXPECT_EQ(error_lines(m.log), error_lines(want.log)) << m.log;
    EXPECT_EQ(count(m.log, "WARNING"), count(want.log, "WARNING")) << m.log;
    std::vector<std::string> want_names, got_names;
    for (const auto& f : want.files)
        want_names.push_back(f.first);
    for (const auto& f : m.files)
        got_names.push_back(f.first);
    EXPECT_EQ(got_names, want_names);
    for (const auto& [name, text] : want.files) {
        if (m.files.count(name)) {
            EXPECT_TRUE(m.files.at(name) == text) << name;
        }
    }
}

// In a file of LF lines a lone CR is a blank, in every kind of file a run reads: the run gives
// what it gives with a blank in its place.
TEST(LineEnds, ALoneCarriageReturnIsABlankInEveryFile) {
    const struct {
        const char* file;
        const char* from;
        const char* to;  // each ~ a lone CR, or a blank
    } places[] = {
        {"p.qlp", "hm_create= true;", "hm_create=~true;"},
        {"manual.qlk", "@edef\n@document", "@edef~@document"},
        {"manual.qlk", "@filter<UNITTYPE == function>\n@outfilter", "@filter<UNITTYPE~==~function>~@outfilter"},
        {"inc.qlk", "@outunit<Intro>\n@outunit<Shapes>", "@outunit<Intro>~@outunit<Shapes>"},
        {"ctx.hm", "#define Intro 100\n", "#define~Intro~100~/*~a~*/\n"},
        {"ini/htm.qlt", "PRE = \"\" POST = \"\"", "PRE~=~\"\"~POST~=~\"\""},
        {"ini/rtf.qlt", "PRE = \"\\ansi", "PRE~=~\"\\ansi"},
        {"ini/rtfstyle.rtf", "\\fonttbl\n", "\\fonttbl~"},
        {"ini/hlp.hpj", "HCW=0\n", "HCW=0~\n"},
        {"src/a.h", "int f(int x);", "int~f(int~x);"},
        {"src/u.pas", "{$define X}\ntype", "{$define~X}~type"},
    };
    std::map<std::string, std::string> with_cr = project_files(), with_blank = with_cr;
    for (const auto& p : places) {
        SCOPED_TRACE(std::string(p.file) + ": " + p.from);
        std::string& cr = with_cr.at(p.file);
        const std::size_t at = cr.find(p.from);
        ASSERT_NE(at, std::string::npos);
        std::string to = p.to;
        std::replace(to.begin(), to.end(), '~', '\r');
        cr.replace(at, std::strlen(p.from), to);
        std::replace(to.begin(), to.end(), '\r', ' ');
        with_blank.at(p.file).replace(at, std::strlen(p.from), to);
    }
    const Manual blank = run_files(with_blank);
    EXPECT_EQ(count(blank.log, "ERROR 2513"), 1) << blank.log;
    EXPECT_EQ(blank.files.count("manual.atc"), 1u) << blank.log;
    EXPECT_EQ(error_lines(blank.log), "") << blank.log;
    EXPECT_EQ(count(blank.log, "WARNING"), 0) << blank.log;
    expect_same(run_files(with_cr), blank);
}

TEST(LineEnds, EveryFileReadsAlikeWithEachKindOfLineEnd) {
    const Manual lf = run_variant(0);
    // Linux has no help compiler: its ERROR 2513 is the only error.
    EXPECT_EQ(error_lines(lf.log), "") << lf.log;
    EXPECT_EQ(count(lf.log, "ERROR 2513"), 1) << lf.log;
    EXPECT_EQ(count(lf.log, "WARNING"), 0) << lf.log;
    EXPECT_EQ(lf.status, 1) << lf.log;
    for (const char* probe : {"Intro text, two lines.", "A second paragraph", "Counts", "Goes.", "Halves.",
                              "unit's own text", "Script text"})
        EXPECT_NE(lf.files.at("manual.atc").find(probe), std::string::npos) << probe;
    for (const char* file : {"htm/index.htm", "rtf/manual.rtf", "hlp/manual.rtf", "hlp/manual.hpj"})
        EXPECT_EQ(lf.files.count(file), 1u) << file;
    const auto names = testsupport::line_end_variants("");
    for (std::size_t v = 1; v < names.size(); ++v) {
        SCOPED_TRACE(names[v].name);
        expect_same(run_variant(v), lf);
    }
}

}  // namespace

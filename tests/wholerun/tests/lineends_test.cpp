// Every file a run reads may end its lines with LF, CR LF or a lone CR, or mix them: the
// project, the script and the script it includes, sources of both languages, the
// transformation scripts, the RTF templates, the help project and a help map. Each gives the
// same manual.
#include <gtest/gtest.h>

#include <algorithm>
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
              {"hm_files= [];", "hm_files= [\"ctx.hm\", ]; // help ids\n"},
              {"files= \"*.h;*.pas\";", "files= \"*.h;*.pas\"; /* both\n languages */"}});
    EXPECT_EQ(missing, "");
    files["p.qlp"] = qlp;
    for (const char* name : {"htm.qlt", "rtf.qlt", "rtfstyle.rtf", "hlp.qlt", "hlpstyle.rtf", "hlp.hpj"})
        files[std::string("ini/") + name] = testsupport::read_file(source_dir + "/app/defaults/ini/" + name);
    files["ctx.hm"] = "// help ids\n#define Intro 100\n/* a\n b */\nf 200\n\n#define  Shapes \\\n 300\n";
    files["manual.qlk"] =
        "! The manual\n"
        "@bdef_secttpl<S>\n@headprint{Head\nline}\n@edef\n"
        "@bdef_unittpl<U>\n@hdline{$qname}\n@description{Description}\n@declaration{Declaration}\n@edef\n"
        "@document <output=manual>\n"
        "#include \"inc.qlk\"\n"
        "@section<template=S>\n"
        "@unittpl<function><U>\n"
        "@hdline{Script\ntext} @dfn{a\n\nb}\n"
        "@filter<UNITTYPE == function,\n unit>\n@outfilter\n";
    files["inc.qlk"] = "! included\n@outunit<Intro>\n@outfilter\n";
    files["src/a.h"] =
        "/* @text Intro\n   Intro text,\n   two lines.\n\n   A second paragraph.\n*/\n"
        "#define X 1\n"
        "/* @function f\n   Counts @b{bold\n   words}.\n   @param x the count\n*/\n"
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

// A run of the project whose files take the line ends of the variant with this index.
Manual run_variant(std::size_t variant) {
    testsupport::TempDir dir;
    for (const auto& [name, text] : project_files()) {
        fs::create_directories(fs::path(dir.file("p/" + name)).parent_path());
        dir.write("p/" + name, testsupport::line_end_variants(text)[variant].text);
    }
    QlRun run(dir);
    Manual m;
    m.status = run.run({dir.file("p/p.qlp"), "htm", "rtf", "hlp"});
    m.log = run.log;
    const std::string out = dir.file("p/out");
    for (const auto& e : fs::recursive_directory_iterator(out))
        if (e.is_regular_file() && e.path().extension() != ".log")
            m.files[fs::relative(e.path(), out).string()] = testsupport::read_file(e.path().string());
    return m;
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
        const Manual m = run_variant(v);
        EXPECT_EQ(m.status, lf.status) << m.log;
        EXPECT_EQ(error_lines(m.log), error_lines(lf.log)) << m.log;
        EXPECT_EQ(count(m.log, "WARNING"), 0) << m.log;
        std::vector<std::string> lf_names, got_names;
        for (const auto& f : lf.files)
            lf_names.push_back(f.first);
        for (const auto& f : m.files)
            got_names.push_back(f.first);
        EXPECT_EQ(got_names, lf_names);
        for (const auto& [name, text] : lf.files) {
            if (m.files.count(name)) {
                EXPECT_TRUE(m.files.at(name) == text) << name;
            }
        }
    }
}

}  // namespace

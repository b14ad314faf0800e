// Throughput of the two source front ends as the analysis runs them: preprocessing into a
// temporary copy, then scanning and parsing the declarations, on generated sets of Pascal
// units and C++ files of the same size.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/cppkw.h"
#include "ana/paskw.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "pas_parse.h"
#include "ppre_scan.h"

namespace {

// The set has 4 MiB and a file at least 128 KiB: 4,194,304 / 131,072 = 32, and as each file
// overshoots by only a block or so, both languages come to 32 files.
constexpr std::size_t set_bytes = 4u << 20;
constexpr std::size_t file_bytes = 128u << 10;

// The declarations and their bodies grow in two strings side by side, as a Pascal unit puts the
// whole interface before the implementation. Only the unit name carries u; the declarations are
// numbered from 0 in each unit, so Draw0 occurs in all of them.
std::string pascal_unit(int u) {
    const std::string U = "Unit" + std::to_string(u);
    std::string intf, impl;
    for (int i = 0; intf.size() + impl.size() < file_bytes; ++i) {
        const std::string n = std::to_string(i);
        intf += "{ Shape number " + n + " with its (* nested *) notes. }\n"
                "const\n  Max" + n + " = " + n + " * 4;\n  Origin" + n +
                ": TPoint = (X: 0; Y: " + n + ");\n"
                "type\n  TIndex" + n + " = 0.." + n + ";\n"
                "  TKind" + n + " = (k" + n + "a, k" + n + "b, k" + n + "c);\n"
                "  TRec" + n + " = packed record\n    Left, Top: Integer;\n"
                "    case Tag: Byte of\n      0: (W, H: Word);\n      1: (Size: LongInt);\n"
                "  end;\n"
                "  TShape" + n + " = class(TBase)\n  private\n    FColor: TIndex" + n +
                ";\n    FItems: array [0..9] of Integer;\n"
                "    function GetItem(i: Integer): Integer;\n  protected\n"
                "    procedure Paint; virtual; abstract;\n  public\n"
                "    constructor Create(AOwner: TObject); override;\n"
                "    property Items[i: Integer]: Integer read GetItem;\n"
                "    property Color: TIndex" + n + " read FColor write FColor default 0;\n"
                "  end;\n"
                "var\n  Count" + n + ", Total" + n + ": Integer;\n"
                "// Draws the shape.\n"
                "procedure Draw" + n + "(const S: TShape" + n + "; var Done: Boolean);\n\n";
        impl += "function TShape" + n + ".GetItem(i: Integer): Integer;\nvar\n  k: Integer;\n"
                "begin\n  Result := 0;\n  for k := 0 to i do\n  begin\n"
                "    if FItems[k] > Result then Result := FItems[k]; { largest }\n"
                "  end;\n  case i of\n    0: Result := -1;\n  else\n    Inc(Result);\n"
                "  end;\nend;\n\n"
                "procedure Draw" + n + "(const S: TShape" + n + "; var Done: Boolean);\n"
                "begin\n  try\n    Done := S.Items[0] <> 0;\n  finally\n"
                "    Writeln('drawn ', " + n + ");\n  end;\nend;\n\n";
    }
    // Count0 in the initialization section is declared because the loop runs at least once: both
    // strings start empty.
    return "unit " + U + ";\n\ninterface\n\nuses Classes, SysUtils;\n\n" + intf +
           "implementation\n\nuses Math;\n\n" + impl + "initialization\n  Count0 := 0;\nend.\n";
}

// Each block is one namespace, closed by the last of the two braces at its end; the first of them
// closes the draw function. The number in the namespace name keeps the blocks of one file apart.
std::string cpp_file(int f) {
    std::string out = "// File " + std::to_string(f) + " of the generated set.\n#include <x.h>\n";
    for (int i = 0; out.size() < file_bytes; ++i) {
        const std::string n = std::to_string(i);
        out += "namespace ns" + n + " {\n"
               "/* Shape number " + n + " with its notes. */\n"
               "class Shape" + n + " : public Base, private Helper {\npublic:\n"
               "    Shape" + n + "(int color, const char* name);\n"
               "    virtual ~Shape" + n + "();\n"
               "    virtual void paint(Canvas& c) const = 0;\n"
               "    int item(int i) const { return items[i] + " + n + "; }\n"
               "protected:\n    int color;\n    int items[10];\n"
               "private:\n    static const int max = " + n + " * 4;\n};\n"
               "enum Kind" + n + " { k" + n + "a = 1, k" + n + "b, k" + n + "c };\n"
               "typedef struct { int w, h; } Size" + n + ";\n"
               "extern int count" + n + ", total" + n + ";\n"
               "// Draws the shape.\n"
               "int draw" + n + "(const Shape" + n + "& s, bool* done)\n{\n"
               "    int largest = 0;\n    for (int k = 0; k < 10; ++k) {\n"
               "        if (s.item(k) > largest) largest = s.item(k); /* largest */\n"
               "    }\n    switch (largest) {\n    case 0: return -1;\n"
               "    default: ++largest;\n    }\n    *done = largest != 0;\n"
               "    return largest;\n}\n}\n\n";
    }
    return out;
}

// A set of generated source files of set_bytes together in a temporary folder of its own,
// removed again at the end.
class SourceSet {
public:
    template <class Make>
    SourceSet(const char* ext, Make make) {
        // mkdtemp writes the chosen name over the X characters, so it needs the writable buffer.
        // When it fails, dir_ and files_ stay empty: ok() answers false and the destructor removes
        // nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "~qlbenchXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        for (int i = 0; bytes_ < set_bytes; ++i) {
            const std::string text = make(i);
            const std::string path = dir_ + "/f" + std::to_string(i) + ext;
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before anything reads it; binary mode keeps its size equal to text.size().
            std::ofstream(path, std::ios::binary) << text;
            files_.push_back(gSrcFile(path));
            // Only the path is fixed here; the preprocessor writes the copy later. Entry i of tmp_
            // belongs to entry i of files_, and run_front_end relies on that pairing.
            tmp_.push_back(gSrcFile(path + ".pre"));
            bytes_ += text.size();
        }
    }
    ~SourceSet() {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    // A copy would remove the same folder in its own destructor while the other object still uses
    // it.
    SourceSet(const SourceSet&) = delete;
    SourceSet& operator=(const SourceSet&) = delete;

    bool ok() const { return !files_.empty(); }
    std::size_t bytes() const { return bytes_; }
    const std::vector<gSrcFile>& files() const { return files_; }
    const std::vector<gSrcFile>& tmp() const { return tmp_; }

private:
    std::string dir_;
    std::vector<gSrcFile> files_;
    std::vector<gSrcFile> tmp_;
    std::size_t bytes_ = 0;
};

// Preprocesses and parses every file of the set per iteration, as one analysis run does.
template <class Pre, class Parser>
void run_front_end(benchmark::State& state, const SourceSet& set) {
    if (!set.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // One scanner and one parser serve all files and iterations, so their construction stays
    // outside the timing and both are reset for each file.
    Pre pre(1024);
    Parser parser(150);
    for (auto _ : state) {
        // Emptied tables give each iteration the same start; otherwise the elements of earlier
        // iterations would still be there and slip into the count.
        state.PauseTiming();
        g_code_elems.reset();
        g_comments.reset();
        state.ResumeTiming();
        for (std::size_t i = 0; i < set.files().size(); ++i) {
            pre.set_infile(set.files()[i]);
            pre.set_outfile(set.tmp()[i]);
            pre.reset();
            pre.lex();
            // The output is closed before the parser is given the same path, so that the parser
            // reads the whole copy.
            pre.close_outfile();
            parser.reset();
            parser.scanner()->reset();
            parser.set_infile(gSrcFile(set.tmp()[i].path(), set.files()[i].path()));
            if (parser.parse() != 0) {
                state.SkipWithError("a generated file did not parse");
                return;
            }
        }
    }
    // The rate counts the bytes of the generated sources once per iteration, not the size of the
    // copies.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(set.bytes()));
    // Read before the reset below, this is the element count of the last iteration alone.
    state.counters["elements"] = g_code_elems.object_count();
    g_code_elems.reset();
    g_comments.reset();
}

void BM_PascalFrontEnd(benchmark::State& state) {
    // The keyword table outlives the call, and the library may call this function more than once,
    // so only an empty table is filled.
    if (gPasKeywords.size() == 0)
        gPasKeywords.init();
    SourceSet set(".pas", pascal_unit);
    run_front_end<ppre_scan, pas_parse>(state, set);
}
BENCHMARK(BM_PascalFrontEnd)->Unit(benchmark::kMillisecond);

void BM_CppFrontEnd(benchmark::State& state) {
    if (gCppKeywords.size() == 0)
        gCppKeywords.init();
    SourceSet set(".cpp", cpp_file);
    run_front_end<cpre_scan, cpp_parse>(state, set);
}
BENCHMARK(BM_CppFrontEnd)->Unit(benchmark::kMillisecond);

}  // namespace

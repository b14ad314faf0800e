/*
 * Generates the synthetic C++ headers, Pascal units and ATX manuals that the benchmarks read, and
 * owns the temporary folder they are written to. Each maker loops over file numbers, builds a
 * file's whole text in memory from a file number f and an item number k, writes it and adds its
 * path and size to the returned Corpus. Names and filler text derive from f and k alone, without
 * clock or random device, so the same scale gives the same bytes in every run and timings stay
 * comparable. The folder passed in must already exist, and the paths in a Corpus stay valid only
 * as long as that folder does.
 */
#include "corpus.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qlbench {

namespace {

constexpr int files_per_scale = 200;

// The table's length is taken with sizeof where it is used, so words may be added or removed
// freely, but that changes the text and size of every corpus.
const char* const words[] = {"keeps",  "the",     "number", "of",     "entries", "in",
                             "order",  "returns", "a",      "value",  "when",    "given",
                             "index",  "buffer",  "grows",  "stream", "writes",  "reads",
                             "window", "handle",  "owner",  "list",   "every",   "item"};

// Deterministic filler text of about len bytes.
std::string prose(unsigned seed, std::size_t len) {
    // The result holds only lowercase letters, spaces and the final period, so it can stand inside
    // any comment style or ATX text without closing it or forming a keyword.
    std::string s;
    // Unsigned arithmetic wraps by definition, so large seeds are harmless and give the same
    // sequence each time.
    unsigned x = seed * 2654435761u + 12345u;
    while (s.size() < len) {
        x = x * 1103515245u + 12345u;
        // The upper half of x picks the word, because the low bits of such a generator repeat
        // after very few steps.
        s += words[(x >> 16) % (sizeof words / sizeof *words)];
        s += ' ';
    }
    // Each word brings a trailing space, which the period replaces. So len must be at least 1, or
    // there would be no last character. The text can run past len by up to 7 bytes: at len - 1 the
    // loop still adds a word of 7 letters and its space.
    s.back() = '.';
    return s;
}

std::string cpp_class(int f, int k) {
    const std::string name = "Widget" + std::to_string(f) + "_" + std::to_string(k);
    std::string s;
    // The seed f * 31 + k differs for every class as long as k stays below 31; f = 2, k = 5 gives
    // 67. Seeds built from k alone, further down, repeat the same text in every file.
    s += "/**\n * " + name + " " + prose(f * 31 + k, 150) + "\n * " + prose(k * 7 + f, 120) +
         "\n */\n";
    s += "class " + name + " : public Base" + std::to_string(f) + " {\n";
    s += "public:\n";
    s += "    /// Makes an empty " + name + "; " + prose(k, 60) + "\n";
    s += "    " + name + "();\n";
    s += "    /// Copies another one.\n    " + name + "(const " + name + "& other);\n";
    s += "    ~" + name + "() override;\n\n";
    s += "    /** The number of items below index; " + prose(k + 3, 80) +
         "\n     *  Returns zero when empty. */\n";
    s += "    int count(int index) const;\n";
    s += "    // Draws the widget with its label at x, y.\n";
    s += "    virtual void draw(const char* label, int x, int y);\n";
    s += "    /// " + prose(k + 5, 70) + "\n";
    s += "    static " + name + "* create(unsigned long flags, double scale = 1.0);\n";
    s += "    /// The modes of drawing.\n";
    s += "    enum Mode { mode_plain, mode_framed = 4, mode_shadow };\n";
    s += "    Mode mode() const { return mode_; }\n";
    s += "    void set_mode(Mode m) { mode_ = m; }\n";
    s += "    template <class T> T convert(const T& value) const { return value; }\n";
    s += "\nprotected:\n";
    s += "    /// " + prose(k + 9, 50) + "\n";
    s += "    virtual bool on_event(int code, void* data);\n";
    s += "\nprivate:\n";
    s += "    int value_ = 0;      // the current value\n";
    s += "    char name_[32];      // shown in the title\n";
    s += "    Mode mode_ = mode_plain;\n";
    // Comment marks inside a string literal check that a reader doesn't take them for a comment.
    s += "    const char* label_ = \"label /* not a comment */\";\n";
    s += "};\n\n";
    s += "/// " + prose(f + k, 90) + "\n";
    s += "inline int " + name + "_sum(int a, int b) {\n    return a + b;\n}\n\n";
    s += "/* " + prose(f * k + 1, 200) + " */\n";
    s += "extern int " + name + "_count;\n";
    s += "typedef " + name + "* " + name + "Ptr;\n\n";
    return s;
}

std::string cpp_header(int f) {
    std::string s = "// Header " + std::to_string(f) + ": " + prose(f, 100) + "\n";
    // The guard carries the file number because one translation unit includes all the headers;
    // with a shared guard, every header after the first would be skipped.
    s += "#ifndef HEADER_" + std::to_string(f) + "_H\n#define HEADER_" + std::to_string(f) +
         "_H\n\n";
    s += "/// The base of the widgets of this header.\n";
    // The base stands at global scope, so its name needs the number too. Its virtual destructor is
    // what lets the classes declare theirs with override.
    s += "struct Base" + std::to_string(f) + " {\n    virtual ~Base" + std::to_string(f) +
         "() {}\n};\n\n";
    s += "namespace space" + std::to_string(f) + " {\n\n";
    for (int k = 0; k < 11; ++k)
        s += cpp_class(f, k);
    s += "}  // namespace space" + std::to_string(f) + "\n\n#endif\n";
    return s;
}

std::string pascal_class(int f, int k) {
    const std::string name = "TWidget" + std::to_string(f) + "_" + std::to_string(k);
    std::string s;
    // The class text uses all three Pascal comment forms, braces, (* *) and //, so that each gets
    // parsed.
    s += "  { " + name + " " + prose(f * 31 + k, 150) + "\n    " + prose(k * 7 + f, 120) +
         " }\n";
    s += "  " + name + " = class(TObject)\n";
    s += "  private\n    FValue: Integer;  // the current value\n    FName: string;\n";
    s += "  protected\n    (* " + prose(k + 9, 50) + " *)\n";
    s += "    function OnEvent(Code: Integer; Data: Pointer): Boolean; virtual;\n";
    s += "  public\n";
    s += "    // Makes an empty one; " + prose(k, 60) + "\n";
    s += "    constructor Create(AOwner: TObject);\n";
    s += "    destructor Destroy; override;\n";
    s += "    { The number of items below Index; " + prose(k + 3, 80) + " }\n";
    s += "    function Count(Index: Integer): Integer;\n";
    s += "    // Draws it with its caption at X, Y.\n";
    s += "    procedure Draw(const Caption: string; X, Y: Integer); virtual;\n";
    s += "    property Value: Integer read FValue write FValue;\n";
    s += "  end;\n\n";
    return s;
}

// Implements the methods that pascal_class declares for the same f and k; a change to a signature
// there has to be repeated here.
std::string pascal_body(int f, int k) {
    const std::string name = "TWidget" + std::to_string(f) + "_" + std::to_string(k);
    std::string s;
    // The braces in the string literal must be read as text, like the comment marks in the C++
    // label.
    s += "constructor " + name + ".Create(AOwner: TObject);\nbegin\n  inherited Create;\n"
         "  FValue := 0;\n  FName := 'widget {not a comment}';\nend;\n\n";
    s += "destructor " + name + ".Destroy;\nbegin\n  inherited Destroy;\nend;\n\n";
    s += "function " + name + ".Count(Index: Integer): Integer;\nbegin\n"
         "  if Index > 0 then\n    Result := Index * 2\n  else\n    Result := 0;\nend;\n\n";
    s += "procedure " + name + ".Draw(const Caption: string; X, Y: Integer);\nbegin\n"
         "  { " + prose(k + f, 60) + " }\n  FValue := X + Y;\nend;\n\n";
    s += "function " + name + ".OnEvent(Code: Integer; Data: Pointer): Boolean;\nbegin\n"
         "  Result := Code <> 0;\nend;\n\n";
    return s;
}

std::string pascal_unit(int f) {
    std::string s = "{ Unit " + std::to_string(f) + ": " + prose(f, 100) + " }\n";
    // The conditional has the braces of a comment but is a directive, which gives the preprocessor
    // a branch to decide.
    s += "unit Unit" + std::to_string(f) + ";\n\ninterface\n\n{$IFDEF DEBUG}\nuses Debug;\n"
         "{$ENDIF}\n\ntype\n";
    for (int k = 0; k < 15; ++k)
        s += pascal_class(f, k);
    s += "implementation\n\n";
    // Must run to the same bound as the loop over the declarations, or methods would lack a body
    // or a class.
    for (int k = 0; k < 15; ++k)
        s += pascal_body(f, k);
    s += "end.\n";
    return s;
}

// The one place that forms a unit's key, so that bookmarks, index entries and cross references
// agree.
std::string unit_id(int f, int k) {
    return "ID_" + std::to_string(f) + "_" + std::to_string(k);
}

std::string atx_unit(int f, int k, int nfiles) {
    const std::string id = unit_id(f, k);
    const std::string name = "Widget" + std::to_string(f) + "_" + std::to_string(k);
    // References reach into other files, as class references of a real project do.
    const std::string other = unit_id((f * 7 + k + 1) % nfiles, (k * 3 + 1) % 40);
    std::string s;
    s += "@unit<1><main><class><pos><header" + std::to_string(f) + ".h><" +
         std::to_string(10 + k * 40) + "><" + id + ">\n";
    s += "@bkmk<" + id + ">\n";
    s += "@xe<" + id + "><><" + name + "><><><>\n";
    s += "@xe<" + id + "><><count><><" + name + "><>\n";
    s += "@hdltoc{" + name + "}\n";
    s += "@hdline{class " + name + "}\n";
    s += "@subentry<1> @subtitle{Description}\n";
    s += name + " " + prose(f * 40 + k, 140) + " See @cref<main><" + other + ">{the related one}.\n";
    s += prose(k + f, 140) + "\n\n";
    s += "@subentry<2> @subtitle{Members}\n";
    s += "count returns " + prose(k * 3 + f, 120) + "\n";
    s += "draw writes " + prose(k * 5 + f, 100) + "\n";
    s += "@end\n\n";
    return s;
}

}  // namespace

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The six X must end the pattern: mkdtemp
    // overwrites them in place with a unique suffix, so pattern then holds the real folder name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/~qlbenchXXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::size_t write_file(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file can be
    // read as soon as the function returns.
    std::ofstream(path, std::ios::binary) << text;
    return text.size();
}

Corpus make_cpp_headers(const std::string& dir, int scale) {
    Corpus c;
    for (int f = 0; f < files_per_scale * scale; ++f) {
        c.files.push_back(dir + "/header" + std::to_string(f) + ".h");
        c.bytes += write_file(c.files.back(), cpp_header(f));
    }
    return c;
}

Corpus make_pascal_units(const std::string& dir, int scale) {
    Corpus c;
    for (int f = 0; f < files_per_scale * scale; ++f) {
        c.files.push_back(dir + "/unit" + std::to_string(f) + ".pas");
        c.bytes += write_file(c.files.back(), pascal_unit(f));
    }
    return c;
}

Corpus make_atx(const std::string& dir, int scale) {
    const int nfiles = files_per_scale * scale;
    Corpus c;
    std::string master = "@verinfo<QL_10>\n@outfile<manual>\n@b_wintype\n"
                         "@wintype<main><Main Window>\n@e_wintype\n@b_atxfiles\n";
    for (int f = 0; f < nfiles; ++f)
        master += "@atxfile<sec" + std::to_string(f) + ".atx>\n";
    // Counts 40 units per section file plus the TOP unit of the master itself: 8001 at scale 1,
    // 40001 at scale 5.
    master += "@e_atxfiles\n@unitcount<" + std::to_string(nfiles * 40 + 1) + ">\n\n";
    master += "@b_section<>\n@b_secthead\n@headprint<left>{Head}\n@headprint<right>{}\n"
              "@footprint<left>{Foot}\n@footprint<right>{}\n@e_secthead\n";
    master += "@unit<1><main><topic><pos><main.h><1><TOP>\n@bkmk<TOP>\n@hdltoc{Overview}\n"
              "@hdline{Overview}\n@subentry<1> @subtitle{About}\n" +
              prose(1, 300) + "\n@end\n\n";
    // Includes the same names, in the same order, as the file list above; the loop that writes the
    // sections must produce exactly these.
    for (int f = 0; f < nfiles; ++f)
        master += "@incl_atx<sec" + std::to_string(f) + ".atx>\n\n";
    master += "@e_atc\n";
    // The master goes in before the sections because the benchmarks open files.front() and reach
    // the others through it.
    c.files.push_back(dir + "/manual.atc");
    c.bytes += write_file(c.files.back(), master);
    for (int f = 0; f < nfiles; ++f) {
        std::string s = "@verinfo<QL_10>\n@outfile<sec" + std::to_string(f) + ">\n\n";
        s += "@b_section<std>\n@b_secthead\n@headprint<left>{}\n@headprint<right>{}\n"
             "@footprint<left>{}\n@footprint<right>{}\n@e_secthead\n";
        for (int k = 0; k < 40; ++k)
            s += atx_unit(f, k, nfiles);
        s += "@e_atx\n";
        c.files.push_back(dir + "/sec" + std::to_string(f) + ".atx");
        c.bytes += write_file(c.files.back(), s);
    }
    return c;
}

}  // namespace qlbench

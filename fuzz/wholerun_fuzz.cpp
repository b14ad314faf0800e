// A whole run: a small project whose one header holds the input as the text of a documented
// function, and whose script holds what follows a line "%%" in the input between the document
// start and its unit filter. The analysis writes the master; each output (HTML, RTF and the
// WinHelp topics) must then read it to its end without an error that points into it: whatever
// the comments and the script hold, the analysis writes a master its outputs can read.
// The outputs must also hold their text soundly: every "&" of a page starts a whole reference
// and every attribute value is quoted whole; the groups of an RTF file are balanced. A
// function documented before the input's, with every character the master, RTF and HTML give
// a meaning, must be shown as written in each output when nothing can have changed it: no
// script part, and an analysis without an error or a warning.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ana/keywords.h"
#include "ana/setting.h"
#include "baslen/globalobj.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/ccout.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/csignal.h"
#include "fuzzsupport.h"
#include "project/anathread.h"
#include "project/projfile.h"
#include "project/runsetup.h"
#include "project/srcpat.h"
#include "rubrel/rubrel.h"
#include "webbel/webbel.h"
#include "utf8.h"

namespace {

using testsupport::put_utf8;

void drop_text(const char*) {}

// Every line of the log of one output run.
class OutputLog : public gLogSlot {
public:
    OutputLog() : gLogSlot("fuzz output") {
        min_level(Msg::plain);
        Msg::log.connect(*this);
    }
    ~OutputLog() override { Msg::log.disconnect(*this); }
    void output(const char* text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// An error that the output reports at a place of the master (file and line), a fatal error,
// or a run that never reached its summary line: the master was not read.
bool master_was_read(const std::string& log) {
    if (log.find(" error(s), ") == std::string::npos || log.find("FATAL") != std::string::npos)
        return false;
    for (std::size_t at = 0; (at = log.find(": ERROR ", at)) != std::string::npos; ++at) {
        const std::size_t start = log.rfind('\n', at) + 1;
        const std::string where = log.substr(start, at - start);
        if (where.find(".atc(") != std::string::npos || where.find(".atx(") != std::string::npos)
            return false;
    }
    return true;
}

std::string project() { return fuzz::workdir() + "/p"; }

// The known function's text, as its comment writes it and as a reader sees it.
const char* const known_comment =
    "KNOWNA & <b> \"q\" 'a' \\\\ { \\} \\@ # % ~ ^ | &para &amp \xC3\xA9 \xE2\x82\xAC KNOWNZ";
const char* const known_text =
    "KNOWNA & <b> \"q\" 'a' \\ { } @ # % ~ ^ | &para &amp \xC3\xA9 \xE2\x82\xAC KNOWNZ";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void fail(const char* what, const std::string& detail, const std::uint8_t* data,
          std::size_t size) {
    std::fprintf(stderr, "%s\n%s\n--- input:\n%s\n", what, detail.c_str(),
                 fuzz::text(data, size).c_str());
    std::abort();
}

// The first "&" of a page that starts no whole reference, or the first tag with an attribute
// value that a quotation mark ends early; empty when there is none.
std::string unsound_markup(const std::string& html) {
    for (std::size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
        std::size_t j = at + 1;
        if (j < html.size() && html[j] == '#')
            ++j;
        if (j < html.size() && html[j] == 'x' && html[j - 1] == '#')
            ++j;
        const std::size_t name = j;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j])))
            ++j;
        if (j == name || j >= html.size() || html[j] != ';')
            return html.substr(at, 60);
    }
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (html.compare(at, 4, "<!--") == 0) {
            at = html.find("-->", at);
            if (at == std::string::npos)
                break;
            continue;
        }
        const std::size_t end = html.find('>', at);
        if (end == std::string::npos)
            return html.substr(at, 60);
        const std::string tag = html.substr(at, end - at);
        for (std::size_t q = tag.find("=\""); q != std::string::npos; q = tag.find("=\"", q)) {
            const std::size_t close = tag.find('"', q + 2);
            if (close == std::string::npos ||
                (close + 1 < tag.size() && tag[close + 1] != ' ' && tag[close + 1] != '/'))
                return tag;
            q = close + 1;
        }
    }
    return std::string();
}

// A page's text without tags, with the references the writer uses decoded.
std::string html_text(const std::string& html) {
    std::string out;
    bool tag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<' || c == '>') {
            tag = c == '<';
            out += ' ';
        } else if (tag) {
        } else if (c == '&') {
            const std::size_t semi = html.find(';', i);
            const std::string ref = html.substr(i + 1, semi - i - 1);
            if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot")
                out += ref == "amp" ? '&' : ref == "lt" ? '<' : ref == "gt" ? '>' : '"';
            else if (ref.size() > 1 && ref[0] == '#')
                put_utf8(out, std::strtoul(ref.c_str() + 1, nullptr, 10));
            else
                out += "&" + ref + ";";
            i = semi;
        } else {
            out += c;
        }
    }
    return out;
}

// An RTF file's text with the escapes decoded ("\\", "\{", "\}", "\'hh" in code page 1252 for
// Latin-1, "\uN?"), control words gone; empty with ok false when its groups do not balance.
std::string rtf_text(const std::string& rtf, bool& ok) {
    std::string out;
    int depth = 0;
    ok = true;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            if (depth < 0)
                ok = false;
            out += ' ';
        } else if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf[i + 1];
            if (n == '\'' && i + 3 < rtf.size()) {
                put_utf8(out, std::strtoul(rtf.substr(i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else if (!std::isalpha(static_cast<unsigned char>(n))) {
                if (n == '\\' || n == '{' || n == '}')
                    out += n;
                ++i;
            } else {
                std::size_t end = i + 1;
                while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
                    ++end;
                const bool unicode = end == i + 2 && n == 'u';
                const std::size_t num = end;
                if (end < rtf.size() && rtf[end] == '-')
                    ++end;
                while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])))
                    ++end;
                if (unicode && end > num) {
                    long v = std::strtol(rtf.c_str() + num, nullptr, 10);
                    put_utf8(out, static_cast<unsigned long>(v < 0 ? v + 65536 : v));
                    if (end < rtf.size() && rtf[end] == '?')
                        ++end;
                } else {
                    out += ' ';
                    if (end < rtf.size() && rtf[end] == ' ')
                        ++end;
                }
                i = end - 1;
            }
        } else if (c != '\n' && c != '\r') {
            out += c;
        }
    }
    if (depth != 0)
        ok = false;
    return out;
}

// The known function's text between its two marker words, blanks squeezed.
std::string known_in(const std::string& text) {
    const std::size_t from = text.find("KNOWNA");
    const std::size_t to = text.find("KNOWNZ", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos)
        return std::string();
    std::string out;
    for (char c : text.substr(from, to + 6 - from)) {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!(blank && !out.empty() && out.back() == ' '))
            out += blank ? ' ' : c;
    }
    return out;
}

// The pages, the RTF manual and the help topics hold their text soundly; with known set, each
// shows the known function's text as written.
void check_outputs(bool known, const std::uint8_t* data, std::size_t size) {
    const std::string out = project() + "/out";
    std::string pages;
    for (const auto& e : std::filesystem::directory_iterator(out + "/htm")) {
        if (e.path().extension() != ".htm")
            continue;
        const std::string page = read_file(e.path().string());
        const std::string bad = unsound_markup(page);
        if (!bad.empty())
            fail("A page holds unsound markup:", e.path().filename().string() + ": " + bad, data,
                 size);
        pages += html_text(page);
    }
    if (known && known_in(pages) != known_text)
        fail("The pages show the known text otherwise:", known_in(pages), data, size);
    for (const char* file : {"/rtf/manual.rtf", "/hlp/manual.rtf"}) {
        bool ok = true;
        const std::string text = rtf_text(read_file(out + file), ok);
        if (!ok)
            fail("The groups of an RTF file do not balance:", file, data, size);
        if (known && known_in(text) != known_text)
            fail("An RTF file shows the known text otherwise:", file + (": " + known_in(text)),
                 data, size);
    }
}

// Counts the errors and warnings of the analysis.
class AnalysisLog : public gLogSlot {
public:
    AnalysisLog() : gLogSlot("fuzz analysis") {
        min_level(Msg::plain);
        Msg::log.connect(*this);
    }
    ~AnalysisLog() override { Msg::log.disconnect(*this); }
    void output(const char* text) override {
        const std::string t = text;
        clean_ = clean_ && t.find("ERROR") == std::string::npos &&
                 t.find("WARNING") == std::string::npos;
    }
    bool clean() const { return clean_; }

private:
    bool clean_ = true;
};

void run_output(const char* target, const std::uint8_t* data, std::size_t size) {
    cErr err;
    if (!prepare_output_run(target, err)) {
        std::fprintf(stderr, "The %s output did not start: %s\n", target, err.as_string().c_str());
        std::abort();
    }
    OutputLog log;
    if (std::string(target) == "htm")
        Htm::make_manual(nullptr);
    else
        RTF::make_manual(nullptr);
    Msg::log.close_logfile();
    if (!master_was_read(log.text())) {
        std::fprintf(stderr, "The %s output could not read the master of this input:\n%s\n%s\n",
                     target, fuzz::text(data, size).c_str(), log.text().c_str());
        std::abort();
    }
}

// The dictionary of every keyword of the comment and script languages, taken from their
// tables, with the characters the master gives a meaning; written into this process's
// folder and handed to the fuzzer, unless the command line names a dictionary of its own.
void add_keyword_dictionary(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-dict=", 6) == 0)
            return;
    std::set<std::string> words;
    for (const gString& w : command_words())
        words.insert(w);
    cMapObj units, subentries;
    build_default_srcpat_unit(units);
    build_default_srcpat_subentry(subentries);
    for (cMapObj* table : {&units, &subentries})
        for (cIterObj it = table->begin(); it.valid(); ++it)
            for (cIterObj k = (*(it.valref()) / "kwd")->begin(); k.valid(); ++k) {
                std::string word, seps;
                setting_value(*k.valref() / 0, word);
                setting_value(*k.valref() / 1, seps);
                words.insert(word + seps.substr(0, 1));
            }
    for (const char* more : {"$name", "$qname", "$cname", "$curclass", "$curfile", "\xB4",
                             "\xB4\xB4", "*/\nint g();\n/* ", "\n%%\n", "@", "\\", "{", "}",
                             "<", ">", ","})
        words.insert(more);
    const std::string path = fuzz::workdir() + "/keywords.dict";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        std::abort();
    for (const std::string& w : words) {
        // The dictionary's own escapes: a backslash before "\\" and a quote, others in hex.
        std::string quoted;
        for (const char c : w) {
            const auto u = static_cast<unsigned char>(c);
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            quoted += c == '\\' || c == '"' ? std::string("\\") + c
                      : u < 0x20 || u > 0x7E  ? std::string(hex)
                                              : std::string(1, c);
        }
        std::fprintf(f, "\"%s\"\n", quoted.c_str());
    }
    std::fclose(f);
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static std::string flag = "-dict=" + path;
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    add_keyword_dictionary(argc, argv);
    static cFunctionSlot1<const char*, void (*)(const char*)> sink(&drop_text,
                                                                  cOutSigStreambuf.sig_out);
    sig_idle();
    const std::string p = project();
    std::filesystem::create_directories(p + "/src");
    std::filesystem::copy_file(QL_SOURCE_DIR "/examples/shapes/shapes.qlp", p + "/p.qlp",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary files go to the folder of this process too.
    setenv("TMPDIR", fuzz::workdir().c_str(), 1);
    if (!load_project((p + "/p.qlp").c_str()))
        std::abort();
    sig_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    const std::size_t split = input.find("\n%%\n");
    const std::string comment = input.substr(0, split);
    const std::string script = split == std::string::npos ? std::string("@hdline{Head}")
                                                          : input.substr(split + 4);
    const std::string p = project();
    const std::string header = std::string("/* @function\n   ") + known_comment +
                               "\n*/\nint known(int y);\n/* @function\n   " + comment +
                               "\n*/\nint f(int x);\n";
    const std::string qlk = "@document <output=manual>\n" + script + "\n@outfilter\n";
    fuzz::write_input(reinterpret_cast<const std::uint8_t*>(header.data()), header.size(),
                      "p/src/a.h");
    fuzz::write_input(reinterpret_cast<const std::uint8_t*>(qlk.data()), qlk.size(),
                      "p/manual.qlk");

    Msg::log.reset();
    if (!load_project((p + "/p.qlp").c_str()))
        std::abort();
    cErr err;
    if (!prepare_analysis_start(err))
        return 0;
    Qapp::ana_active = true;
    bool clean = false;
    {
        AnalysisLog log;
        analysis_thread(nullptr);
        clean = log.clean();
    }
    if (Qapp::ana_success && std::filesystem::exists(p + "/out/manual.atc")) {
        run_output("htm", data, size);
        run_output("rtf", data, size);
        run_output("hlp", data, size);
        // An input that names the known function or its words could show them itself.
        const bool known = clean && split == std::string::npos &&
                           input.find("KNOWN") == std::string::npos &&
                           input.find("known") == std::string::npos;
        check_outputs(known, data, size);
    }
    Qapp::user_break = false;
    return 0;
}

// A whole run: a small project whose one header holds the input as the text of a documented
// function, and whose script holds what follows a line "%%" in the input between the document
// start and its unit filter. The analysis writes the master; each output (HTML and RTF) must
// then read it to its end without an error that points into it: whatever the comments and
// the script hold, the analysis writes a master its outputs can read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <set>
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

namespace {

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
    const std::string header = "/* @function\n   " + comment + "\n*/\nint f(int x);\n";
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
    analysis_thread(nullptr);
    if (Qapp::ana_success && std::filesystem::exists(p + "/out/manual.atc")) {
        run_output("htm", data, size);
        run_output("rtf", data, size);
    }
    Qapp::user_break = false;
    return 0;
}

// Shared by the fuzz targets: the readers mostly take a file name, so each input is written to
// a file in a folder of this process first; the message log is quiet and has no maximum.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/srcfile.h"

namespace fuzz {

// The folder of this process, removed at exit.
inline const std::string& workdir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qlfuzz.XXXXXX";
        if (!mkdtemp(templ.data()))
            std::abort();
        static struct Remover {
            std::string path;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{templ};
        return templ;
    }();
    return dir;
}

// Writes the input into the folder under name and answers its full path.
inline std::string write_input(const std::uint8_t* data, std::size_t size, const std::string& name) {
    const std::string path = workdir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Drops every message; the log counts them but never stops at a maximum.
class QuietLog : public gLogSlot {
public:
    QuietLog() : gLogSlot("fuzz") {
        Msg::log.reset();
        Msg::log.err_max(0);
        Msg::log.connect(*this);
    }
    ~QuietLog() override { Msg::log.disconnect(*this); }
    void output(const char*) override {}
};

// The front ends' two steps: the input, written as name, is preprocessed by Scanner into
// pre_name next to it, and a clean result is parsed by Parser. A fatal error of either ends
// the input quietly.
template <class Scanner, class Parser>
void preprocess_and_parse(const std::uint8_t* data, std::size_t size, const std::string& name,
                          const std::string& pre_name) {
    const std::string source = write_input(data, size, name);
    const std::string pre = workdir() + "/" + pre_name;
    try {
        // The buffers grow as the analysis lets them, so that long lines are fuzzed too.
        Scanner scan(1024);
        scan.grow_tokens(true);
        scan.reset();
        scan.set_infile(gSrcFile(source));
        scan.set_outfile(gSrcFile(pre));
        const int r = scan.lex();
        scan.close_outfile();
        if (r == 0) {
            Parser parser(150);
            parser.own_scanner().grow_tokens(true);
            parser.reset();
            parser.scanner()->reset();
            parser.set_infile(gSrcFile(pre, source));
            parser.parse();
        }
    } catch (const gExcFatalErr&) {
    }
}

}  // namespace fuzz

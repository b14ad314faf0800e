#include "cwin/menufile.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "core/cmodule.h"
#include "cwin/menuhandler.h"
#include "platform/fileops.h"
#include "platform/process.h"
#include "platform/textfile.h"

namespace {

constexpr std::size_t kLineMax = 1023;

// Whether the file lies directly in the program folder.
bool in_program_folder(const char* path) {
    const std::string prog = platform::program_dir();
    if (prog.empty())
        return false;
    const std::string file = platform::real_path(path);
    const std::string progdir = platform::real_path(prog);
    return !file.empty() && !progdir.empty() &&
           std::filesystem::path(file).parent_path() == std::filesystem::path(progdir);
}

}  // namespace

void CreateMenu(cHandlerList* list, const char* name, const char* params) {
    const std::string n = name ? name : "";
    const std::string p = params ? params : "";
    cNew<cMenuHandlerBase>* factory = cNew<cMenuHandlerBase>::find(n);
    if (!factory) {
        std::cerr << "Menühandler nicht gefunden: '" << n << "'" << std::endl;
        return;
    }
    cMenuHandlerBase* handler = factory->create();
    if (!handler->Create(p, list, nullptr)) {
        std::cerr << "Menühandler gefunden aber Fehler beim erzeugen: '" << n << "':'" << p << "'"
                  << std::endl;
        delete handler;
    }
}

void CreateMenu(cHandlerList* list, const std::string& line) {
    std::string rest = line;
    const std::string name = menutext::split(rest, '|');
    CreateMenu(list, name.c_str(), rest.c_str());
}

void CreateMenu(cHandlerList* list, const char* line) { CreateMenu(list, std::string(line ? line : "")); }

bool CreateMenuFromFile(cHandlerList* list, const char* path) {
    std::string whole;
    if (!path)
        return false;
    if (const int err = platform::read_regular_file(path, whole)) {
        if (err != ENOENT)
            std::cerr << path << ": " << platform::read_error_text(err) << std::endl;
        return false;
    }
    platform::lone_cr_line_ends(whole);
    std::istringstream in(whole);
    const bool modules_allowed = in_program_folder(path);
    bool ok = true;
    int lineno = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineno;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kLineMax) {
            std::cerr << path << ":" << lineno << ": line longer than " << kLineMax
                      << " characters, skipped" << std::endl;
            ok = false;
            continue;
        }
        std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos)
            continue;
        std::string text = line.substr(b);
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos) {
            std::string comment = text.substr(hash + 1);
            text.erase(hash);
            if (comment.compare(0, 4, "dll:") == 0) {
                std::size_t s = comment.find_first_not_of(' ', 4);
                std::string module =
                    s == std::string::npos ? "" : comment.substr(s, comment.find(' ', s) - s);
                if (module.empty()) {
                } else if (modules_allowed) {
                    cModule::load(module);
                } else {
                    std::cerr << path << ":" << lineno << ": module '" << module
                              << "' not loaded: menu files name modules only from the "
                                 "program folder"
                              << std::endl;
                }
            }
        }
        if (!text.empty())
            CreateMenu(list, text);
    }
    if (in.bad())
        return false;
    return ok;
}

/*
 * Splits file names into folder, base and extension, derives numbered names from them, and finds
 * files near the program. The splitting and numbering functions return new strings or fill the
 * caller's result and counter. The two lookup functions hand a prefix list to one search, which
 * keeps its hit in a string of the calling thread and returns a pointer into it. That pointer
 * holds until the next successful search on the same thread, so a caller that needs the name
 * longer has to copy it.
 */
#include "core/cfname.h"

#include <cstdio>
#include <iostream>
#include <sys/stat.h>

#include "platform/heldfolder.h"
#include "platform/process.h"

namespace {

struct Parts {
    std::string dir;   // with its trailing separator
    std::string base;
    std::string ext;   // with its dot
};

// "a/b.tar.gz" gives "a/", "b.tar" and ".gz". A null name gives three empty parts.
Parts split(const char* name) {
    Parts p;
    std::string s = name ? name : "";
    std::size_t slash = s.find_last_of("/\\");
    std::size_t b = slash == std::string::npos ? 0 : slash + 1;
    p.dir = s.substr(0, b);
    std::string file = s.substr(b);
    std::size_t dot = file.rfind('.');
    // A dot at the very front belongs to the base, so ".profile" has no extension.
    if (dot == std::string::npos || dot == 0) {
        p.base = file;
    } else {
        p.base = file.substr(0, dot);
        p.ext = file.substr(dot);
    }
    return p;
}

bool exists(const std::string& name) {
    struct stat st;
    return platform::stat_at(name, st) == 0;
}

std::string four_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

// The search result of the calling thread.
thread_local std::string search_result;

// Relative names are tried under the program folder with the prefixes in their given order, so an
// earlier prefix wins. A failed search leaves the previous hit, and pointers to it, untouched.
const char* search(const std::string& name, const char* const* prefixes, int count,
                   const char* given, bool report) {
    bool absolute = !name.empty() && name[0] == '/';
    if (absolute) {
        if (exists(name)) {
            search_result = name;
            return search_result.c_str();
        }
    } else {
        std::string dir = platform::program_dir();
        if (!dir.empty()) {
            if (dir.back() != '/')
                dir += '/';
            for (int i = 0; i < count; ++i) {
                std::string candidate = dir + prefixes[i] + name;
                if (exists(candidate)) {
                    search_result = candidate;
                    return search_result.c_str();
                }
            }
        }
        // The current folder only after the program's own folders.
        if (exists(name)) {
            search_result = name;
            return search_result.c_str();
        }
    }
    if (report)
        std::cerr << "could not open: " << (given ? given : "") << std::endl;
    return nullptr;
}

}  // namespace

// ext comes without its dot: "a/b.txt" with "cfg" gives "a/b.cfg".
std::string changeExt(const char* name, const char* ext) {
    Parts p = split(name);
    return p.dir + p.base + "." + (ext ? ext : "");
}

std::string extractFileName(const char* name, bool withExt) {
    Parts p = split(name);
    return withExt ? p.base + p.ext : p.base;
}

std::string extractDirName(const char* name) { return split(name).dir; }

std::string extractExtension(const char* name) { return split(name).ext; }

// Tries "x_1.log", "x_2.log" and so on for "x.log" and stops at the first name not in use, with
// 1000 as the last number tried.
std::string getNextVersion(const char* name) {
    Parts p = split(name);
    std::string candidate;
    for (int n = 1; n <= 1000; ++n) {
        candidate = p.dir + p.base + "_" + std::to_string(n) + p.ext;
        if (!exists(candidate))
            break;
    }
    return candidate;
}

// The caller keeps last and counter between calls; a name that differs from last restarts the
// count. With "run0003.dat" and marker ".dat" the first call returns the name itself and sets
// counter to 4. The next call finds 3 below 4, returns "run0004.dat" and sets counter to 5.
bool fNextReadName(const char* name, std::string last, std::string& result, int& counter,
                   const char* marker) {
    std::string n = name ? name : "";
    if (last != n)
        counter = 0;
    result = n;
    std::size_t at = result.find(marker ? marker : "");
    if (at == std::string::npos) {
        std::cerr << "other format required" << std::endl;
        return false;
    }
    // With fewer than four characters before the marker, or none that read as a number, the name
    // is returned unchanged and counter stays.
    if (at >= 4) {
        std::string digits = result.substr(at - 4, 4);
        int number = 0;
        if (std::sscanf(digits.c_str(), "%4d", &number) == 1) {
            if (number < counter) {
                result.replace(at - 4, 4, four_digits(counter));
                ++counter;
            } else {
                counter = number + 1;
            }
        }
    }
    return true;
}

bool fNextWritName(const char* name, std::string last, std::string& result, int& counter,
                   const char* marker) {
    std::string n = name ? name : "";
    if (last != n)
        counter = 0;
    // The last dot of the base name: a dot in a folder name ("~/.config/x") is no extension.
    std::size_t slash = n.find_last_of("/\\");
    std::size_t dot = n.rfind('.');
    std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? n
                                                                               : n.substr(0, dot);
    // The counter moves on before the test, so the next call starts behind the name handed out
    // here. "run.dat" with marker ".dat" and counter 0 gives "run0000.dat" if that is free.
    for (;;) {
        result = stem + four_digits(counter) + (marker ? marker : "");
        ++counter;
        if (!exists(result))
            return true;
        if (counter > 1000)
            return false;
    }
}

const char* pGetRuntimeFileName(const char* name, const char* subdir, bool report) {
    static const char* const prefixes[] = {"", "../", "runtime/", "../runtime/"};
    std::string n = name ? name : "";
    if (subdir && *subdir)
        n = std::string(subdir) + "/" + n;
    return search(n, prefixes, 4, name, report);
}

const char* pGetCfgFileName(const char* name, bool report) {
    static const char* const prefixes[] = {"", "../"};
    return search(name ? name : "", prefixes, 2, name, report);
}

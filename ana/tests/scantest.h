// What a scanner makes of a source text, token by token, for the scanner tests.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ana/names.h"
#include "baslen/srcfile.h"

namespace scantest {

struct Tok {
    int token;
    std::string value;  // "-" when the token carries none
    bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << t.token << " '" << t.value << "'";
}

// The file path holding text, ready for a scanner.
inline gSrcFile source(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    return gSrcFile(path);
}

// The tokens (at most 100) of text at path in the given mode; value is where the scanner
// leaves a token's text, which is taken and freed.
template <class Scanner>
std::vector<Tok> scan(const std::string& path, const std::string& text, int mode,
                      gPString*& value) {
    Scanner s(1024);
    s.reset();
    s.mode(mode);
    s.set_infile(source(path, text));
    std::vector<Tok> out;
    for (int i = 0; i < 100; ++i) {
        int t = s.lex();
        if (t == 0)
            break;
        gPString* v = value;
        out.push_back({t, v ? std::string(*v) : std::string("-")});
        delete v;
        value = nullptr;
    }
    return out;
}

}  // namespace scantest

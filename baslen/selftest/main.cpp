// Runs the utility library's self-test routines from a menu until "0" or the end of the
// input.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "baslen/selftest.h"

namespace {

// The base library holds back what the standard output stream gets until the program's
// first idle time, which a console program never has; this writes through to a C stream.
class CStreamBuf : public std::streambuf {
public:
    explicit CStreamBuf(FILE* out) : out_(out) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return std::fputc(c, out_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), out_));
    }
    int sync() override { return std::fflush(out_) == 0 ? 0 : -1; }

private:
    FILE* out_;
};

struct Routine {
    const char* name;
    void (*run)(std::istream&, std::ostream&, bool);
};

const Routine routines[] = {
    {"gstring_tst", gstring_tst},     {"gpathstring_tst", gpathstring_tst},
    {"split_tst", split_tst},         {"match_tst", match_tst},
    {"gfilelist_tst", gfilelist_tst}, {"ifiln_tst", ifiln_tst},
    {"strlist_tst", strlist_tst},
};

}  // namespace

int main() {
    CStreamBuf buf(stdout);
    std::ostream out(&buf);
    const bool echo = !::isatty(STDIN_FILENO);
    constexpr int count = sizeof routines / sizeof routines[0];
    out << "Baslen self-tests\n";
    for (int i = 0; i < count; ++i)
        out << "  " << i + 1 << " " << routines[i].name << '\n';
    out << "  0 quit\n";
    for (;;) {
        out << "\nchoice: " << std::flush;
        std::string answer;
        if (!(std::cin >> answer)) {
            out << '\n';
            return 0;
        }
        if (echo)
            out << answer << '\n';
        int choice = -1;
        try {
            choice = std::stoi(answer);
        } catch (const std::exception&) {
        }
        if (choice == 0)
            return 0;
        if (choice < 1 || choice > count) {
            out << "Unknown choice: " << answer << '\n';
            continue;
        }
        out << "--- " << routines[choice - 1].name << '\n';
        routines[choice - 1].run(std::cin, out, echo);
    }
}

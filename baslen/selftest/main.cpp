// Runs the utility library's self-test routines from a menu until "0" or the end of the
// input.
#include <unistd.h>

#include <iostream>
#include <limits>
#include <string>

#include "baslen/selftest.h"

namespace {

struct Routine {
    const char* name;
    void (*run)();
};

const Routine routines[] = {
    {"gstring_tst", gstring_tst},     {"gpathstring_tst", gpathstring_tst},
    {"split_tst", split_tst},         {"match_tst", match_tst},
    {"gfilelist_tst", gfilelist_tst}, {"ifiln_tst", ifiln_tst},
    {"strlist_tst", strlist_tst},
};

}  // namespace

int main() {
    const bool echo = !::isatty(STDIN_FILENO);
    selftest_echo_input(echo);
    constexpr int count = sizeof routines / sizeof routines[0];
    std::cout << "Baslen self-tests\n";
    for (int i = 0; i < count; ++i)
        std::cout << "  " << i + 1 << " " << routines[i].name << '\n';
    std::cout << "  0 quit\n";
    for (;;) {
        std::cout << "\nchoice: " << std::flush;
        std::string answer;
        if (!(std::cin >> answer)) {
            std::cout << '\n';
            return 0;
        }
        if (echo)
            std::cout << answer << '\n';
        int choice = -1;
        try {
            choice = std::stoi(answer);
        } catch (const std::exception&) {
        }
        if (choice == 0)
            return 0;
        if (choice < 1 || choice > count) {
            std::cout << "Unknown choice: " << answer << '\n';
            continue;
        }
        std::cout << "--- " << routines[choice - 1].name << '\n';
        routines[choice - 1].run();
    }
}

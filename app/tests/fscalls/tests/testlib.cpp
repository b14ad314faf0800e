// exempt: linked by the test program only
#include <fstream>
#include <string>

bool make_fixture(const std::string& path) {
    std::ofstream out(path);
    return static_cast<bool>(out << "x");
}

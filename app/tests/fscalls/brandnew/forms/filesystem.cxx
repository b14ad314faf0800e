#include <filesystem>

bool form_filesystem(const std::filesystem::path& p) {
    namespace fs = std::filesystem;
    int n = 0;
    for (const auto& e : fs::directory_iterator(p))  // want: std::filesystem::__cxx11::directory_iterator::directory_iterator
        n += e.path().empty() ? 0 : 1;  // want: std::filesystem::__cxx11::directory_iterator::operator*
    return fs::remove(p) && n > 0;  // want: std::filesystem::remove
}


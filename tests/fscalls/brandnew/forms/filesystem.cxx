#include <filesystem>

bool form_filesystem(const std::filesystem::path& p) {
    namespace fs = std::filesystem;
    int n = 0;
    for (const auto& e : fs::directory_iterator(p))  // want: std::filesystem::directory_iterator
        n += e.path().empty() ? 0 : 1;  // want: std::filesystem::directory_entry
    return fs::remove(p) && n > 0;  // want: std::filesystem::remove
}
// The loop's begin and end of the iterator:
// want: std::filesystem::begin
// want: std::filesystem::end

#include <filesystem>
#include <fstream>
#include <string>

bool form_streams(const std::string& name, const std::filesystem::path& p) {
    std::ofstream later;
    later.open(name);  // want: std::basic_ofstream<char, std::char_traits<char> >::open or std::basic_filebuf<char, std::char_traits<char> >::open
    std::fstream both(p, std::ios::in);  // want: std::basic_fstream<char, std::char_traits<char> >::basic_fstream or std::basic_filebuf<char, std::char_traits<char> >::open
    return later.is_open() && both.is_open();
}

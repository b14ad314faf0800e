#include <fstream>
#include <string>

bool form_ifstream(const std::string& name) {
    std::ifstream in(name);  // want: std::basic_ifstream<char, std::char_traits<char> >::basic_ifstream or std::basic_filebuf<char, std::char_traits<char> >::open
    return in.good();
}

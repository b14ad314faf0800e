#include <fstream>

bool form_filebuf(const char* name) {
    std::filebuf buf;
    return buf.open(name, std::ios::in) != nullptr;  // want: std::basic_filebuf<char, std::char_traits<char> >::open
}

#include <fstream>

using std::ofstream;
bool form_using(const char* name) {
    ofstream out(name);  // want: std::basic_ofstream<char, std::char_traits<char> >::basic_ofstream or std::basic_filebuf<char, std::char_traits<char> >::open
    return static_cast<bool>(out);
}

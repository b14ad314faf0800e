#include <locale>
#include <string>

// A locale's name with a slash in it is the folder the C library reads the locale from.
bool form_locale_name(const std::string& folder) {
    std::locale named(folder.c_str());  // want: std::locale::locale
    std::locale from_string(folder);
    return named == from_string;
}

#include "dialogs/about.h"

const char* program_version_text() { return "V2.20 Standard"; }

std::string about_title() { return std::string("Quillory ") + program_version_text(); }

const std::vector<gAboutLink>& about_links() {
    static const std::vector<gAboutLink> links = {
        {1171, "Quillory", "https://quillory.example.org/"},
        {1168, "www.qt.io", "https://www.qt.io/"},
        {1167, "quillory.example.org", "https://quillory.example.org/about/"},
    };
    return links;
}

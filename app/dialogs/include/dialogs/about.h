// The About box without its window: the title with the program's version and its links.
#pragma once

#include <string>
#include <vector>

// The program's version as the About box shows it.
const char* program_version_text();
// "Quillory <version>".
std::string about_title();

struct gAboutLink {
    int id;
    const char* text;
    std::string address;
};
// The first page of the user's guide beside the program, as a file address.
std::string users_guide_address();
// The product, platform layer and maker links, in the order of their controls. The guide's
// address follows the program folder, so the list is made at each call.
std::vector<gAboutLink> about_links();

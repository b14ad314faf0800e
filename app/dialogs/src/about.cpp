#include "dialogs/about.h"

#include "project/shell.h"
#include "shell/qapp.h"

const char* program_version_text() { return kProgramVersion; }

std::string about_title() { return std::string("Quillory ") + program_version_text(); }

// The program has no web site of its own: its links lead to the user's guide installed
// beside it.
std::string users_guide_address() {
    gPathstring page = program_folder();
    page.append("doc");
    page.append("htm");
    page.append("index.htm");
    return "file://" + std::string(page);
}

std::vector<gAboutLink> about_links() {
    const std::string guide = users_guide_address();
    return {
        {1171, "Quillory", guide},
        {1168, "www.qt.io", "https://www.qt.io/"},
        {1167, "User's guide", guide},
    };
}

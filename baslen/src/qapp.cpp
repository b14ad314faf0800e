#include "baslen/qapp.h"

#include "baslen/pathstring.h"

namespace Qapp {

gProgress progress(100);
std::atomic<bool> user_break(false);
std::atomic<bool> ana_active(false);
std::atomic<bool> ana_success(false);
std::atomic<bool> output_active(false);

std::string project_dir() {
    return std::string();
}

std::string& make_absolute_qlp(std::string& path) {
    gPathstring p(path);
    p.make_absolute(project_dir());
    path = p;
    return path;
}

}  // namespace Qapp

std::string projecttitle() {
    return "Documentation produced by Quillory";
}

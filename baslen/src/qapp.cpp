#include "baslen/qapp.h"

#include "baslen/pathstring.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "platform/textfile.h"

namespace Qapp {

// Both trees live as long as the process: the exit leaves them to the system rather than
// take the whole settings tree apart node by node.
cMapObj& options = *new cMapObj;
cMapObj& options_ini = *new cMapObj;
gProgress progress(100);
std::atomic<bool> user_break(false);
std::atomic<bool> ana_active(false);
std::atomic<bool> ana_success(false);
std::atomic<bool> output_active(false);
std::atomic<bool> output_broken(false);

bool run_broken() { return user_break && (ana_active || output_active); }

void end_output_break() {
    if (user_break.exchange(false))
        output_broken = true;
}

namespace {
// A whole-file read of the platform layer gives up at a break as the scanners do.
[[maybe_unused]] const bool read_stop_set = (platform::set_read_stop(&run_broken), true);
}  // namespace

std::string project_dir() {
    cRef<cObj> value = options_ini / "qlp_dir";
    if (cat::is_void(value))
        return std::string();
    if (const std::string* text = cat::value_of<std::string>(value))
        return *text;
    std::string text;
    cRef<cObj> target(new cObjDR<std::string>(text));
    return target->convert(*value) ? text : std::string();
}

std::string& make_absolute_qlp(std::string& path) {
    gPathstring p(path);
    p.make_absolute(project_dir());
    path = p;
    return path;
}

}  // namespace Qapp

std::string projecttitle() {
    cRef<cObj> value = Qapp::options / "atc_title";
    if (const std::string* title = cat::value_of<std::string>(value))
        return *title;
    return "Documentation produced by Quillory";
}

#include <QApplication>
#include <QCursor>

#include "baslen/filesys.h"
#include "cwin/menuhandler.h"
#include "cwin/modal.h"
#include "dialogs/dlgenable.h"
#include "dialogs/script.h"
#include "dialogs/script_dlg.h"

bool choose_script(const std::string& folder, std::string& script, bool new_name) {
    const ScriptStart start = script_chooser_start(folder, script);
    cwin::cFileRequest request;
    request.open = true;
    request.mustexist = !new_name;
    request.title = "Choose Quillory Script";
    request.defext = "qlk";
    request.filter = "Quillory Script (*.qlk)|*.qlk|All Files (*.*)|*.*||";
    request.initialdir = start.folder;
    request.initialfile = start.file;
    std::string chosen;
    if (!cwin::choose_file(request, chosen))
        return false;
    if (qApp)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = static_cast<bool>(open_script(chosen.c_str()));
    if (qApp)
        QApplication::restoreOverrideCursor();
    if (!opened)
        return false;
    script = chosen;
    return true;
}

namespace {

class gOpenQLK : public cMenuHandlerBase {
public:
    int OnCommand() override {
        std::string script = project_script();
        if (!choose_script(script_base_folder(), script, true))
            return 1;
        // A new name becomes a copy of the starter script, or nothing.
        if (!gFileSystem::file_exists(gPathstring(script)) &&
            (!ask_create_script(script) || !create_script_from_starter(script)))
            return 1;
        apply_script(script);
        return 1;
    }
    int OnUpdateCommand() override { return gOpenQLK_enabled(); }
};

cStdNew<cMenuHandlerBase, gOpenQLK> new_gOpenQLK("gOpenQLK");

}  // namespace

#include "dialogs/progopts.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "dialogs/cfgpage.h"

const char* const kDefaultEditorArgs = "$file";
const char* const kGvimAddress = "https://www.vim.org/download.php";

namespace {

// The setting read as an integer: an integer object as it is, another value converted.
void read_int(const char* key, int& member) {
    member = cfg::get_int(Qapp::options_ini / key, member);
}

void read_text(const char* key, std::string& member) {
    cRef<cObj> stored = Qapp::options_ini / key;
    if (!cat::is_void(stored))
        member = cfg::get_text(stored, member);
}

}  // namespace

gDiaExtraOpt::gDiaExtraOpt() {
    read_int("htmhelp", htmhelp);
    read_int("qlp_last", reload_last);
    read_int("warn_outdir", warn_outdir);
    read_text("srclink_editor_cmd", editor_cmd);
    read_text("srclink_editor_args", editor_args);
}

void gDiaExtraOpt::ok() {
    if (editor_cmd.empty())
        editor_cmd = kDefaultEditorCmd;
    if (editor_args.empty())
        editor_args = kDefaultEditorArgs;
    cfg::put_int(Qapp::options_ini, "htmhelp", htmhelp, cfg::Missing::skip);
    cfg::put_int(Qapp::options_ini, "qlp_last", reload_last, cfg::Missing::skip);
    cfg::put_int(Qapp::options_ini, "warn_outdir", warn_outdir, cfg::Missing::skip);
    Qapp::options_ini["srclink_editor_cmd"] = cat::make_valobj(editor_cmd);
    Qapp::options_ini["srclink_editor_args"] = cat::make_valobj(editor_args);
}

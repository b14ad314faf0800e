#include "dialogs/progopts.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "dialogs/cfgpage.h"

const char* const kDefaultEditorCmd = "xdg-open";
const char* const kDefaultEditorArgs = "$file";
const char* const kGvimAddress = "https://www.vim.org/download.php";
const char* const kTextpadAddress = "https://www.textpad.com/";

namespace {

void default_flag(const char* key) {
    cRef<cObj> stored = Qapp::options_ini / key;
    if (!cat::value_of<bool>(stored))
        Qapp::options_ini[key] = cRef<cObj>(new cObjD<bool>(true));
}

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

std::string ensure_string_setting(cAttr setting, const std::string* default_text) {
    cRef<cObj> stored = setting.getattr();
    if (const std::string* s = cat::value_of<std::string>(stored))
        return *s;
    setting = cat::make_valobj(default_text ? *default_text : std::string());
    return default_text ? *default_text : std::string();
}

void default_program_options() {
    default_flag("qlp_last");
    default_flag("warn_outdir");
    if (!cat::value_of<std::string>(Qapp::options_ini / "srclink_editor_cmd"))
        Qapp::options_ini["srclink_editor_cmd"] = cat::make_valobj(kDefaultEditorCmd);
    const std::string args = kDefaultEditorArgs;
    ensure_string_setting(Qapp::options_ini["srclink_editor_args"], &args);
}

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

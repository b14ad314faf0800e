#include "ana/atcmaster.h"

#include <string>

#include "ana/atxwrite.h"
#include "ana/docmanager.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/qapp.h"

gPathstring make_atc_path(const gString& name) {
    gPathstring path(name);
    path.normalize();
    if (path.empty()) {
        std::string script;
        setting_value(Qapp::options / "qlk_file", script);
        path = gPathstring(gPathstring(script).base_name());
    }
    // Without any name the extension would land on the folder itself.
    if (path.empty())
        return path;
    std::string dir;
    setting_value(Qapp::options / "out_dir", dir);
    Qapp::make_absolute_qlp(dir);
    path.make_absolute(dir);
    path.set_extension("atc");
    path.normalize();
    return path;
}

void write_atx_master(std::ostream& out, const gPathstring& master,
                      const std::set<gString>& sections) {
    atx_verinfo(out);
    atx_outfile(out, master.base_name(), true);
    out << "@b_wintype\n@wintype<main><Main Window>\n@wintype<subwin><Subwindow>\n"
           "@wintype<popup><Popup>\n@e_wintype\n@b_atxfiles\n";
    for (const gString& name : sections)
        out << "@atxfile<" << static_cast<const std::string&>(atx_escape(name)) << ".atx>\n";
    out << "@e_atxfiles\n@unitcount<" << g_doc_manager.unit_count << ">\n";
}

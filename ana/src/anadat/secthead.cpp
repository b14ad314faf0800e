#include "ana/secthead.h"

#include <cerrno>
#include <fstream>
#include <set>
#include <string>

#include "ana/atxwrite.h"
#include "ana/docmanager.h"
#include "ana/docunit.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/pathstring.h"
#include "baslen/qapp.h"
#include "platform/filewriter.h"

namespace {

std::set<std::string>& written_files() {
    static std::set<std::string> files;
    return files;
}

gPathstring& files_folder() {
    static gPathstring folder;
    return folder;
}

gString joined(const cRef<cObj>& value) {
    gStrList lines;
    if (!setting_value(value, lines))
        return gString();
    // Every page repeats its print lines: they can be no bookmark and no index entry.
    gDocUnit::drop_marker_lines(lines);
    gString text;
    for (const cRef<gString>& l : lines)
        text += *l;
    return text;
}

}  // namespace

void gSectHeader::write_atx(std::ostream& out) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    if (name.empty()) {
        write_head(out);
        for (const cRef<gDocNode>& child : children)
            child->write_atx(out);
        return;
    }
    if (!stays_inside_folder(name)) {
        Msg::log(Msg::error, Baslen::msg_cannot_write,
                 Baslen::with_reason(name, Baslen::txt_leads_outside));
        g_doc_manager.units_lost(*this);
        return;
    }
    std::string dir = files_folder().native();
    if (dir.empty()) {
        setting_value(Qapp::options / "out_dir", dir);
        Qapp::make_absolute_qlp(dir);
    }
    gPathstring path(dir);
    path.append(name);
    path.set_extension("atx");
    if (!written_files().insert(path.native()).second) {
        Msg::log(Msg::error, Baslen::msg_cannot_write, path);
        Msg::log(Msg::error_detail, gMessage("Another section of this output writes the file."));
        g_doc_manager.units_lost(*this);
        return;
    }
    Msg::log() << "  " << static_cast<const std::string&>(path) << std::endl;

    std::ofstream file;
    platform::FileWriter writer;
    if (!writer.open(file, path.native(), std::ios::out, platform::Links::replace)) {
        Msg::log(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(path, errno));
        g_doc_manager.units_lost(*this);
        return;
    }
    atx_verinfo(file);
    atx_outfile(file, name, true);
    write_head(file);
    for (const cRef<gDocNode>& child : children)
        child->write_atx(file);
    file << "@e_atx\n";
    if (!writer.commit(file)) {
        Msg::log(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(path, errno));
        g_doc_manager.units_lost(*this);
        return;
    }
    out << "\n@incl_atx<" << static_cast<const std::string&>(atx_escape(path.file_name()))
        << ">\n";
}

void gSectHeader::begin_output() { written_files().clear(); }

void gSectHeader::place_files(const gPathstring& folder) { files_folder() = folder; }

void gSectHeader::write_head(std::ostream& out) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    cRef<cObj> tpl = setting_member(setting_member(cRef<cObj>(gQLAttributes), "secttpl"),
                                    template_name);
    std::string style;
    setting_value(setting_member(tpl, "style"), style);
    out << "\n@b_section<" << static_cast<const std::string&>(atx_escape(gString(style)))
        << ">\n@b_secthead\n";
    atx_block(out, "headprint", {"left"}, joined(setting_member(tpl, "headleft")));
    atx_block(out, "headprint", {"right"}, joined(setting_member(tpl, "headright")));
    atx_block(out, "footprint", {"left"}, joined(setting_member(tpl, "footleft")));
    atx_block(out, "footprint", {"right"}, joined(setting_member(tpl, "footright")));
    out << "@e_secthead\n";
}

/*
 * Gives every bookmark that needs one a numeric help id. read_hm_files runs the steps in their
 * order: it collects the configured help maps, parses them into help_ids and the set of used
 * numbers, then goes through the bookmarks, which must be filled in by then. A bookmark without an
 * id gets a free number if hm_create is set, and is logged as an error otherwise.
 * resolve_hid_aliases stands apart and shortens chains of aliases to their final name.
 */
#include "outbase/helpmap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "hm_parse.h"
#include "outbase/outmsg.h"
#include "outbase/outstream.h"
#include "platform/heldfolder.h"
#include "platform/textfile.h"

namespace {

// A setting of the sub-map "hlp"; null when absent.
cRef<cObj> hlp_setting(const char* key) {
    cRef<cObj> hlp = Qapp::options / "hlp";
    if (cat::is_void(hlp))
        return cRef<cObj>();
    cRef<cObj> value = *hlp / key;
    if (cat::is_void(value))
        return cRef<cObj>();
    return value;
}

using cat::convert_value;

// The file and the system's reason of a read that failed midway (a file of /proc), as the
// scanner's own message gives them; the file alone for any other fault.
gString read_failure(const gExcFatalErr& e, const gPathstring& path) {
    const std::string lead = Baslen::txt_fatal_error + Baslen::txt_cannot_read;
    const std::string& text = e.msg();
    // Only a message that goes on with this very path is cut, so what is left starts with the file
    // name, followed by the reason.
    if (text.starts_with(lead) && text.compare(lead.size(), path.size(), path) == 0)
        return gString(text.substr(lead.size()));
    return path;
}

}  // namespace

gHelpIdNumbering::gHelpIdNumbering() : hm_create(false), help_ids(97) {
    convert_value(hlp_setting("hm_create"), hm_create);
}

gHelpIdNumbering::~gHelpIdNumbering() = default;

bool gHelpIdNumbering::read_hm_files() {
    cRef<cObj> files = hlp_setting("hm_files");
    if (files) {
        for (cIterObj it = files->begin(); it.valid(); ++it) {
            std::string name;
            if (!convert_value(it.valref(), name))
                continue;
            // Help map names of the project refer to its folder, whatever the current folder.
            if (!name.empty())
                Qapp::make_absolute_qlp(name);
            hm_file_list.push_back(gPathstring(name));
        }
    }
    std::set<int> used;
    parse_hm_files(used);
    assign_help_ids(used);
    return true;
}

// One parser serves all the files, so scanner and parser are reset before each. A file that fails
// is logged and the next one is read; the numbers of all files gather in used.
bool gHelpIdNumbering::parse_hm_files(std::set<int>& used) {
    help_ids.clear();
    auto parser = std::make_unique<hm_parse>(150);
    parser->bind(&help_ids, &used);
    for (const gPathstring& path : hm_file_list) {
        // A help map that is not there yet is made by the run; anything else that is no
        // readable file (a folder, a FIFO, a device) is an error with its reason.
        struct stat st {};
        if (path.empty() || (platform::stat_at(path.native(), st) != 0 && errno == ENOENT))
            continue;
        // Opened only to learn whether it can be read, and closed again before the parser reads
        // the file by its name.
        const int fd = platform::open_regular(path.native().c_str());
        if (fd < 0) {
            Msg::log(Msg::error, Outbase::msg_hm_read_error, gSrcFile::failed_read(path, errno));
            continue;
        }
        close(fd);
        try {
            parser->scanner()->reset();
            gSrcFile record(path, gPathstring(), 0);
            parser->set_infile(record);
            parser->reset();
            parser->parse();
        } catch (const gExcUserBreak&) {
            // A user break and the error limit have to end the run, so they are passed on before
            // the handlers below could log them as a read error.
            throw;
        } catch (const gExcErrMax&) {
            throw;
        } catch (const gExcFatalErr& e) {
            Msg::log(Msg::error, Outbase::msg_hm_read_error, read_failure(e, path));
        } catch (...) {
            Msg::log(Msg::error, Outbase::msg_hm_read_error, path);
        }
    }
    return true;
}

// Numbers go up from hid_base, or from 0x80000, past those in used. With 0x80000 and 0x80001 taken
// by the maps, the first new bookmark gets 0x80002. New numbers are not added to used; stepping
// next after each one keeps them apart.
bool gHelpIdNumbering::assign_help_ids(std::set<int>& used) {
    int next = 0x80000;
    convert_value(hlp_setting("hid_base"), next);
    std::string newfile;
    convert_value(hlp_setting("hm_newfile"), newfile);
    if (!newfile.empty())
        Qapp::make_absolute_qlp(newfile);
    // With no help map and no leave to create ids, undefined bookmarks are passed over without an
    // error.
    if (hm_file_list.empty() && !hm_create)
        return true;

    gOutStream out;
    bool opened = false;
    if (hm_create && !newfile.empty())
        opened = out.open(gString(newfile), gOutStream::overwrite_note,
                          gOutStream::f_out | gOutStream::f_trunc | gOutStream::f_users) !=
                 gOutStream::failed;
    for (const gString& name : bookmarks) {
        gHmDest dest;
        if (help_ids.find(name, dest)) {
            if (dest.id == -1)
                Msg::log(Msg::error, Outbase::msg_bad_hid_def, name);
        } else if (hm_create) {
            while (used.count(next))
                next = static_cast<int>(static_cast<unsigned>(next) + 1u);
            help_ids.insert(name, gHmDest{next, gString()});
            // If the new file could not be opened, the ids are still assigned in memory and only
            // the lines are left out.
            if (opened)
                out << Outbase::hm_line(name, next) << '\n';
            // Past the largest int the count wraps rather than overflowing.
            next = static_cast<int>(static_cast<unsigned>(next) + 1u);
        } else {
            Msg::log(Msg::error, Outbase::msg_undefined_hid, name);
        }
    }
    if (opened) {
        out.close();
        hm_file_list.push_back(out.name());
    }
    return true;
}

namespace Outbase {

// Pads the name to 30 characters and the number to 20, but never cuts: "main" with 0x80000 is
// followed by 26 blanks, the number by 13. A negative number is printed as its unsigned 32-bit
// pattern.
gString hm_line(const gString& name, int number) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(number));
    std::string n(name);
    if (n.size() < 30)
        n.append(30 - n.size(), ' ');
    std::string h(hex);
    if (h.size() < 20)
        h.append(20 - h.size(), ' ');
    return gString("#define " + n + " " + h);
}

// Each pass replaces a target by that target's own target, until a pass changes nothing: with a to
// b and b to c, a ends at c. For a to b and b to a, walked in that order, a first comes to point
// to itself; b then finds this, the error is logged and a is removed.
bool resolve_hid_aliases(gHash<gString>& hid_aliases) {
    for (bool changed = true; changed;) {
        changed = false;
        // The names are taken first, so removals never disturb the walk.
        std::vector<gString> names;
        for (const auto& entry : hid_aliases)
            names.push_back(entry.key);
        for (const gString& name : names) {
            auto* entry = hid_aliases.entry(name);
            // An earlier step of this pass may have removed the name as circular.
            if (!entry)
                continue;
            gString r = entry->value;
            gString r2;
            if (!hid_aliases.find(r, r2) || r2.empty())
                continue;
            if (r2 != r) {
                entry->value = r2;
                changed = true;
            } else {
                Msg::log(Msg::error, msg_hidalias_circular, r);
                hid_aliases.remove(r);
            }
        }
    }
    return true;
}

}  // namespace Outbase

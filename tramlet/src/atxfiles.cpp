#include "tramlet/atxfiles.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "aa_parse.h"
#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "tramlet/atxmsg.h"

namespace {

// The stack depth of every parser of the system.
constexpr int parser_stack = 150;

gPathstring absolute_in(const gString& folder, const gString& name) {
    gPathstring path(name);
    if (!path.empty())
        path.make_absolute(folder);
    return path;
}

// Reads one file into the tree in the parser's result slot; the parser's result.
int read_file(aa_parse& parser, const gString& path) {
    parser.set_infile(gSrcFile(gPathstring(path)));
    parser.reset();
    parser.scanner()->reset();
    return parser.parse();
}

void read_wintypes(const gAtxTree& master, std::list<tWinTypeEntry>& wintypes) {
    gAtxTree::iterator it;
    if (master.Find(BWinType, it)) {
        for (++it; it != master.end() && (*it)->GetIndex() == WinType; ++it)
            wintypes.push_back({(*it)->GetParm(0), (*it)->GetParm(1)});
    }
    if (wintypes.empty())
        Msg::log(Msg::error, Tramlet::msg_no_wintypes, gString());
}

// The section files that the master lists, and its includes, made absolute against the
// master's folder. The master is the user's own: its names may lie anywhere.
void list_sections(const gString& master_path, const cRef<gAtxTree>& master, int unit_count,
                  gAtxFiles& files) {
    gString folder = gPathstring(master_path).dir_name();
    tAtxFileEntry first;
    first.path = gPathstring(master_path);
    first.outfile = gPathstring(master->outfile());
    first.number = 0;
    first.tree = master;
    files.push_back(first);

    gAtxTree::iterator it;
    int number = 0;
    if (master->Find(BATXFiles, it)) {
        for (++it; it != master->end() && (*it)->GetIndex() == ATXFile; ++it) {
            ++number;
            tAtxFileEntry entry;
            entry.path = absolute_in(folder, (*it)->GetParm(0));
            entry.number = number;
            (*it)->SetParm(0, entry.path);
            files.push_back(entry);
        }
    }
    for (bool found = master->Find(Incl_atx, it); found;
         found = master->FindNext(Incl_atx, it, it))
        (*it)->SetParm(0, absolute_in(folder, (*it)->GetParm(0)));
    files.unit_count = unit_count;
}

}  // namespace

gAtxFiles::iterator gAtxFiles::FindAtxFileName(const gString& name) {
    for (iterator it = begin(); it != end(); ++it)
        if (it->path == name)
            return it;
    return end();
}

void release_atx_trees() {
    aa_parse_base::result() = cRef<gAtxTree>();
}


int ParseAtx(const gString& file, gAtxFiles& files, std::list<tWinTypeEntry>& wintypes) {
    auto parser = std::make_unique<aa_parse>(parser_stack);
    int result = 1;
    Msg::log.reset();
    // Until the master gives the unit count, the progress of an earlier run must not show.
    Qapp::progress.pos(0);
    Msg::log(Msg::status, Tramlet::msg_analyzing, gString());
    try {
        Msg::log() << "  " << file << std::endl;
        // A fresh tree, so the master never clears the tree of an earlier call's last file.
        cRef<gAtxTree>& slot = aa_parse_base::result();
        slot = new gAtxTree;
        result = read_file(*parser, file);
        if (result == 0) {
            cRef<gAtxTree> master = slot;
            wintypes.clear();
            files.clear();
            read_wintypes(*master, wintypes);
            list_sections(file, master, parser->unit_count(), files);
        }
        for (tAtxFileEntry& entry : files) {
            if (entry.number == 0)
                continue;
            cRef<gAtxTree> tree(new gAtxTree);
            slot = tree;
            entry.tree = tree;
            if (entry.path.empty()) {
                Msg::log(Msg::error, Tramlet::msg_invalid_file, entry.path);
                result += 2;
                continue;
            }
            Msg::log() << "  " << entry.path << std::endl;
            int r = read_file(*parser, entry.path);
            result += r;
            if (r == 0)
                entry.outfile = gPathstring(tree->outfile());
        }
    } catch (const gExcUserBreak&) {
        // A break is the run's end, not a fault of the files: the output reports it.
        throw;
    } catch (const gException& e) {
        Msg::log(Msg::error, Tramlet::msg_atx_error, gString(e.what()));
        return result + 1;
    } catch (const char* text) {
        Msg::log(Msg::error, Tramlet::msg_atx_error, gString(text));
        return result + 1;
    } catch (const std::string& text) {
        Msg::log(Msg::error, Tramlet::msg_atx_error, gString(text));
        return result + 1;
    } catch (...) {
        Msg::log(Msg::error, Tramlet::msg_atx_error, gString());
        return result + 1;
    }
    return result + Msg::log.err_count();
}

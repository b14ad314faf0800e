#include "tramlet/atxfiles.h"

#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "aa_parse.h"
#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "platform/textfile.h"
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

namespace {

// The files of the last reading that met no fault, kept while outputs of the run are to come:
// each reads them again only where a byte differs. Each output gets its own copy of the
// trees, as it changes them; they are kept packed, which takes a fraction of a tree's memory
// beside the output's own.
struct ReadFiles {
    gString master;
    std::vector<std::string> texts;  // the master's first, then each section's
    std::vector<int> units;          // the progress steps of each file's units
    bool sets_total = false;         // the master gives the unit count
    gAtxFiles files;                 // without their trees
    std::vector<std::string> packed; // the trees, in the order of files
    std::list<tWinTypeEntry> wintypes;
};

// Never destroyed: the trees go with the next reading, or with the process, which need not
// take them apart at its end.
std::unique_ptr<ReadFiles>& last_read() {
    static auto* last = new std::unique_ptr<ReadFiles>;
    return *last;
}

// The whole file; false when it cannot be read.
bool file_text(const gString& path, std::string& text) {
    return platform::read_regular_file(path.c_str(), text) == 0;
}

// The outputs of the run still to come after the one reading now.
int& outputs_after() {
    static int n = 0;
    return n;
}

// Whether files is filled from the last reading, with the lines that reading logged. The
// last output to come lets the kept trees go.
bool take_last_read(const gString& file, gAtxFiles& files, std::list<tWinTypeEntry>& wintypes) {
    std::unique_ptr<ReadFiles>& last = last_read();
    if (!last || last->master != file || last->texts.size() != last->files.size())
        return false;
    std::string text;
    std::size_t i = 0;
    for (const tAtxFileEntry& entry : last->files)
        if (!file_text(entry.number == 0 ? file : gString(entry.path), text) ||
            text != last->texts[i++])
            return false;
    // As the reading goes: the lines, the progress of the units and a break between them.
    if (last->sets_total) {
        Qapp::progress.total(last->files.unit_count);
        Qapp::progress.pos(0);
    }
    const bool keep = outputs_after() > 0;
    gAtxFiles taken;
    i = 0;
    for (const tAtxFileEntry& entry : last->files) {
        if (entry.number != 0)
            Msg::log() << "  " << entry.path << std::endl;
        if (Qapp::user_break)
            throw gExcUserBreak();
        taken.push_back(entry);
        taken.back().tree = gAtxTree::unpack(last->packed[i]);
        if (last->units[i] > 0)
            Qapp::progress.step(last->units[i]);
        ++i;
    }
    files.swap(taken);
    files.unit_count = last->files.unit_count;
    wintypes = last->wintypes;
    if (!keep)
        last.reset();
    aa_parse_base::result() = files.back().tree;
    return true;
}

// Keeps what a reading without fault gave, with the texts it was read from.
void keep_read(const gString& file, const gAtxFiles& files,
               const std::list<tWinTypeEntry>& wintypes, std::vector<std::string>& texts,
               std::vector<int>& units) {
    auto kept = std::make_unique<ReadFiles>();
    kept->master = file;
    kept->texts.swap(texts);
    kept->units.swap(units);
    gAtxTree::iterator count;
    kept->sets_total = files.front().tree->Find(UNITCOUNT, count);
    for (const tAtxFileEntry& entry : files) {
        tAtxFileEntry copy = entry;
        copy.tree = cRef<gAtxTree>();
        kept->files.push_back(copy);
        kept->packed.push_back(entry.tree->pack());
    }
    kept->files.unit_count = files.unit_count;
    kept->wintypes = wintypes;
    last_read() = std::move(kept);
}

}  // namespace

void atx_outputs_after(int n) { outputs_after() = n; }

int ParseAtx(const gString& file, gAtxFiles& files, std::list<tWinTypeEntry>& wintypes) {
    auto parser = std::make_unique<aa_parse>(parser_stack);
    int result = 1;
    Msg::log.reset();
    // Until the master gives the unit count, the progress of an earlier run must not show.
    Qapp::progress.pos(0);
    Msg::log(Msg::status, Tramlet::msg_analyzing, gString());
    try {
        Msg::log() << "  " << file << std::endl;
        if (take_last_read(file, files, wintypes))
            return 0;
        last_read().reset();
        // Each file's text as it was before its reading, to be compared with the next time:
        // only an output to come needs them, and a copy of the trees.
        std::vector<std::string> texts(1);
        std::vector<int> units;
        bool keep = outputs_after() > 0 && file_text(file, texts.back());
        // A fresh tree, so the master never clears the tree of an earlier call's last file.
        cRef<gAtxTree>& slot = aa_parse_base::result();
        slot = new gAtxTree;
        result = read_file(*parser, file);
        units.push_back(Qapp::progress.pos());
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
            texts.emplace_back();
            keep = keep && file_text(entry.path, texts.back());
            const int before = Qapp::progress.pos();
            int r = read_file(*parser, entry.path);
            units.push_back(Qapp::progress.pos() - before);
            result += r;
            if (r == 0)
                entry.outfile = gPathstring(tree->outfile());
        }
        if (keep && result == 0 && Msg::log.err_count() == 0 && Msg::log.warn_count() == 0 &&
            texts.size() == files.size() && units.size() == files.size()) {
            try {
                keep_read(file, files, wintypes, texts, units);
            } catch (const std::bad_alloc&) {
                last_read().reset();  // the next output reads the files again
            }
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

/*
 * Small dialogues that run the string, path, file list and hash classes and print what they
 * return. Each test comes in two forms: one takes its streams and an echo flag, the other calls it
 * with std::cin and std::cout. Tests that ask for input go through read_text and read_yes and stop
 * when the input ends; the others work on fixed texts. Nothing here judges a result, so the reader
 * has to compare the output with what is expected.
 */
#include "baslen/selftest.h"

#include <iostream>
#include <list>
#include <string>

#include "baslen/filesys.h"
#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/pathstring.h"
#include "core/cerr.h"
#include "core/csignal.h"

namespace {

// Holds a dialogue's streams by reference, so they must outlive it. With echo set, answers are
// written to out as well, and the output reads like a typed session.
struct Io {
    std::istream& in;
    std::ostream& out;
    bool echo;
};

// Prompts with the name, ": " and a note that the text ends at a double quote. The line
// break that ended the previous answer is skipped. False at the end of the input.
bool read_text(Io& io, const char* name, std::string& text) {
    io.out << name << ": (ends at \") " << std::flush;
    text.clear();
    int c = io.in.peek();
    // One line break is dropped, whether LF or CR LF; further ones belong to the answer.
    if (c == '\r') {
        io.in.get();
        c = io.in.peek();
    }
    if (c == '\n')
        io.in.get();
    // The quote is taken from the input but not stored. A quote straight away gives an empty
    // answer and true; the last answer may lack its quote, and false comes only when nothing is
    // left to read.
    if (!std::getline(io.in, text, '"')) {
        io.out << '\n';
        return false;
    }
    if (io.echo)
        io.out << text << "\"\n";
    return true;
}

bool read_yes(Io& io, const char* prompt, bool& yes) {
    io.out << prompt << std::flush;
    std::string answer;
    // This reads one word: white space before it is skipped, and the line break after it stays for
    // the next read_text to drop. At the end of the input yes is left untouched.
    if (!(io.in >> answer)) {
        io.out << '\n';
        return false;
    }
    if (io.echo)
        io.out << answer << '\n';
    yes = answer[0] == 'y' || answer[0] == 'Y';
    return true;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Shows the errors of a file list in the dialogue.
struct ErrorEcho {
    std::ostream& out;
    void show(cErr& e) { out << e.as_string() << '\n'; }
};

// Each call that changes a path gets its own copy, so all lines start from the same path. The
// fixed base foo keeps the output independent of the current folder.
void show_parts(Io& io, const char* label, const gPathstring& path) {
    io.out << label << quoted(path) << '\n';
    io.out << "  norm: " << quoted(gPathstring(path).normalize()) << '\n';
    io.out << "  file: " << quoted(path.file_name()) << '\n';
    io.out << "  dir: " << quoted(path.dir_name()) << '\n';
    io.out << "  base: " << quoted(path.base_name()) << '\n';
    io.out << "  ext: " << quoted(path.extension()) << '\n';
    io.out << "  set_to_dir: " << quoted(gPathstring(path).set_to_dir()) << '\n';
    io.out << "  append: " << quoted(gPathstring(path).append("append.foo")) << '\n';
    io.out << "  set extension: " << quoted(gPathstring(path).set_extension("new ext")) << '\n';
    io.out << "  cut extension: " << quoted(gPathstring(path).cut_extension()) << '\n';
    io.out << "  abs? " << (path.is_absolute() ? "yes" : "no") << '\n';
    io.out << "  set abs: " << quoted(gPathstring(path).make_absolute("foo")) << '\n';
}

}  // namespace

void gstring_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    const char* const texts[] = {"  \t first \n\n  word\t ", "\n\tone\t\t\n two  \n"};
    for (const char* t : texts) {
        io.out << "text: " << quoted(t) << '\n';
        io.out << " norm: " << quoted(gString(t).wsp_norm()) << '\n';
        io.out << " rmleft: " << quoted(gString(t).wsp_rmleft()) << '\n';
        io.out << " rmright: " << quoted(gString(t).wsp_rmright()) << '\n';
        io.out << " trim: " << quoted(gString(t).wsp_trim()) << '\n';
    }
}

void gpathstring_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    std::string text;
    if (!read_text(io, "path", text))
        return;
    gPathstring path(text);
    io.out << "path: " << quoted(path) << '\n';
    io.out << "normalize: " << quoted(gPathstring(path).normalize()) << '\n';
    io.out << "file_name: " << quoted(path.file_name()) << '\n';
    io.out << "dir_name: " << quoted(path.dir_name()) << '\n';
    io.out << "base_name: " << quoted(path.base_name()) << '\n';
    io.out << "extension: " << quoted(path.extension()) << '\n';
    io.out << "set_to_dir: " << quoted(gPathstring(path).set_to_dir()) << '\n';
    io.out << "cut_last: " << quoted(gPathstring(path).cut_last()) << '\n';
}

void split_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    std::string text;
    if (!read_text(io, "path list", text))
        return;
    std::list<gPathstring> pieces;
    gFileSystem::split_path_list(text, pieces);
    for (const gPathstring& piece : pieces)
        io.out << "split: " << piece << '\n';
}

void match_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    std::string mask, name;
    // The order of the conditions matters: a name is asked for only after a mask other than end.
    while (read_text(io, "mask", mask) && mask != "end" && read_text(io, "name", name))
        io.out << "matches: " << gFileSystem::matches(mask, name) << '\n';
}

void gfilelist_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    gFileList list;
    ErrorEcho errors{io.out};
    cSlot1<ErrorEcho, cErr&> error_slot(&errors, &ErrorEcho::show);
    list.error_signal().connect(error_slot);
    for (;;) {
        std::string dir, folders, masks, target;
        if (!read_text(io, "current dir, empty to stop", dir) || gString(dir).wsp_only())
            return;
        io.out << (list.cur_dir(dir) ? "OK" : "ERROR") << '\n';
        if (!read_text(io, "folders", folders) || !read_text(io, "masks", masks))
            return;
        std::size_t before = list.size();
        list.add(folders, masks, gFileList::Files);
        io.out << "# of files added: " << list.size() - before << '\n';
        io.out << "contents: " << list;
        if (!read_text(io, "target folder", target))
            return;
        bool create = false, overwrite = false;
        if (!read_yes(io, "mkdir (y/n)? ", create) || !read_yes(io, "overwrite (y/n)? ", overwrite))
            return;
        // A relative target is resolved against the list's current folder; an absolute one only
        // loses its leading blanks.
        gPathstring to(target);
        to.make_absolute(list.cur_dir());
        io.out << "copied " << list.fcopy(to, create, overwrite) << '\n';
        io.out << "clearing file list\n";
        // Without this the next round would copy this round's files again.
        list.clear();
    }
}

void ifiln_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    // norm gives /usr/local/lib/lib.foo.so here, while dir gives /usr/local/./share/../lib, since
    // only normalize folds components.
    show_parts(io, "abs: ", gPathstring("  /usr//local/./share/../lib/lib.foo.so  "));
    show_parts(io, "rel: ", gPathstring(" ./docs/../src/./main.tar.gz "));
    io.out << "bad1: " << quoted(gPathstring("/../x").normalize()) << '\n';
    // a/../ folds first and leaves /../b/c; the .. that now stands at the root stays.
    io.out << "bad2: " << quoted(gPathstring("/a/../../b/./c").normalize()) << '\n';
    io.out << "bad3: " << quoted(gPathstring("\\\\srv\\share\\..\\..\\..\\x").normalize()) << '\n';
}

void strlist_tst(std::istream& in, std::ostream& out, bool echo) {
    Io io{in, out, echo};
    gStrList f, g;
    f << gString("foo") << gString("foe") << gString("fie");
    g << gString("goo") << gString("goe") << gString("gie");
    gHash<gStrList> table(10);
    table.insert("f", f);
    table.insert("g", g);
    gStrList found;
    // The same list takes both finds, so the second line also shows whether find replaces the old
    // content.
    table.find("f", found);
    io.out << "hash f   : " << found.make_string(", ") << '\n';
    table.find("g", found);
    io.out << "hash g   : " << found.make_string(", ") << '\n';
    io.out << "hash x   : " << (table.contains("x") ? "found" : "none") << '\n';

    // Both lists are printed before and after the first entry of f changes, so the output shows
    // which of them shares its entries with f.
    gStrList assigned;
    assigned = f;
    gStrList copied;
    copied.deep_copy(f);
    io.out << "assign   : " << assigned.make_string(", ") << '\n';
    io.out << "deep copy: " << copied.make_string(", ") << '\n';
    *f.front() = "FOO";
    io.out << "changed the first entry of the original to FOO\n";
    io.out << "assign   : " << assigned.make_string(", ") << '\n';
    io.out << "deep copy: " << copied.make_string(", ") << '\n';
    io.out << "text form: " << g.output_string() << '\n';
}

// With three arguments the call picks the other overload. echo is off, as a terminal already shows
// what is typed; the six functions below do the same for their tests.
void gstring_tst() {
    gstring_tst(std::cin, std::cout, false);
}

void gpathstring_tst() {
    gpathstring_tst(std::cin, std::cout, false);
}

void split_tst() {
    split_tst(std::cin, std::cout, false);
}

void match_tst() {
    match_tst(std::cin, std::cout, false);
}

void gfilelist_tst() {
    gfilelist_tst(std::cin, std::cout, false);
}

void ifiln_tst() {
    ifiln_tst(std::cin, std::cout, false);
}

void strlist_tst() {
    strlist_tst(std::cin, std::cout, false);
}

#include "baslen/selftest.h"

#include <iostream>
#include <list>
#include <string>

#include "baslen/filesys.h"
#include "baslen/ghash.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "baslen/pathstring.h"

namespace {

bool echo_input = false;

// Prompts for a text that ends at a double quote. The line break that ended the previous
// answer is skipped. False at the end of the input.
bool read_text(const char* name, std::string& text) {
    std::cout << name << " (ends at \"): " << std::flush;
    text.clear();
    int c = std::cin.peek();
    if (c == '\r') {
        std::cin.get();
        c = std::cin.peek();
    }
    if (c == '\n')
        std::cin.get();
    if (!std::getline(std::cin, text, '"')) {
        std::cout << '\n';
        return false;
    }
    if (echo_input)
        std::cout << text << "\"\n";
    return true;
}

bool read_yes(const char* prompt, bool& yes) {
    std::cout << prompt << std::flush;
    std::string answer;
    if (!(std::cin >> answer)) {
        std::cout << '\n';
        return false;
    }
    if (echo_input)
        std::cout << answer << '\n';
    yes = answer[0] == 'y' || answer[0] == 'Y';
    return true;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

void show_parts(const char* label, const gPathstring& path) {
    std::cout << label << quoted(path) << '\n';
    std::cout << "  norm: " << quoted(gPathstring(path).normalize()) << '\n';
    std::cout << "  file: " << quoted(path.file_name()) << '\n';
    std::cout << "  dir: " << quoted(path.dir_name()) << '\n';
    std::cout << "  base: " << quoted(path.base_name()) << '\n';
    std::cout << "  ext: " << quoted(path.extension()) << '\n';
    std::cout << "  set_to_dir: " << quoted(gPathstring(path).set_to_dir()) << '\n';
    std::cout << "  append: " << quoted(gPathstring(path).append("append.foo")) << '\n';
    std::cout << "  set extension: " << quoted(gPathstring(path).set_extension("new ext")) << '\n';
    std::cout << "  cut extension: " << quoted(gPathstring(path).cut_extension()) << '\n';
    std::cout << "  abs? " << (path.is_absolute() ? "yes" : "no") << '\n';
    std::cout << "  set abs: " << quoted(gPathstring(path).make_absolute("foo")) << '\n';
}

}  // namespace

void selftest_echo_input(bool on) {
    echo_input = on;
}

void gstring_tst() {
    const char* const texts[] = {"  \t first \n\n  word\t ", "\r\n\tone\t\t\ttwo  three\n"};
    for (const char* t : texts) {
        std::cout << "text: " << quoted(t) << '\n';
        std::cout << " norm: " << quoted(gString(t).wsp_norm()) << '\n';
        std::cout << " rmleft: " << quoted(gString(t).wsp_rmleft()) << '\n';
        std::cout << " rmright: " << quoted(gString(t).wsp_rmright()) << '\n';
        std::cout << " trim: " << quoted(gString(t).wsp_trim()) << '\n';
    }
}

void gpathstring_tst() {
    std::string text;
    if (!read_text("path", text))
        return;
    gPathstring path(text);
    std::cout << "path: " << quoted(path) << '\n';
    std::cout << "normalize: " << quoted(gPathstring(path).normalize()) << '\n';
    std::cout << "file_name: " << quoted(path.file_name()) << '\n';
    std::cout << "dir_name: " << quoted(path.dir_name()) << '\n';
    std::cout << "base_name: " << quoted(path.base_name()) << '\n';
    std::cout << "extension: " << quoted(path.extension()) << '\n';
    std::cout << "set_to_dir: " << quoted(gPathstring(path).set_to_dir()) << '\n';
    std::cout << "cut_last: " << quoted(gPathstring(path).cut_last()) << '\n';
}

void split_tst() {
    std::string text;
    if (!read_text("path list", text))
        return;
    std::list<gPathstring> pieces;
    gFileSystem::split_path_list(text, pieces);
    for (const gPathstring& piece : pieces)
        std::cout << "split: " << piece << '\n';
}

void match_tst() {
    std::string mask, name;
    while (read_text("mask", mask) && mask != "end" && read_text("name", name))
        std::cout << "matches: " << gFileSystem::matches(mask, name) << '\n';
}

void gfilelist_tst() {
    gFileList list;
    for (;;) {
        std::string dir, folders, masks, target;
        if (!read_text("current dir, empty to stop", dir) || gString(dir).wsp_only())
            return;
        std::cout << (list.cur_dir(dir) ? "OK" : "ERROR") << '\n';
        if (!read_text("folders", folders) || !read_text("masks", masks))
            return;
        std::size_t before = list.size();
        list.add(folders, masks, gFileList::Files);
        std::cout << "# of files added: " << list.size() - before << '\n';
        std::cout << "contents: " << list;
        if (!read_text("target folder", target))
            return;
        bool create = false, overwrite = false;
        if (!read_yes("mkdir (y/n)? ", create) || !read_yes("overwrite (y/n)? ", overwrite))
            return;
        gPathstring to(target);
        to.make_absolute(list.cur_dir());
        std::cout << "copied " << list.fcopy(to, create, overwrite) << '\n';
        std::cout << "clearing file list\n";
        list.clear();
    }
}

void ifiln_tst() {
    show_parts("abs: ", gPathstring("  /usr//local/./share/../lib/lib.foo.so  "));
    show_parts("rel: ", gPathstring(" ./docs/../src/./main.tar.gz "));
    std::cout << "bad1: " << quoted(gPathstring("/../x").normalize()) << '\n';
    std::cout << "bad2: " << quoted(gPathstring("/a/../../b/./c").normalize()) << '\n';
    std::cout << "bad3: " << quoted(gPathstring("\\\\srv\\share\\..\\..\\..\\x").normalize()) << '\n';
}

void strlist_tst() {
    gStrList f, g;
    f << gString("foo") << gString("foe") << gString("fie");
    g << gString("goo") << gString("goe") << gString("gie");
    gHash<gStrList> table(10);
    table.insert("f", f);
    table.insert("g", g);
    gStrList found;
    table.find("f", found);
    std::cout << "hash f   : " << found.make_string(", ") << '\n';
    table.find("g", found);
    std::cout << "hash g   : " << found.make_string(", ") << '\n';
    std::cout << "hash x   : " << (table.contains("x") ? "found" : "none") << '\n';

    gStrList assigned;
    assigned = f;
    gStrList copied;
    copied.deep_copy(f);
    std::cout << "assign   : " << assigned.make_string(", ") << '\n';
    std::cout << "deep copy: " << copied.make_string(", ") << '\n';
    *f.front() = "FOO";
    std::cout << "changed the first entry of the original to FOO\n";
    std::cout << "assign   : " << assigned.make_string(", ") << '\n';
    std::cout << "deep copy: " << copied.make_string(", ") << '\n';
    std::cout << "text form: " << g.output_string() << '\n';
}

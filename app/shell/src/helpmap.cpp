/*
 * Turns help ids into page addresses and shows an address in a browser. The map file is read at
 * the first lookup; each usable line gives a number and a quoted page reference, which becomes a
 * file URL under the map file's folder. Showing an address tries a DDE command first and starts a
 * program when there is none or it fails. A starter set through set_starter takes the place of
 * that program start.
 */
#include "shell/helpmap.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "baslen/shellcmd.h"
#include "platform/spawn.h"
#include "platform/textfile.h"

namespace {

// Whether text starts with a scheme: two or more letters before its first colon.
bool is_url(const std::string& text) {
    // The minimum of two keeps a drive letter, as in "C:/doc", from passing as a scheme.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A number as the C library's "%i" reads it, after optional white space.
bool read_id(const std::string& line, int& id) {
    const char* begin = line.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (!*begin)
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    // Base 0 reads "0x10" as 16 and "010" as 8. Text after the number is no error, since the
    // quoted page follows it.
    long value = std::strtol(begin, &end, 0);
    if (end == begin || errno == ERANGE)
        return false;
    id = static_cast<int>(value);
    return true;
}

// A static inside the function exists as soon as it is first asked for, whatever the order in
// which other statics are built.
gHtmlBrowser::Starter& starter() {
    static gHtmlBrowser::Starter s;
    return s;
}

}  // namespace

gHelpMap::gHelpMap(const std::string& map_path) : map_path_(map_path) {
    const std::size_t slash = map_path.find_last_of("/\\");
    base_ = slash == std::string::npos ? std::string() : map_path.substr(0, slash);
    // For "/opt/doc/q.map" the folder "/opt/doc" becomes "opt/doc" here and gets its root back
    // below. init_pages builds on the finished base_, so it has to come last.
    url_folder(base_);
    // An absolute folder keeps its root: "file://" + "/usr/..." names a local file.
    if (!map_path.empty() && map_path[0] == '/')
        base_.insert(0, 1, '/');
    init_pages();
}

void gHelpMap::url_folder(std::string& folder) {
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // A folder of slashes alone becomes empty: no other character is found and the whole text is
    // erased.
    const std::size_t first = folder.find_first_not_of('/');
    folder.erase(0, first == std::string::npos ? folder.size() : first);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
}

void gHelpMap::init_pages() {
    if (index_page_.empty()) {
        index_page_ = "file://" + base_;
        const std::size_t slash = map_path_.find_last_of("/\\");
        if (slash != std::string::npos) {
            index_page_ += '/';
            index_page_.append(map_path_, slash + 1);
            const std::size_t dot = index_page_.rfind('.');
            if (dot != std::string::npos)
                index_page_.erase(dot);
            index_page_ += "_idx.htm";
        } else {
            index_page_ += "/index.htm";
        }
    }
    if (default_page_.empty())
        default_page_ = "file://" + base_ + "/index.htm";
}

void gHelpMap::make_url(std::string& reference) const {
    for (char& c : reference)
        if (c == '\\')
            c = '/';
    if (is_url(reference))
        return;
    reference = "file://" + base_ + (reference.compare(0, 1, "/") == 0 ? "" : "/") + reference;
}

bool gHelpMap::load() {
    std::string text;
    if (const int err = platform::read_regular_file(map_path_.c_str(), text)) {
        std::cerr << "Cannot open HTM-mapfile: " << map_path_ << " ("
                  << platform::read_error_text(err) << ")" << std::endl;
        return false;
    }
    platform::lone_cr_line_ends(text);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed alone, so a CR LF line would keep its carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        int id = 0;
        // Lines without a leading number or a quoted reference are passed over silently; they do
        // not make the load fail.
        if (!read_id(line, id))
            continue;
        const std::size_t open = line.find('"');
        if (open == std::string::npos)
            continue;
        const std::size_t close = line.find('"', open + 1);
        // Without a closing quote the rest of the line is the reference.
        std::string reference = line.substr(
            open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        if (reference.empty())
            continue;
        make_url(reference);
        // A number listed twice keeps its last page.
        pages_[id] = reference;
    }
    return true;
}

bool gHelpMap::find(int help_id, std::string& address) {
    if (!loaded_) {
        // After a failed read loaded_ stays false, so the next lookup tries the file again and
        // reports again.
        loaded_ = load();
        if (!loaded_)
            return false;
    }
    auto it = pages_.find(help_id);
    if (it == pages_.end())
        return false;
    address = it->second;
    return true;
}

std::vector<std::string> gHtmlBrowser::browser_argv(const std::string& address) {
    // The command registered for opening .htm comes first, then $BROWSER, then xdg-open. An empty
    // $BROWSER counts as unset.
    std::string command = get_shell_cmd("open", ".htm");
    if (command.empty()) {
        const char* browser = std::getenv("BROWSER");
        command = browser && *browser ? browser : "xdg-open";
        // $BROWSER names a program, not a command line: a path with blanks stays whole.
        return {command, address};
    }
    return shell_cmd_argv(command, address);
}

std::string gHtmlBrowser::dde_command(std::string command, const std::string& address) {
    // The address carries its own "file://".
    if (std::size_t f = command.find("file://"); f != std::string::npos)
        command.erase(f, 7);
    if (std::size_t p = command.find("%1"); p != std::string::npos)
        command.replace(p, 2, address);
    else
        command += " " + address;
    return command;
}

void gHtmlBrowser::set_starter(Starter s) { starter() = std::move(s); }

bool gHtmlBrowser::open(const std::string& address) {
    if (address.empty())
        return false;
    std::string application, topic, command;
    if (get_shell_ddecmd("open", ".htm", application, topic, command) &&
        platform::dde_execute(application, topic, dde_command(command, address)))
        return true;
    const std::vector<std::string> argv = browser_argv(address);
    if (argv.empty())
        return false;
    if (starter())
        return starter()(argv);
    std::string error;
    if (platform::spawn(argv, &error, true) >= 0)
        return true;
    std::cerr << "Cannot start the browser '" << argv.front() << "': " << error << std::endl;
    return false;
}

/*
 * Finds the user's settings file, turns its text into a tree of SettingsNode values and writes
 * such a tree back as text. read_settings loads the file and hands the text to parse_settings,
 * where a Reader descends through nested maps and fills the tree in the order of the text.
 * write_settings goes the other way: it makes the folders, formats the tree and replaces the file.
 * The formatter quotes and escapes to match what Reader accepts, so the two must change together.
 */
#include "platform/usersettings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/heldfolder.h"
#include "platform/replacefile.h"
#include "platform/textfile.h"

namespace platform {

SettingsNode::SettingsNode() = default;
SettingsNode::SettingsNode(const SettingsNode&) = default;
SettingsNode::SettingsNode(SettingsNode&&) noexcept = default;
SettingsNode& SettingsNode::operator=(const SettingsNode&) = default;
SettingsNode& SettingsNode::operator=(SettingsNode&&) noexcept = default;
SettingsNode::~SettingsNode() = default;

// Linear search, so of duplicate keys, which Reader keeps, the first wins: after "a = 1; a = 2" it
// finds 1. The pointer leads into entries and lasts only until that vector changes.
const SettingsNode* SettingsNode::find(const std::string& key) const {
    if (!is_map)
        return nullptr;
    for (const auto& entry : entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// With no keys the result is this node itself. A plain value met before the last key gives null,
// since find refuses a node that is no map.
const SettingsNode* SettingsNode::walk(const std::vector<std::string>& keys) const {
    const SettingsNode* node = this;
    for (const std::string& key : keys) {
        node = node->find(key);
        if (!node)
            return nullptr;
    }
    return node;
}

// On false, data keeps what the caller had in it.
bool SettingsNode::default_value(std::string& data) const {
    if (!is_map) {
        data = text;
        return true;
    }
    const SettingsNode* d = find("");
    if (!d || d->is_map)
        return false;
    data = d->text;
    return true;
}

// Nested maps are passed over: for "a = {x = 1}; b = 2" the result is b and 2. A plain value has
// no name, so name is cleared.
bool SettingsNode::first_value(std::string& name, std::string& data) const {
    if (!is_map) {
        name.clear();
        data = text;
        return true;
    }
    for (const auto& entry : entries) {
        if (!entry.second.is_map) {
            name = entry.first;
            data = entry.second.text;
            return true;
        }
    }
    return false;
}

namespace {

// A relative HOME counts as unset, since what it names would change with the current folder.
std::string env_home() {
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) : std::string();
}

// The password database's entry of an account, read into buf; null when there is none.
passwd* account_entry(uid_t uid, passwd& entry, std::vector<char>& buf) {
    // sysconf gives -1 where the system states no limit; the size is only a first try in either
    // case.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    buf.resize(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd* found = nullptr;
    // ERANGE means the buffer was too small. From 16384 bytes it doubles at most six times, to 1
    // MiB, and then gives up. The strings of entry point into buf, so buf must outlive their use.
    while (::getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20))
        buf.resize(buf.size() * 2);
    return found;
}

std::string account_home() {
    passwd entry;
    std::vector<char> buf;
    const passwd* found = account_entry(::geteuid(), entry, buf);
    return found && found->pw_dir && *found->pw_dir == '/' ? std::string(found->pw_dir)
                                                           : std::string();
}

}  // namespace

std::string account_name(uid_t uid) {
    passwd entry;
    std::vector<char> buf;
    const passwd* found = account_entry(uid, entry, buf);
    return found && found->pw_name ? std::string(found->pw_name) : std::string();
}

std::string user_home_dir() {
    const std::string home = env_home();
    return home.empty() ? account_home() : home;
}

// HOME comes first. Duplicates are told by their text alone, so "/home/a" and "/home/a/" would
// both be listed.
std::vector<std::string> user_home_dirs() {
    std::vector<std::string> dirs;
    for (const std::string& d : {env_home(), account_home()})
        if (!d.empty() && std::find(dirs.begin(), dirs.end(), d) == dirs.end())
            dirs.push_back(d);
    return dirs;
}

// Without a usable XDG_CONFIG_HOME only HOME counts, not the password database. With neither the
// result is empty, which read_settings takes as no settings and write_settings as an error.
std::string user_settings_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/quillory";
    const std::string home = env_home();
    return home.empty() ? home : home + "/.config/quillory";
}

std::string user_settings_file() {
    std::string dir = user_settings_dir();
    return dir.empty() ? dir : dir + "/registry.atr";
}

namespace {

// A recursive descent parser: p_ is the next unread character and never passes the end of the
// text. A method that returns false has already set error_. Text and error are held by reference
// and must outlive the reader.
class Reader {
public:
    Reader(const std::string& text, std::string& error) : s_(text), error_(error) {}

    bool read(SettingsNode& root) {
        root = SettingsNode();
        root.is_map = true;
        skip();
        // The outer braces are optional: "{a = 1}" and "a = 1" give the same tree. After a failure
        // root may hold the entries read before it.
        if (at('{')) {
            ++p_;
            if (!entries(root, '}'))
                return false;
            ++p_;
        } else if (!entries(root, '\0')) {
            return false;
        }
        skip();
        if (p_ < s_.size())
            return fail("text after the end of the settings");
        return true;
    }

private:
    bool at(char c) const { return p_ < s_.size() && s_[p_] == c; }

    // The line is counted up to where reading stopped, so a string left open is reported at the
    // last line, not where it began.
    bool fail(const std::string& what) {
        int line = 1;
        for (std::size_t i = 0; i < p_ && i < s_.size(); ++i)
            line += s_[i] == '\n';
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // White space and comments.
    void skip() {
        for (;;) {
            while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_])))
                ++p_;
            if (s_.compare(p_, 2, "//") == 0) {
                while (p_ < s_.size() && s_[p_] != '\n')
                    ++p_;
            } else if (s_.compare(p_, 2, "/*") == 0) {
                std::size_t end = s_.find("*/", p_ + 2);
                p_ = end == std::string::npos ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    static bool word_char(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' ||
               c == '+';
    }

    // A word or a quoted string.
    bool scalar(std::string& out) {
        out.clear();
        if (at('"') || at('\'')) {
            char quote = s_[p_++];
            while (p_ < s_.size() && s_[p_] != quote) {
                // A backslash only makes the next character literal: \n gives the letter n, not a
                // line break.
                if (s_[p_] == '\\' && p_ + 1 < s_.size())
                    ++p_;
                out += s_[p_++];
            }
            if (!at(quote))
                return fail("string is not closed");
            ++p_;
            return true;
        }
        while (p_ < s_.size() && word_char(s_[p_]))
            out += s_[p_++];
        // Only a quoted string may be empty; a bare word needs at least one character.
        if (out.empty())
            return fail(p_ < s_.size() ? std::string("unexpected '") + s_[p_] + "'"
                                       : std::string("unexpected end"));
        return true;
    }

    bool value(SettingsNode& node, int depth) {
        skip();
        if (at('{')) {
            // Bounds the recursion and so the stack. The first map below the root comes with depth
            // 0, so 65 nested maps pass and the 66th fails.
            if (depth > 64)
                return fail("maps nested too deeply");
            ++p_;
            node.is_map = true;
            if (!entries(node, '}', depth + 1))
                return false;
            ++p_;
            return true;
        }
        node.is_map = false;
        return scalar(node.text);
    }

    // Entries up to close ('\0': the end of the text), which is left unread.
    bool entries(SettingsNode& map, char close, int depth = 0) {
        for (;;) {
            skip();
            if (close ? at(close) : p_ >= s_.size())
                return true;
            if (p_ >= s_.size())
                return fail("map is not closed by '}'");
            // Extra separators are skipped, so "a = 1;; b = 2" is accepted.
            if (at(';') || at(',')) {
                ++p_;
                continue;
            }
            std::string key;
            if (!scalar(key))
                return false;
            skip();
            if (!at('='))
                return fail("'=' expected after '" + key + "'");
            ++p_;
            SettingsNode node;
            if (!value(node, depth))
                return false;
            map.entries.emplace_back(key, std::move(node));
            skip();
            if (close && p_ >= s_.size())
                return fail("map is not closed by '}'");
            // The separator is only looked at here and consumed on the next round; the last entry
            // needs none.
            if (!(at(';') || at(',') || (close ? at(close) : p_ >= s_.size())))
                return fail("';' expected after the value of '" + key + "'");
        }
    }

    const std::string& s_;
    std::string& error_;
    std::size_t p_ = 0;
};

}  // namespace

bool parse_settings(const std::string& text, SettingsNode& root, std::string& error) {
    return Reader(text, error).read(root);
}

bool read_settings(const std::string& path, SettingsNode& root, std::string& error) {
    // Set before anything can return, so that a missing file or an empty path leaves a valid,
    // empty map.
    root = SettingsNode();
    root.is_map = true;
    if (path.empty())
        return true;
    std::string text;
    if (const int err = read_regular_file(path.c_str(), text)) {
        // No settings yet.
        if (err == ENOENT || err == ENOTDIR)
            return true;
        error = path + ": cannot be read (" + read_error_text(err) + ")";
        return false;
    }
    return parse_settings(text, root, error);
}

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // These two suffice, because Reader takes every other character in a string as it stands,
        // line breaks included.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The characters must match Reader::word_char: a bare key with any other would not be read back.
std::string key_text(const std::string& key) {
    bool word = !key.empty();
    for (char c : key)
        word = word && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
                        c == '-' || c == '+');
    return word ? key : quoted(key);
}

// Values are always quoted, so an empty one can be read back too. The closing brace gets no line
// end, as the caller adds ";" or a line end of its own.
void format_map(const SettingsNode& map, int depth, std::string& out) {
    out += "{\n";
    for (const auto& [key, node] : map.entries) {
        out.append(std::size_t(depth + 1) * 2, ' ');
        out += key_text(key) + " = ";
        if (node.is_map)
            format_map(node, depth + 1, out);
        else
            out += quoted(node.text);
        out += ";\n";
    }
    out.append(std::size_t(depth) * 2, ' ');
    out += "}";
}

}  // namespace

std::string format_settings(const SettingsNode& root) {
    std::string out;
    format_map(root, 0, out);
    return out + "\n";
}

bool make_settings_folders(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A bare file name, or a file directly in "/", needs no folder made.
    return slash == std::string::npos || slash == 0 || make_folders(path.substr(0, slash), 0700);
}

bool write_settings(const std::string& path, const SettingsNode& root, std::string& error) {
    if (path.empty()) {
        error = "no settings folder";
        return false;
    }
    if (!make_settings_folders(path)) {
        // errno may still be 0 after a failure; EIO then stands in, so that the message does not
        // report success as the reason.
        error = path + ": cannot be written (" + read_error_text(errno != 0 ? errno : EIO) + ")";
        return false;
    }
    // Whole or not at all, and the old file stays whole when the new one cannot be made.
    if (!replace_file(path, format_settings(root), Links::write_through)) {
        error = path + ": cannot be written (" + read_error_text(errno != 0 ? errno : EIO) + ")";
        return false;
    }
    return true;
}

}  // namespace platform

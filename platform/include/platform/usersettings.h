// The per-user settings file, which stands in for the registry: a tree of maps keyed by
// text whose values are texts or maps, written in the attribute text format. It lives in
// $XDG_CONFIG_HOME/quillory/ (default ~/.config/quillory/).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

// A key of the tree. A text node is a key that holds only its default value; a map node
// holds values and subkeys in file order, its default value under the empty key "".
struct SettingsNode {
    bool is_map = false;
    std::string text;
    std::vector<std::pair<std::string, SettingsNode>> entries;

    // Defined where the node is complete: the entries hold nodes, and a compiler may not
    // instantiate their members inside this definition.
    SettingsNode();
    SettingsNode(const SettingsNode&);
    SettingsNode(SettingsNode&&) noexcept;
    SettingsNode& operator=(const SettingsNode&);
    SettingsNode& operator=(SettingsNode&&) noexcept;
    ~SettingsNode();

    // The entry of a map node; null when absent or not a map.
    const SettingsNode* find(const std::string& key) const;
    // Walks nested keys; null when a level is missing.
    const SettingsNode* walk(const std::vector<std::string>& keys) const;
    // The unnamed value: the text of a text node, or the text under "" of a map node.
    bool default_value(std::string& data) const;
    // The first value in file order: ("", text) for a text node, else the first text entry
    // of a map node with its key as the name.
    bool first_value(std::string& name, std::string& data) const;
};

// The name of the account with that user id; empty where the system knows none.
std::string account_name(uid_t uid);

// The user's own folder: $HOME when it is an absolute path, else the account's home folder
// in the password database; empty when there is neither. The one place that decides it.
std::string user_home_dir();
// Every folder that may be the user's home: $HOME and the account's home folder, each once
// (a wrapper or a service may set HOME to another folder or leave it unset).
std::vector<std::string> user_home_dirs();

// "" when neither XDG_CONFIG_HOME nor HOME is set.
std::string user_settings_dir();
// The registry stand-in: user_settings_dir() + "/registry.atr".
std::string user_settings_file();

// Reads "{ key = value; ... }" (or the entries without braces): keys are words or quoted
// strings, values words, numbers, quoted strings or maps; ";" or "," separate; "//" and
// "/* */" comments. On malformed text answers false with error "line N: ...".
bool parse_settings(const std::string& text, SettingsNode& root, std::string& error);
// A missing file gives an empty map and true.
bool read_settings(const std::string& path, SettingsNode& root, std::string& error);
// The tree in the form parse_settings reads, values as quoted strings.
std::string format_settings(const SettingsNode& root);
// Makes the folders above the settings file path that are missing, owner only, each through
// the one above it (make_folders): another user's link on the way is never followed. False
// with errno.
bool make_settings_folders(const std::string& path);
// Writes the tree through a temporary file beside `path` that replaces it, making the
// folder (owner only) when missing; the old file stays whole when writing fails.
bool write_settings(const std::string& path, const SettingsNode& root, std::string& error);

}  // namespace platform

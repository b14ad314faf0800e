/*
 * Finds the program that opens a type of file and starts it. Each lookup reads the user's settings
 * file anew: the key of the extension gives a file type, and the key of that type gives, below
 * shell and the verb, a command line or the parts of a DDE message. shell_execute uses only the
 * command line: it looks it up, splits it into arguments with the file put in, and spawns the
 * result.
 */
#include "baslen/shellcmd.h"

#include "baslen/pathstring.h"
#include "platform/spawn.h"
#include "platform/usersettings.h"

namespace {

// The classes root of the settings file; null when it is missing or malformed.
const platform::SettingsNode* classes_root(platform::SettingsNode& settings) {
    std::string error;
    if (!platform::read_settings(platform::user_settings_file(), settings, error))
        return nullptr;
    return settings.find("HKEY_CLASSES_ROOT");
}

// The first value of the extension's key: its unnamed value names the file type.
bool ext_value(const platform::SettingsNode& root, const std::string& ext, std::string& name,
               std::string& data) {
    const platform::SettingsNode* key = root.find(ext);
    return key && key->first_value(name, data);
}

}  // namespace

std::string get_shell_cmd(const std::string& verb, const std::string& ext) {
    platform::SettingsNode settings;
    // root points into settings, so settings must outlive it and every key found from it.
    const platform::SettingsNode* root = classes_root(settings);
    std::string name, data;
    if (!root || !ext_value(*root, ext, name, data))
        return "";
    // A named first value is not a file type: its data is taken as the command line itself.
    if (!name.empty())
        return data;
    // With the verb open and the type cppfile this walks to cppfile, shell, open, command.
    const platform::SettingsNode* command = root->walk({data, "shell", verb, "command"});
    std::string line;
    if (!command || !command->default_value(line))
        return "";
    return line;
}

bool get_shell_ddecmd(const std::string& verb, const std::string& ext, std::string& application,
                      std::string& topic, std::string& command) {
    application.clear();
    topic.clear();
    command.clear();
    platform::SettingsNode settings;
    const platform::SettingsNode* root = classes_root(settings);
    std::string name, data;
    if (!root || !ext_value(*root, ext, name, data))
        return false;
    if (!name.empty())
        return true;
    const platform::SettingsNode* dde = root->walk({data, "shell", verb, "ddeexec"});
    if (!dde || !dde->default_value(command))
        return false;
    if (const platform::SettingsNode* app = dde->find("Application"))
        app->default_value(application);
    const platform::SettingsNode* top = dde->find("Topic");
    // The application is optional but the topic is not: without one, the fields already filled are
    // emptied again.
    if (!top || !top->default_value(topic)) {
        command.clear();
        application.clear();
        return false;
    }
    return true;
}

std::vector<std::string> shell_cmd_argv(const std::string& cmdline, const std::string& file) {
    // A file named -x becomes ./-x, so that the program does not read it as an option.
    const std::string arg = !file.empty() && file[0] == '-' ? "./" + file : file;
    std::vector<std::string> argv;
    bool placed = false;
    std::size_t i = 0;
    while (i < cmdline.size()) {
        while (i < cmdline.size() && (cmdline[i] == ' ' || cmdline[i] == '\t'))
            ++i;
        if (i >= cmdline.size())
            break;
        std::string word;
        bool quoted = false;
        // Quotes are dropped and only decide whether a blank ends the word: /f:"a b" is the one
        // word /f:a b. A bare pair of quotes gives an empty word.
        for (; i < cmdline.size(); ++i) {
            char c = cmdline[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else if (c == '%' && i + 1 < cmdline.size() && cmdline[i + 1] == '1') {
                word += arg;  // the file is inserted here, never re-split
                placed = true;
                ++i;
            } else {
                word += c;
            }
        }
        argv.push_back(word);
    }
    // Without a %1 the file becomes the last argument; a blank line stays without arguments.
    if (!placed && !argv.empty())
        argv.push_back(arg);
    return argv;
}

bool shell_execute(const std::string& verb, const std::string& file, std::string* error) {
    gPathstring path(file);
    std::string ext = path.extension();
    // The settings are asked with a leading dot: cpp becomes .cpp.
    std::string line = ext.empty() ? std::string() : get_shell_cmd(verb, "." + ext);
    if (line.empty()) {
        if (error)
            *error = "No program is associated with this file type: " + file;
        return false;
    }
    return platform::spawn(shell_cmd_argv(line, file), error, true) >= 0;
}

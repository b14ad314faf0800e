// The programs that the user has associated with file types: the command line and the DDE
// data of a verb such as "open" for an extension such as ".htm". The associations are read
// from the per-user settings file (platform/usersettings.h) under "HKEY_CLASSES_ROOT":
//
//   HKEY_CLASSES_ROOT = {
//     ".htm" = htmlfile;
//     htmlfile = { shell = { open = { command = "firefox %1";
//         ddeexec = { "" = "%1"; Application = firefox; Topic = WWW_OpenURL; }; }; }; };
//   };
#pragma once

#include <string>
#include <vector>

// The command line of verb for files with the extension ext (with its dot); "" when
// anything is missing.
std::string get_shell_cmd(const std::string& verb, const std::string& ext);

// The DDE data of verb; all three are emptied first. False when the association, its
// "ddeexec" key, its command or its "Topic" is missing; "Application" is optional.
bool get_shell_ddecmd(const std::string& verb, const std::string& ext, std::string& application,
                      std::string& topic, std::string& command);

// The argument vector of a command line for file: words split at blanks outside double
// quotes, "%1" replaced by file inside its word (file is appended as a word of its own when
// the line has no "%1"). The file always stays inside one argument; a file that starts with
// '-' is passed as "./" + file so that it cannot pass for an option.
std::vector<std::string> shell_cmd_argv(const std::string& cmdline, const std::string& file);

// Starts the program associated with the extension of file for verb, without a shell and
// without waiting. False with a reason when there is none or it cannot be started.
bool shell_execute(const std::string& verb, const std::string& file, std::string* error = nullptr);

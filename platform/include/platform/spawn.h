// Starting programs. A program is always started with an argument vector, never through a
// shell, so no text in an argument can change what runs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up on PATH when it holds no '/') with argv. Answers the process
// id, or -1 with a reason in error. A detached process is waited for in the background.
long spawn(const std::vector<std::string>& argv, std::string* error = nullptr,
           bool detached = false);
// Whether spawn finds the program name (a name without '/') on PATH: an executable regular
// file in one of its folders (the system's default folders where PATH is not set; empty
// parts, the current folder to some shells, are skipped).
bool on_path(const std::string& name);

// Waits for a process that spawn started (not detached): its exit status, -1 on failure.
int wait_process(long pid);
// Starts argv and waits: the exit status, or -1 when it could not be started.
int run_process(const std::vector<std::string>& argv, std::string* error = nullptr);

// DDE conversations do not exist here: every attempt fails, so callers take their
// fall-back.
bool dde_execute(const std::string& application, const std::string& topic,
                 const std::string& command);

}  // namespace platform

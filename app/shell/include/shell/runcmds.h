// The commands that start and break analysis and output runs, and the worker threads they
// start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Starts the analysis after the project checks and the output folder's preparation; the
// boxes of a failed check are shown here. True when the worker started.
bool start_analysis();
// Writes the run settings of target "htm", "rtf" or "hlp" and starts its output worker.
bool start_output(const std::string& target);
// What the worker of an output run needs to say where the manual is, once it has ended.
struct OutputRun {
    std::string target;
    std::string folder;
    std::filesystem::file_time_type started;
};
// The current output run's; start_output sets it before its worker starts.
OutputRun& output_run();
// The body of an output worker: the plug-in's entry, then the status text naming the pages
// that the run wrote.
void output_worker(void (*entry)(void*));
// Asks the running worker to stop at its next poll.
void break_run();
// Waits until no worker thread runs any more.
void join_workers();
// Breaks a running run and waits for its end, serving the window system meanwhile.
void end_runs();

// The pages a finished output run wrote into `folder` since `since`: index.htm of HTML, the
// RTF files, the compiled help file (else the help project) of WinHelp.
std::vector<std::string> output_entry_pages(const std::string& target, const std::string& folder,
                                            std::filesystem::file_time_type since);
// The status bar text that names them; empty when there is none.
std::string output_entry_text(const std::string& target, const std::vector<std::string>& pages);

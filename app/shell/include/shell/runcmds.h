// The commands that start and break analysis and output runs, and the worker threads they
// start.
#pragma once

#include <string>

#include "project/runsetup.h"

// Starts the analysis after the project checks and the output folder's preparation; the
// boxes of a failed check are shown here. True when the worker started.
bool start_analysis();
// Writes the run settings of target "htm", "rtf" or "hlp" and starts its output worker.
bool start_output(const std::string& target);
// The current output run's description; start_output sets it before its worker starts.
OutputEntry& output_run();
// The body of an output worker: the plug-in's entry, then the line and the status text naming
// the pages that the run wrote.
void output_worker(void (*entry)(void*));
// Whether an output's worker, its plug-in done, still names its pages and lets its folder
// go: no run may start meanwhile.
bool output_run_ending();
// Asks the running worker to stop at its next poll.
void break_run();
// Waits until no worker thread runs any more, and no removal of what a run replaced.
void join_workers();
// Breaks a running run and waits for its end, serving the window system meanwhile; a removal
// of what a run replaced stops, and the next run in its folder removes the rest.
void end_runs();
// SIGINT, SIGTERM, SIGHUP (the terminal closed), SIGUSR1, SIGALRM and every other signal whose
// default ends the process without a core stop the program as Break does: the loop ends with
// status 1 and "User aborted program." on standard error, and the run that was going stops
// with its temporary files removed before the program ends. A second request (another
// signal, or the same one after a short grace time: a closed terminal sends two hangups) ends
// it at once, its temporary files removed; so do SIGQUIT and the faults, which then end it by
// their default action. A signal ignored from the start (nohup) stays ignored. SIGPIPE and
// SIGXFSZ are ignored: such a write fails with its reason. on = false gives the signals back
// to the system.
void stop_on_signals(bool on = true);

// What the analysis start and the output commands do before their worker starts: the checks
// of the project, the output folder, and the run settings of an output target.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baslen/pathstring.h"

class cErr;

// Why an analysis cannot start; the code of the error record.
enum ana_start_error {
    ana_start_cancelled = 0,       // the outdir question ended it; nothing to show
    ana_start_no_input_files = 1,  // exclamation
    ana_start_no_script = 2,       // exclamation
    ana_start_no_out_dir = 3,      // exclamation
    ana_start_cannot_create = 4,   // stop
    ana_start_protected = 5,       // stop
    ana_start_foreign = 6,         // stop: the folder holds files that no run wrote
};

// Asked when the output folder exists and the program setting warn_outdir is on, with the
// absolute folder and whether it is the program's own: false ends the start; true goes on
// with what out_dir names then (the answer may have chosen another folder).
using OutdirQuestion = std::function<bool(const gPathstring& folder, bool own)>;

// A folder that a run may clear: missing, empty, or holding what an analysis leaves at its
// top (its log "ana.log" or an ATX master "*.atc").
bool is_own_output_folder(const gPathstring& folder);

// Checks the project and prepares its output folder: an existing folder of the program's
// own is emptied, a missing one made. Any other folder, a folder reached through a symbolic
// link, and a folder that is or holds the project, its script or its input files (or
// another protected folder) is never emptied. True with user_break cleared when the
// analysis may start; otherwise false with err's code and text, and, unless the question
// was cancelled, no successful analysis for the outputs to use.
bool prepare_analysis_start(cErr& err, const OutdirQuestion& ask = OutdirQuestion());

// Writes the settings of an output run for target "htm", "rtf" or "hlp": target, the
// target's out_dir and cur_ files, opens the output log and clears user_break. False, with
// nothing changed and err's text saying why, for another target or when the output folder
// holds no master of a successful analysis (atc_file).
bool prepare_output_run(const std::string& target, cErr& err);

// target.cur_<key> = default_path when target.<key>_default is a true flag, else
// target.<key> made absolute against the project folder.
void copy_target_file_setting(const std::string& key, const gPathstring& default_path);

// Opens <out_dir>/<target>.log as the message log file and takes the levels and the error
// maximum from the project's msg group.
void open_output_log();

// Where a finished output run put the manual, for its last log line and the status bar.
struct OutputEntry {
    std::string target;
    std::string folder;
    std::filesystem::file_time_type started;

    // The run of target about to start, after prepare_output_run: its folder, and now.
    static OutputEntry started_now(const std::string& target);
    // Logs the text of the pages the run wrote as a plain line and answers it; nothing and
    // empty when it wrote none.
    std::string report() const;
};

// The pages a finished output run wrote into `folder` since `since`: index.htm of HTML, the
// RTF files, the compiled help file (else the help project) of WinHelp.
std::vector<std::string> output_entry_pages(const std::string& target, const std::string& folder,
                                            std::filesystem::file_time_type since);
// The line that names them; empty when there is none.
std::string output_entry_text(const std::string& target, const std::vector<std::string>& pages);

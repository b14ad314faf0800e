// What the analysis start and the output commands do before their worker starts: the checks
// of the project, the output folder, and the run settings of an output target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "baslen/msg.h"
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
    ana_start_foreign = 6,         // stop: the folder is not the program's own
    ana_start_busy = 7,            // stop: another run holds the folder
    ana_start_stopped = 8,         // a break stopped the clearing of the folder
    ana_start_temp_folder = 9,     // stop: TMPDIR, the mask or a limit refused, said in the log too
};

// What the check of an output folder found, in the words of the analysis.
struct OutdirCheck {
    enum Kind {
        missing,      // the run makes it
        empty,        // the user's own and empty: the run takes it
        earlier_run,  // holds the program's mark: the run empties it
        refused,      // never cleared nor used: code and the text say why
    };
    Kind kind = missing;
    unsigned code = 0;  // an ana_start_error, for refused
    std::string whole;  // a refusal that is one sentence of its own
    std::string fact;   // "Folder '...' belongs to another user"
    std::string advice;

    // The refusal's text with what it stopped ("it was not cleared, and the analysis did
    // not start."), for the dialogs and the runs alike.
    std::string text(const std::string& consequence) const;
    // The text as the analysis start gives it.
    std::string at_start() const;
};

// Asked at the analysis start with the absolute folder and its check: for a folder of an
// earlier run when the program setting warn_outdir is on (false ends the start; true goes
// on with what out_dir names then), and for a refused folder (true when another folder
// was chosen, which is then checked in its turn).
using OutdirQuestion = std::function<bool(const gPathstring& folder, const OutdirCheck& check)>;

// A folder is the program's own only by the mark it writes there when it makes or clears
// the folder: owned by the running user, writable by no other, and not reached through a
// symbolic link. An empty folder of the user's is taken; a missing one is made by the run
// (here, when make is set: writable by the user only). Nothing is locked here.
OutdirCheck examine_output_folder(const gPathstring& folder, bool make = false);

// Checks the project and prepares its output folder, asking what needs asking: a missing
// folder is made and marked; then the run holds the folder's lock until
// release_output_folder. The files of an earlier run are left for
// clear_held_output_folder, on the analysis's thread. Any
// other folder, a folder that another run holds, a folder reached through a symbolic
// link, and a folder that is or holds the project, its script or its input files (or
// another protected folder) is never emptied. True with user_break cleared when the
// analysis may start; otherwise false with err's code and text, and, unless the question
// was cancelled, no successful analysis for the outputs to use.
bool prepare_analysis_start(cErr& err, const OutdirQuestion& ask = OutdirQuestion());

// Empties the folder that prepare_analysis_start holds of an earlier run's files, through
// the opened folder: they are set aside in it (see output_step_ended), after what a run that
// did not finish had set aside was put back; the mark stays. It counts in
// the status text and stops on Qapp::user_break: false then with ana_start_stopped, what
// it set aside put back. True at once when there is nothing to clear. A failure or
// a stop leaves no analysis for the outputs.
bool clear_held_output_folder(cErr& err);
// The status text while it clears.
std::string clearing_status(std::size_t removed);

// The hold that the last prepare took (0: none), and its end: release_output_folder(run) ends
// only that hold, 0 whatever is held. The program's runs end theirs when their work is done;
// qlrun holds the folder from its analysis to its last output.
unsigned long held_output_folder_run();
// How a hold ended: none held (or another run's); whole; not whole (a step failed, was
// stopped, or is still under way); or stopped where no step saw it, between two steps or
// after the last (Qapp::user_break was set when it ended): the caller tells that stop.
enum class HoldEnd { none, whole, not_whole, stopped };
HoldEnd release_output_folder(unsigned long run = 0);
// The clearing sets the earlier manual aside, in the output folder itself; the end of the
// hold removes it once the new manual is whole, and puts it back otherwise. Whole: the
// analysis succeeded, every output that the hold ran ended well (OutputEntry::report tells),
// none is under way, and no stop was asked (Qapp::user_break) up to the end, however long
// after the last step it came. The lines that name the manuals of such a run are said then,
// after the earlier manual has gone. Each step tells here how it went; step names the log it
// wrote ("ana", "htm", ...): a test build may hold once the step has ended, at a look at that
// log ("<folder>/htm.log/.", with QL_TEST_WRITE_HOLD_NEW).
void output_step_ended(bool whole, const std::string& step = std::string());
// The line that says why the held run's analysis failed, said after its log was closed: the
// log the program keeps of that run ends with it.
void note_failed_analysis(const std::string& line);

// How the earlier manual goes. qlrun's run is the analysis and every output it names: the
// earlier manual goes once that whole run is whole (the default). In the program the analysis
// and each output are runs of their own, which a user starts one after another: with
// separate_runs(true) a whole analysis keeps the earlier outputs (the folders htm, rtf and
// hlp), an output sets the earlier one of its target aside as it starts and lets it go only
// once it is whole itself (it comes back where the output fails or is stopped), and what a
// run replaced is removed on a thread of its own while the program goes on: the window says
// so, and the status bar counts it.
void separate_runs(bool on);
// Waits until the removals of what runs replaced have ended; with stop, they stop first, and
// the next run in their folder removes the rest.
void join_removals(bool stop = false);
// The status text while such a removal works, what naming what goes ("the earlier HTML
// manual").
std::string removing_status(const std::string& what, unsigned long removed);

// The question about a folder that holds an earlier run's files, asked once per folder
// (whatever its spelling) during one analysis start, by the start or by the output folder
// dialog that it opens: outdir_question_asked tells, note_outdir_question records. Outside
// a start nothing is recorded.
std::string outdir_question(const gPathstring& folder);
bool outdir_question_asked(const gPathstring& folder);
void note_outdir_question(const gPathstring& folder);

// Writes the settings of an output run for target "htm", "rtf" or "hlp": target, the
// target's out_dir and cur_ files, opens the output log and clears user_break; the run
// holds the output folder as an analysis does (qlrun keeps its analysis's hold). False,
// with nothing changed and err's text saying why, for another target, when the output
// folder holds no master of a successful analysis (atc_file), when another run holds it or
// it is no longer the program's own.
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
    // The entry pages there as the run starts, by their inode: a page the run replaced is a
    // new file, so one still there is the earlier manual's, however close in time.
    std::map<std::string, std::uint64_t> before = {};

    // The run of target about to start, after prepare_output_run: its folder, and now.
    static OutputEntry started_now(const std::string& target);
    // Logs the text of the pages the run wrote as a plain line and answers it; nothing and
    // empty when it wrote none. Where the run's clearing set an earlier manual aside, the
    // line waits for the end of the hold, which says it only where the run keeps the manual
    // (see output_step_ended). A run that failed (a file not written, an end before its
    // summary) names no manual: its line says so, and whether an earlier manual is there.
    std::string report(bool failed = false) const;
    // The same; moved tells whether a folder the output wrote into was no longer at its path
    // (an ERROR said, no manual named): the run has failed.
    std::string report(bool failed, bool& moved) const;
};

// Whether the output folder, or a folder in it that the run wrote into, is no longer at its
// path (moved or removed while the run worked): the run failed, its pages are elsewhere.
bool output_folder_moved();
// The line of a run whose folder was moved: "<Title> output failed: '<folder>' was moved...".
std::string output_moved_text(const std::string& target, const std::string& folder);

// The pages a finished output run wrote into `folder` since `since`: index.htm of HTML, the
// RTF files, the compiled help file (else the help project) of WinHelp.
std::vector<std::string> output_entry_pages(const std::string& target, const std::string& folder,
                                            std::filesystem::file_time_type since);
// The line that names them; empty when there is none.
std::string output_entry_text(const std::string& target, const std::vector<std::string>& pages);
// The line of a run that failed: `fresh` the entry pages it wrote all the same, `earlier`
// those an earlier run left (the files this run could not replace stay); put_back: the
// earlier manual set aside by the run's clearing comes back as the run ends.
std::string output_failed_text(const std::string& target, const std::vector<std::string>& fresh,
                               const std::vector<std::string>& earlier, bool put_back = false);

// Watches the log of one output run while it lives: the run ended when it reached its
// summary line and nothing but blank lines followed (an exception that ends an entry leaves
// its text last); a break was told when the run logged the break's line.
class OutputWatch : public gLogSlot {
public:
    OutputWatch();
    ~OutputWatch() override;
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    void output(const char* text) override;
    bool ended() const { return ended_; }
    bool told_break() const { return told_break_; }
    // The run said that files were not written: what it made is no whole manual.
    bool unwritten() const { return unwritten_; }
    // The run said that a file or folder it had to read (a template, a style sheet, an
    // auxiliary file, a help map) could not be read: what it made is no whole manual either.
    bool unread() const { return unread_; }
    bool failed() const { return !ended_ || unwritten_ || unread_; }

private:
    bool ended_ = false;
    bool told_break_ = false;
    bool unwritten_ = false;
    bool unread_ = false;
};

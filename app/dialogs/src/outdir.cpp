/*
 * Decides whether a folder may serve as the output folder and stores it as out_dir. apply_outdir
 * runs check_output_folder first and marks the project modified only when the option really
 * changed. The check refuses what the analysis itself would refuse, and asks the user about a
 * folder left by an earlier run.
 */
#include "dialogs/outdir.h"

#include "baslen/filesys.h"
#include "baslen/pathstring.h"
#include "core/cvop.h"
#include "baslen/qapp.h"
#include "dialogs/commonchk.h"
#include "dialogs/script.h"
#include "cwin/modal.h"
#include "project/runsetup.h"
#include "project/shell.h"

namespace {

std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

}  // namespace

std::string initial_outdir_text() {
    std::string text;
    if (read_text_setting(Qapp::options / "out_dir", text) && !text.empty())
        return text;
    // Used when out_dir is missing or empty: the folder "output" below the script base folder.
    gPathstring folder(script_base_folder());
    folder.append("output");
    return folder;
}

bool check_output_folder(const std::string& folder) {
    cRef<cObj> stored = Qapp::options_ini / "warn_outdir";
    bool warn = true;
    // An empty folder, or one of spaces alone, passes only while warn_outdir is off; otherwise the
    // check fails below without a message.
    if (cat::convert_value<bool>(stored, warn) && !warn && trim_right(folder).empty())
        return true;
    std::string text = trim_right(folder);
    if (text.empty())
        return false;
    // Made absolute first, so that the examination, the note and the question all use the same
    // name.
    Qapp::make_absolute_qlp(text);
    // The analysis's own check, in its words: what it refuses is refused here.
    const OutdirCheck check = examine_output_folder(gPathstring(text), warn);
    if (check.kind == OutdirCheck::refused) {
        const std::string why =
            check.code == ana_start_cannot_create
                ? fill_in("Could not create folder '%s'.", text)
                : check.text("an analysis does not clear it and does not start.");
        cwin::message_box(why.c_str(), cwin::MB_ICONSTOP);
        return false;
    }
    // The analysis start that opened this dialog asks about a folder only once.
    if (check.kind != OutdirCheck::earlier_run || !warn || outdir_question_asked(text))
        return true;
    // Noted before the answer is known, so the note holds for either answer. Yes refuses the
    // folder, any other answer accepts it.
    note_outdir_question(text);
    return cwin::message_box(outdir_question(text).c_str(),
                             cwin::MB_YESNO | cwin::MB_ICONEXCLAMATION) != cwin::IDYES;
}

bool apply_outdir(const std::string& folder) {
    if (!check_output_folder(folder))
        return false;
    if (set_string_option(Qapp::options, "out_dir", folder))
        set_project_modified();
    return true;
}

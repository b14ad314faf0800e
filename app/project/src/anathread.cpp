#include "project/anathread.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "ana/anaglobals.h"
#include "ana/anarun.h"
#include "ana/docmanager.h"
#include "ana/keywords.h"
#include "ana/setting.h"
#include "ana/stages.h"
#include "baslen/errtag.h"
#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/globalobj.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/cvop.h"
#include "platform/freemem.h"
#include "platform/startmemory.h"
#include "project/runsetup.h"

namespace {

// A break or the error maximum leaves the run before its last stage; the temporary copies
// of the sources must not outlive it.
void remove_left_temp_files() {
    for (const gPathstring& p : gTmpFiles)
        gFileSystem::remove_temp_file(p);
}

}  // namespace

void analysis_thread(void*) { analysis_run({}); }

void analysis_run(const std::function<void()>& work_done) {
    const gString saved = Baslen::GetStatus();
    Qapp::ana_active = true;
    Qapp::ana_success = false;
    // No output run may read the master of an earlier analysis as this one's.
    Qapp::options["atc_file"] = cat::make_valobj(std::string());
    if (cErr err; !clear_held_output_folder(err)) {
        Msg::log() << err.as_string() << std::endl;
        if (err.code() == ana_start_stopped)
            Msg::log() << Baslen::txt_user_break << std::endl;
        if (work_done)
            work_done();
        Qapp::ana_active = false;
        Baslen::SetStatus(saved, true);
        return;
    }
    gFileSystem::remove_dead_temp_files(gString("~ql"));
    // A master or section file that could not be written is no whole analysis, whatever
    // the script's result says.
    OutputWatch watch;
    try {
        gUEKeywords.reload();
        Msg::cur_errtaglist().clear();
        Msg::cur_errtaglist().set_rbegin();
        g_doc_manager.unit_count = 0;
        std::string script;
        setting_value(setting_member(Qapp::options, "qlk_file"), script);
        Qapp::make_absolute_qlp(script);
        gPathstring path(script);
        path.make_absolute();
        path.normalize(true);
        reset_input_state();
        Qapp::ana_success = process_script(path);
        const auto fail = [](const std::string& line) {
            Qapp::ana_success = false;
            Msg::log() << line << std::endl;
            note_failed_analysis(line);
        };
        // An input it could not read leaves the manual without that part: the run has failed.
        if (inputs_unread()) {
            const std::string first = first_unread_input();
            fail("An input of the project could not be read (" +
                 (first.empty() ? std::string() : first + "; ") + "see above): the run makes no manual.");
        } else if (no_input_files()) {
            // A manual of no source is no manual of the project: a mistyped pattern must not
            // cost the user the earlier one.
            fail("No input file of the project was found (see above): the run makes no manual.");
        }
    } catch (const gException& e) {
        Msg::log() << e.what() << std::endl;
    } catch (const std::bad_alloc&) {
        Msg::log() << platform::out_of_memory_text("The analysis") << std::endl;
    } catch (const std::exception& e) {
        Msg::log() << "Exception: " << e.what() << std::endl;
    } catch (...) {
        Msg::log() << "Exception" << std::endl;
    }
    remove_left_temp_files();
    // Only a whole analysis lets the earlier manual go.
    std::string master;
    setting_value(setting_member(Qapp::options, "atc_file"), master);
    output_step_ended(Qapp::ana_success && !watch.unwritten() && !master.empty(), "ana");
    Msg::log.close_logfile();
    if (work_done)
        work_done();
    Global::objects().reset();
    // The tables of the analysis are gone: the output runs that follow get their pages back.
    platform::release_free_memory();
    Qapp::ana_active = false;
    Baslen::SetStatus(saved, true);
}

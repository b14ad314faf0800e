#include "ana/anarun.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ana/anamsg.h"
#include "ana/setting.h"
#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"
#include "mdf_parse.h"
#include "mpre_scan.h"
#include "platform/heldfolder.h"
#include "platform/textfile.h"

namespace {

Msg::type level_setting(const cRef<cObj>& value) {
    int level = 0;
    setting_value(value, level);
    return static_cast<Msg::type>(level < 0 ? 0 : level > 7 ? 7 : level);
}

// The script's copy goes on every way out of the run, exceptions included.
class TempCopy {
public:
    explicit TempCopy(gPathstring path) : path_(std::move(path)) {}
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    ~TempCopy() {
        if (!path_.empty() && !gFileSystem::remove_temp_file(path_) && !std::uncaught_exceptions())
            Msg::log(Msg::error, Baslen::msg_cannot_remove, gString(path_));
    }
    const gPathstring& path() const { return path_; }

private:
    gPathstring path_;
};

// Named at the script line the scanner had reached (an included file's own, through its line
// markers), unless the error carries its place.
void abort_with(const gExcFatalErr& e, const gSrcFile& file = gSrcFile(), int line = 0) {
    const auto* at = dynamic_cast<const gExcFatalAt*>(&e);
    const gString where = at          ? at->where().make_string()
                          : line > 0 ? gLoc(file, line).make_string()
                                     : gString(file.opath());
    Msg::log() << (where.empty() ? gString() : where + ": ") << e.msg() << std::endl;
    Msg::log(Msg::error_detail, Ana::msg_aborting);
}

}  // namespace

void open_analysis_log() {
    Msg::log.reset();
    cRef<cObj> msg = setting_member(Qapp::options, "msg");
    Msg::log.minlvl_disp(level_setting(setting_member(msg, "lvl_disp")));
    Msg::log.minlvl_file(level_setting(setting_member(msg, "lvl_file")));
    int err_max = 0;
    setting_value(setting_member(msg, "err_max"), err_max);
    Msg::log.err_max(err_max);

    std::string out_dir;
    setting_value(setting_member(Qapp::options, "out_dir"), out_dir);
    Qapp::make_absolute_qlp(out_dir);
    gPathstring log(out_dir);
    log.append("ana.log");
    Msg::log.open_logfile(log);
    Msg::log() << std::endl;
    Msg::log.put_time();
}

bool process_script(const gPathstring& script) {
    const gString saved = Baslen::GetStatus();
    open_analysis_log();
    Msg::log(Msg::status, Ana::msg_analyzing_input);
    Msg::log(Msg::status, Ana::msg_analyzing_script);
    Msg::log() << "  " << script << std::endl;

    bool ok = true;
    TempCopy copy(gFileSystem::get_temp_file_name(gString("~ql")));
    if (copy.path().empty()) {
        // No file could be made there: the message names the folder.
        const int err = errno;
        abort_with(gExcFatalErr(Baslen::msg_cannot_write.text,
                                Baslen::with_reason(gFileSystem::get_temp_path(), err)));
        ok = false;
    }
    const gSrcFile copy_file(copy.path(), script, 0);
    if (ok) {
        mpre_scan pre(1024);
        pre.grow_tokens(true);
        try {
            pre.set_infile(gSrcFile(script, gPathstring(), 0));
            pre.set_outfile(copy_file);
            if (pre.lex() != 0) {
                Msg::log(Msg::error, Ana::msg_preprocess_files);
                Msg::log(Msg::error_detail, Ana::msg_aborting);
                ok = false;
            }
        } catch (const gExcFatalErr& e) {
            abort_with(e, pre.infile(), pre.line());
            ok = false;
        }
        // A copy cut short would parse as a different script.
        if (pre.close_outfile() != 0 && ok) {
            Msg::log(Msg::error, Baslen::msg_cannot_write,
                     Baslen::with_reason(gString(copy.path()), pre.outfile_error()));
            Msg::log(Msg::error_detail, Ana::msg_aborting);
            ok = false;
        }
        // The script with its includes is more than the parser reads: the script is named,
        // never the program's own copy of it.
        struct stat st {};
        if (ok && platform::stat_at(copy.path(), st) == 0 && st.st_size > platform::max_read_size) {
            Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(script, EFBIG));
            Msg::log(Msg::error_detail, Ana::msg_aborting);
            ok = false;
        }
    }
    if (ok) {
        mdf_parse parser(150);
        parser.own_scanner().grow_tokens(true);
        try {
            parser.scanner()->set_infile(copy_file);
            if (parser.parse() != 0) {
                Msg::log(Msg::error, Ana::msg_parse_qlk);
                Msg::log(Msg::error_detail, Ana::msg_aborting);
                ok = false;
            }
        } catch (const gExcFatalErr& e) {
            abort_with(e, parser.infile(), parser.line());
            ok = false;
        }
    }
    Msg::log.close_logfile();
    Baslen::SetStatus(saved, true);
    return ok;
}

cRef<gQlkIO10> gQlkIO10::create() { return cRef<gQlkIO10>(new gQlkIO10); }

bool gQlkIO10::can_read(const char* path) {
    FILE* f = gSrcFile(gPathstring(path ? path : "")).open_read_text();
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

cRef<gString> gQlkIO10::read(const char* path, const char*) {
    return cRef<gString>(new gString(path ? path : ""));
}

bool gQlkIO10::write(cRef<gString>) { return false; }

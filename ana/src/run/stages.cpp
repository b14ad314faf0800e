#include "ana/stages.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/filesys.h"
#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "cpp_parse.h"
#include "cpre_scan.h"
#include "doc_parse.h"
#include "pas_parse.h"
#include "platform/filewriter.h"
#include "ppre_scan.h"

namespace {

void check_break() {
    if (Qapp::user_break)
        throw gExcUserBreak();
}

// Two blanks, the reported path and the kind suffix, on the plain log stream.
void log_file_line(const gSrcFile& f, const char* suffix) {
    Msg::log(Msg::plain) << "  " << f.opath() << suffix << std::endl;
}

// The pieces of the units' text read so far, each text once. A unit's pieces are never
// changed in place once it is read (what changes one works on a copy of its own), so units
// may share them as their placed copies do: most pieces are markers, breaks and blanks, and a
// project repeats many a phrase.
// The subentry texts are shared alike once their pieces are: a text equal to another piece
// for piece is held once.
class UnitPieces : public gGlobalObj {
public:
    void init() override {}
    void reset() override {
        pieces_ = {};
        texts_ = {};
    }
    void share(gSubText& text) {
        for (cRef<gString>& piece : text) {
            if (!piece)
                continue;
            auto [at, added] = pieces_.insert(piece);
            if (!added)
                piece = *at;
        }
    }
    void share(gDocUnit& unit) {
        unit.subentries.share(texts_, [this](gSubText& text) { share(text); });
    }

private:
    struct by_text {
        using is_transparent = void;
        std::size_t operator()(const cRef<gString>& p) const {
            return std::hash<std::string_view>()(std::string_view(*p));
        }
    };
    struct same_text {
        bool operator()(const cRef<gString>& a, const cRef<gString>& b) const {
            return static_cast<const std::string&>(*a) == static_cast<const std::string&>(*b);
        }
    };
    std::unordered_set<cRef<gString>, by_text, same_text> pieces_;
    gSubentries::pool texts_;
};

UnitPieces unit_pieces;

// The units of one parsed file keep their text in far fewer pieces from here on, share the
// pieces and the attribute maps alike, and note which markers it holds while it is at hand.
void join_unit_text(const gSrcFile& f) {
    for (auto* table : {&g_text_units, &g_unnamed_text_units}) {
        auto lines = table->file_map(f.opath());
        if (!lines)
            continue;
        for (auto& [line, unit] : *lines) {
            for (auto&& [name, text] : unit->subentries)
                text.join_plain_runs();
            unit_pieces.share(*unit);
            unit->note_markers();
            unit->attributes.share_alike(unit_attribute_maps());
        }
    }
}

const char* kind_suffix(const gSrcFile& f) {
    switch (f.type()) {
    case gSrcFile::cpp:
        return " (C/C++)";
    case gSrcFile::pascal:
        return " (Pascal/Delphi)";
    case gSrcFile::java:
    case gSrcFile::text:
        return " (Text)";
    }
    return " (Text)";
}

// A file that fails is left behind with the stage's message; the stage goes on.
void report_failed_file(const gMessage& msg) {
    Msg::log(Msg::error, msg);
    Msg::log(Msg::error_detail, Ana::msg_continuing);
}

void report_cannot_write(const gPathstring& path, int err) {
    Msg::log(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(gString(path), err));
    Msg::log(Msg::error_detail, Ana::msg_continuing);
}

// line: where the file's reader stood; a construct left unfinished names its own start.
void report_fatal_in_file(const gExcFatalErr& e, const gSrcFile& f, int line) {
    const auto* at = dynamic_cast<const gExcFatalAt*>(&e);
    const gString where = at          ? at->where().make_string()
                          : line > 0 ? gLoc(f, line).make_string()
                                     : gString(f.opath());
    // Counted: a file lost to a fatal error is a failed run, not a clean one.
    Msg::log(Msg::error) << where << ": " << e.msg() << std::endl;
    Msg::log(Msg::error_detail, Ana::msg_continuing);
}

std::string option_text(const cRef<cObj>& map, const char* key) {
    std::string text;
    setting_value(setting_member(map, key), text);
    return text;
}

bool inputs_unread_ = false;
// What the first input that could not be read was, and why, for the run's last line.
std::string first_unread_;

void note_unread(const std::string& what) {
    if (!inputs_unread_)
        first_unread_ = what;
    inputs_unread_ = true;
}

// Whether the input files were collected in this analysis, and none was found.
bool inputs_none_ = false;

// The list of the run's input files: a group's folder that is missing is an error of the run
// as one that cannot be listed is, and either leaves the run without a manual.
class InputList : public gFileList {
public:
    int reports = 0;

protected:
    void report(const gString& text) override {
        ++reports;
        if (report_code() == 2) {
            const std::string folder(text.substr(Baslen::txt_no_folder.size()));
            const gString told = Baslen::with_reason(gString(folder), ENOENT);
            note_unread(Baslen::msg_cannot_list.text + told);
            Msg::log(Msg::error, Baslen::msg_cannot_list, told);
            return;
        }
        note_unread(report_code() == 4 ? std::string(Baslen::msg_cannot_list.text + text)
                                       : std::string(text));
        gFileList::report(text);
    }
};

// Looks for files the way the run does, without a word about missing folders: the list of
// the run has reported them.
class FileProbe : public gFileList {
public:
    bool folder_missing = false;

protected:
    void report(const gString&) override { folder_missing = true; }
};

// A file that a group names without a wildcard and that is no longer there is named, else
// its part of the manual would vanish without a word. A group's masks select what is there;
// a missing folder has had its message.
void warn_missing_named_files(const gPathstring& cur_dir, const std::string& group,
                              const gString& folders, const gString& files) {
    std::list<gPathstring> names;
    gFileSystem::split_path_list(files, names, true);
    for (const gPathstring& name : names) {
        if (name.find_first_of("*?") != std::string::npos)
            continue;
        FileProbe probe;
        probe.cur_dir(cur_dir);
        probe.add(folders, gString(name), gFileList::Files);
        if (probe.size() == 0 && !probe.folder_missing)
            Msg::log(Msg::warning, Ana::msg_input_file_missing,
                     gString(name) + " (file group " + gString(group) + ")");
    }
}

// A group's folders as a message names them: absolute, as the run looks in them.
std::string shown_folders(const gPathstring& cur_dir, const gString& folders) {
    std::list<gPathstring> dirs;
    gFileSystem::split_path_list(folders, dirs, true);
    if (dirs.empty())
        dirs.push_back(cur_dir);
    std::string text = dirs.size() == 1 ? "folder " : "folders ";
    for (auto it = dirs.begin(); it != dirs.end(); ++it) {
        gPathstring dir(*it);
        dir.make_absolute(cur_dir);
        dir.normalize();
        text += (it == dirs.begin() ? "'" : ", '") + std::string(dir) + "'";
    }
    return text;
}

// The whole text file as one comment between the block markers.
bool copy_as_comment(const gSrcFile& f, const gSrcFile& out) {
    FILE* to = out.open_write_text();
    if (!to) {
        Msg::log(Msg::error, Baslen::msg_cannot_write,
                 Baslen::with_reason(gString(out.path()), errno));
        return false;
    }
    FILE* from = f.open_read_text();
    if (!from) {
        const int err = errno;
        std::fclose(to);
        note_unread(Baslen::msg_cannot_read.text + gSrcFile::failed_read(f.path(), err));
        Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(f.path(), err));
        return false;
    }
    std::fputs(gPreScanBase::begin_marker, to);
    char buf[8192];
    std::size_t n;
    // The text cannot close its frame: its "@_ql" is escaped as the preprocessors do it.
    gFrameEscape escape;
    std::string escaped;
    while ((n = std::fread(buf, 1, sizeof buf, from)) > 0) {
        if (Qapp::user_break) {
            std::fclose(from);
            std::fclose(to);
            throw gExcUserBreak();
        }
        escaped.clear();
        escape.append(escaped, buf, n);
        std::fwrite(escaped.data(), 1, escaped.size(), to);
    }
    if (std::ferror(from)) {
        const int err = errno;
        std::fclose(from);
        std::fclose(to);
        Msg::log(Msg::error, Baslen::msg_cannot_read, gSrcFile::failed_read(f.path(), err));
        return false;
    }
    std::fputs("@_qlecom\n", to);
    std::fclose(from);
    if (const int err = platform::close_written(to)) {
        report_cannot_write(out.path(), err);
        return false;
    }
    return true;
}

}  // namespace

bool inputs_unread() { return inputs_unread_; }

void reset_input_state() {
    inputs_unread_ = false;
    inputs_none_ = false;
    first_unread_.clear();
}

void note_input_unread(const std::string& what) { note_unread(what); }

std::string first_unread_input() { return first_unread_; }

bool no_input_files() { return inputs_none_; }

void collect_input_files() {
    gSrcFiles.clear();
    cRef<cObj> ana = Qapp::options / "ana";
    gSrcFile::set_cpp_ext(gString(option_text(ana, "cpp_ext")));
    gSrcFile::set_pas_ext(gString(option_text(ana, "pas_ext")));

    InputList list;
    std::string curdir;
    setting_value(setting_member(Qapp::options, "inputcurdir"), curdir);
    Qapp::make_absolute_qlp(curdir);
    list.cur_dir(gPathstring(curdir));
    if (cRef<cObj> groups = setting_member(Qapp::options, "inputfiles")) {
        // Numbered as the Input Files dialog lists them, from 1: the keys are the file's own.
        int number = 0;
        for (cIterObj it = groups->begin(); it.valid(); ++it) {
            ++number;
            const cRef<cObj>& group = it.valref();
            if (!group || cat::is_void(group))
                continue;
            const gString folders(option_text(group, "path"));
            const gString files(option_text(group, "files"));
            const std::size_t before = list.size();
            const int reports = list.reports;
            list.add(folders, files, gFileList::Files);
            // A group that found nothing is told (a mistyped pattern would otherwise leave its
            // part of the manual out without a word); one whose files an earlier group listed
            // found them all the same.
            if (list.size() == before && list.reports == reports) {
                FileProbe probe;
                probe.cur_dir(list.cur_dir());
                probe.add(folders, files, gFileList::Files);
                if (probe.size() == 0)
                    Msg::log(Msg::warning, Ana::msg_group_matches_nothing,
                             gString("file group " + std::to_string(number) + ", " +
                                     shown_folders(list.cur_dir(), folders) + ", files '" +
                                     std::string(files) + "'"));
            }
            warn_missing_named_files(list.cur_dir(), std::to_string(number), folders, files);
        }
    }
    inputs_none_ = list.size() == 0;
    for (const gFileInfo& info : list.entries())
        gSrcFiles.push_back(gSrcFile(info.path, gPathstring(), 0));
}

namespace {

// The sources that ended inside a comment, by their reported path: their code stops there.
std::set<std::string>& ending_in_comment() {
    static std::set<std::string> files;
    return files;
}

}  // namespace

void preprocess_files(const std::list<gSrcFile>& files) {
    Msg::log(Msg::status, Ana::msg_preprocessing);
    ending_in_comment().clear();
    cpre_scan cpre(1024);
    ppre_scan ppre(1024);
    cpre.grow_tokens(true);
    ppre.grow_tokens(true);
    gProgress progress(static_cast<int>(files.size()));
    progress.set_text(Ana::msg_preprocessing.text + " ");
    int k = 0;
    for (const gSrcFile& f : files) {
        check_break();
        gPreScanBase* scan = f.type() == gSrcFile::cpp      ? static_cast<gPreScanBase*>(&cpre)
                             : f.type() == gSrcFile::pascal ? static_cast<gPreScanBase*>(&ppre)
                                                            : nullptr;
        log_file_line(f, kind_suffix(f));
        gPathstring tmp = gFileSystem::get_temp_file_name(gString("~ql"));
        if (tmp.empty()) {
            // No file could be made there: the message names the folder.
            const int err = errno;
            report_cannot_write(gFileSystem::get_temp_path(), err);
            progress.step(1);
            continue;
        }
        gTmpFiles.push_back(tmp);
        gSrcFile out(tmp, f.opath(), ++k);
        // A copy cut short goes at once: on a full temporary folder it would keep the next
        // files from being written.
        const auto drop_copy = [&] {
            if (gFileSystem::remove_temp_file(tmp))
                gTmpFiles.pop_back();
        };
        try {
            if (scan) {
                scan->reset();
                scan->set_infile(f);
                scan->set_outfile(out);
                const bool failed = scan->lex() != 0;
                if (failed)
                    report_failed_file(Ana::msg_preprocess_files);
                if (scan->comment_open_at_end())
                    ending_in_comment().insert(f.opath().native());
                if (scan->close_outfile() != 0) {
                    report_cannot_write(tmp, scan->outfile_error());
                    drop_copy();
                } else if (!failed) {
                    gInputFiles.push_back(out);
                }
            } else if (copy_as_comment(f, out)) {
                gInputFiles.push_back(out);
            } else {
                drop_copy();
            }
        } catch (const gExcFatalErr& e) {
            // A source that could not be read is an input of the run lost.
            const std::string_view told(e.what());
            if (const std::size_t at = told.find(std::string_view(Baslen::txt_cannot_read));
                at != std::string_view::npos)
                note_unread(std::string(told.substr(at)));
            report_fatal_in_file(e, f, scan ? scan->line() : 0);
        }
        progress.step(1);
    }
}

void analyze_text_units(const std::list<gSrcFile>& files) {
    doc_parse parser(150);
    parser.own_scanner().grow_tokens(true);
    const gSettingsScope settings;
    Msg::log(Msg::status, Ana::msg_analyzing_text_units);
    gProgress progress(static_cast<int>(files.size()));
    progress.set_text(Ana::msg_analyzing_text_units.text + " ");
    for (const gSrcFile& f : files) {
        check_break();
        log_file_line(f, "");
        try {
            // The parser's reset also restarts its stacks.
            parser.reset();
            parser.scanner()->reset();
            parser.set_infile(f);
            if (parser.parse() != 0)
                report_failed_file(Ana::msg_analyze_text_units);
            join_unit_text(f);
        } catch (const gExcFatalErr& e) {
            report_fatal_in_file(e, f, parser.line());
        }
        progress.step(1);
    }
}

void analyze_code(const std::list<gSrcFile>& files) {
    cpp_parse cpp(150);
    pas_parse pas(150);
    cpp.own_scanner().grow_tokens(true);
    pas.own_scanner().grow_tokens(true);
    Msg::log(Msg::status, Ana::msg_analyzing_code);
    gProgress progress(static_cast<int>(files.size()));
    progress.set_text(Ana::msg_analyzing_code.text + " ");
    for (const gSrcFile& f : files) {
        check_break();
        gQLParseBase* parser = f.type() == gSrcFile::cpp      ? static_cast<gQLParseBase*>(&cpp)
                               : f.type() == gSrcFile::pascal ? static_cast<gQLParseBase*>(&pas)
                                                              : nullptr;
        if (parser) {
            log_file_line(f, kind_suffix(f));
            try {
                parser->reset();
                parser->scanner()->reset();
                parser->set_infile(f);
                parser->end_lies_in_comment = ending_in_comment().count(f.opath().native()) != 0;
                // A file whose only fault is the comment left open has been reported.
                if (parser->parse() != 0 &&
                    (!parser->end_lies_in_comment || parser->syntax_errors() > 0))
                    report_failed_file(Ana::msg_analyze_code);
            } catch (const gExcFatalErr& e) {
                report_fatal_in_file(e, f, parser->line());
            }
        }
        progress.step(1);
    }
}

namespace {

// A unit that neither its keyword nor a code element named ("@c: char to validate" with "@c"
// a unit keyword) stays an unnamed unit with its text, as the comment scanner treats a
// missing identifier; it is reported here unless that was done where it was read. As a class
// it selects no members. A keyword that reads no name leaves that to the code element: its
// unit without one is told by the check (msg_no_code_element).
bool unreported_without_name(gDocUnit& unit) {
    return !unit.unnamed_reported && unit.named_by_keyword && unit.qname().empty() &&
           unit.getattr("UNITTYPE") != "text";
}

void report_unit_without_name(gDocUnit& unit) {
    Msg::log(Msg::warning, Ana::msg_missing_unit_ident, gString(), unit.location.make_string());
    Msg::log(Msg::info_detail, Ana::msg_treating_unnamed);
    unit.unnamed_reported = true;
}

// A member or method unit without a name and without an element belongs to no class, and a
// script lists members and methods only under their class: it is listed with the free
// elements of its kind, a variable or a function, as a code element's kind follows its
// enclosing class. Its sections were checked as the user wrote them (before this).
void retype_unit_without_class(gDocUnit& unit) {
    if (unit.code_element || !unit.qname().empty())
        return;
    const gString type = unit.getattr("UNITTYPE");
    if (type == "method")
        unit.setattr("UNITTYPE", "function");
    else if (type == "member")
        unit.setattr("UNITTYPE", "var");
}

}  // namespace

namespace {

class AttributeMaps : public gGlobalObj {
public:
    gSharedMap<gString, gString>::pool maps;
    void init() override {}
    void reset() override { maps = {}; }
};

AttributeMaps attribute_maps;

}  // namespace

gSharedMap<gString, gString>::pool& unit_attribute_maps() { return attribute_maps.maps; }

void share_unit_text(gDocUnit& unit) { unit_pieces.share(unit); }

void check_documentation() {
    int total = 0;
    for (auto* table : {&g_text_units, &g_unnamed_text_units})
        for (auto f = table->begin(); f != table->end(); ++f)
            total += static_cast<int>(f->value->size());
    Msg::log(Msg::status, Ana::msg_checking_doc);
    const gSettingsScope settings;
    gProgress progress(total);
    progress.set_text(Ana::msg_checking_doc.text + " ");
    // One visit a unit while it is at hand: its check, its type, its attributes' map. Only the
    // report of the units without a name comes after all the checks' messages.
    // Which units are reported without a name is read in the same visit: the checks change
    // neither a unit's name nor a text unit's type.
    gSharedMap<gString, gString>::pool& maps = unit_attribute_maps();
    std::vector<gDocUnit*> without_name;
    for (auto* table : {&g_text_units, &g_unnamed_text_units}) {
        for (auto f = table->begin(); f != table->end(); ++f) {
            for (auto& [line, unit] : *f->value) {
                check_break();
                unit->check_missing();
                retype_unit_without_class(*unit);
                unit->attributes.share_alike(maps);
                if (unreported_without_name(*unit))
                    without_name.push_back(unit.get());
                progress.step(1);
            }
        }
    }
    for (gDocUnit* unit : without_name)
        if (!unit->unnamed_reported)
            report_unit_without_name(*unit);
    attribute_maps.reset();
    unit_pieces.reset();
}

void release_pairing_tables() {
    for (gGlobalObj* table : std::initializer_list<gGlobalObj*>{
             &g_code_elems, &g_left_out_elems, &g_trailing_doc_comments,
             &g_no_element_lines, &g_trailing_doc_lines, &g_leading_doc_lines,
             &g_enum_body_comments, &g_body_close_lines, &g_unnamed_close_lines,
             &g_enumerator_doc_comments, &g_macro_doc_comments, &g_forward_declarations})
        table->reset();
}

void delete_temp_files(const std::list<gSrcFile>&) {
    Msg::log(Msg::status, Ana::msg_deleting_temp);
    for (const gPathstring& p : gTmpFiles)
        if (!gFileSystem::remove_temp_file(p))
            Msg::log(Msg::error, Baslen::msg_cannot_remove, gString(p));
}

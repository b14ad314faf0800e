/*
 * Builds a Windows Help manual: RTF topic files, the contents file and the help project, and then
 * starts the help compiler on it. make_manual_out runs these steps in a fixed order. Pass 1
 * prepares the tree, storing short window names in its elements; pass 2 writes the RTF with its
 * topic footnotes and adds contents lines as it meets headlines. The passes share the gHlpOutput
 * object, whose browse, section and headline counters carry over from element to element. The
 * project file comes last, because it lists files, aliases and windows settled earlier.
 */
#include "rubrel/hlpoutput.h"

#include <cstdlib>
#include <memory>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "baslen/shellcmd.h"
#include "baslen/srcfile.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "hp_parse.h"
#include "platform/spawn.h"
#include "rubrel/rtfescape.h"
#include "rubrel/rtfloc.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"

namespace {

using iterator = gAtxTree::iterator;

// Start value of browse_number and also the sign that no unit with the letter 's' has come yet in
// this section. Numbers counted up from it keep eight digits, so 10000002 sorts before 10000010 as
// text too.
constexpr int no_browse_number = 10000000;
constexpr int cw_keepn = 106;
constexpr int cw_page = 379;
const char* const window_tail = ",,0xCE00,(255, 255, 226), (192, 192, 192),f3";

cRef<cObj> hlp_setting(const char* key) {
    cRef<cObj> m = Qapp::options / "hlp";
    // A void "hlp" group is caught before it is dereferenced for the key. Either miss gives an
    // empty reference, for which hlp_text supplies its default.
    if (cat::is_void(m))
        return cRef<cObj>();
    cRef<cObj> value = *m / key;
    return cat::is_void(value) ? cRef<cObj>() : value;
}

gString hlp_text(const char* key, const char* def) {
    return RTF::text_of(hlp_setting(key), def);
}

bool has_s(const gAtxSe& unit) {
    return Outbase::has_letter(unit.GetParm(3), 's');
}

int level_of(const gAtxSe& e) {
    return std::atoi(e.GetParm(0).c_str());
}

bool starts_with(const gString& text, const char* head) {
    return text.rfind(head, 0) == 0;
}

// The title of a unit: its first table-of-contents headline through the string template.
gString unit_title(gTreeWalker<gHlpProcessor2>& w, const iterator& unit) {
    iterator hdl;
    if (!w.tree()->SubtreeFind(HdlToc, hdl, unit))
        return gString();
    return w.processor->titles.get<gRtfStrProcessor>(w, hdl);
}

long spawn_detached(const std::vector<std::string>& argv, std::string* error) {
    return platform::spawn(argv, error, true);
}

}  // namespace

namespace RTF {
// Called through a pointer, so another starter can be put in its place. It must return a value
// below 0 on failure, which is what start_help_compiler tests.
process_starter start_process = &spawn_detached;
}  // namespace RTF

// ---- footnotes


gRtfSDParm make_footnote(const gString& mark, const gString& text, bool plain) {
    // The fixed parts are parsed once per thread: a run writes several footnotes a topic, and
    // lists share the entries of a parsed definition, which nothing changes (their counts are
    // not shared between threads).
    thread_local const struct Parts {
        // These pieces leave groups open and balance only in the order used below: the footnote's
        // group lies inside that of the reference, and the last piece closes both.
        gRtfSD reference{gString("{$style(footnote reference)"), gString("stdin"), 0};
        gRtfSD footnote{gString("{\\footnote\\pard\\plain $style(footnote text){$style(footnote reference)"),
                        gString("stdin"), 0};
        gRtfSD before_text{gString("} "), gString("stdin"), 0};
        gRtfSD end{gString("}}"), gString("stdin"), 0};
    } parts;
    gRtfSDParm list;
    list.append(parts.reference);
    // The mark is needed twice, once in the topic as the reference and once at the head of the
    // footnote itself.
    list.push_back(new gTextEntry(mark, true));
    list.append(parts.footnote);
    list.push_back(new gTextEntry(mark, true));
    list.append(parts.before_text);
    list.push_back(new gTextEntry(text, !plain));
    list.append(parts.end);
    return list;
}

// ---- window names

gString gWindowNames::short_name(const gString& name) {
    // A name seen before gets the same answer again, so a window's definition and the references
    // to it stay in step.
    auto known = names_.find(name);
    if (known != names_.end())
        return known->second;
    gString candidate(name.substr(0, max_length_));
    auto take = [&](const gString& c) {
        names_[name] = c;
        used_.insert(c);
        return c;
    };
    if (!used_.count(candidate))
        return take(candidate);
    // d is how many characters at the end are counted up. In the first round the tail is empty, n
    // is 0 and d becomes 1: with "windowna" taken, the last letter gives way to a digit and
    // "windown1" is tried.
    std::size_t d = 0;
    // Every round moves to a greater or a longer name; the bound only guards the loop.
    for (int round = 0; round < 100000; ++round) {
        if (candidate.size() >= d) {
            const std::string tail = candidate.substr(candidate.size() - d);
            long n = 0;
            if (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos &&
                tail.size() < 10)
                n = std::atol(tail.c_str());
            if (n == 0)
                d = 1;
            ++n;
            if (candidate.size() < d)
                candidate.clear();
            else
                candidate.replace(candidate.size() - d, d, std::to_string(n));
        } else {
            candidate.clear();
        }
        if (candidate.empty())
            return candidate;
        if (!used_.count(candidate))
            return take(candidate);
        gString nines(candidate);
        nines.replace(nines.size() - d, d, d, '9');
        if (used_.count(nines)) {
            candidate = nines;
            continue;
        }
        // The set is sorted, so the entry just below the nines is the highest one taken in this
        // range. With "windown1" and "windown3" in use and "windown9" free, the search goes on
        // from "windown3" and settles on "windown4".
        auto below = used_.lower_bound(nines);
        if (below == used_.begin())
            return name;
        --below;
        candidate = *below;
    }
    return name;
}

// ---- target output

gHlpOutput::gHlpOutput() : rtf_template(new gRtfTemplate) {
    cat::convert_value(hlp_setting("splitlevel"), splitlevel);
    cat::convert_value(hlp_setting("simpleindex"), simpleindex);
    indexsep = hlp_text("indexsep", ":");
    indexsubst = RTF::text_of(Qapp::options / "indexsubst", "~");
}

gHlpOutput::~gHlpOutput() { rtf_template = cRef<gRtfTemplate>(); }

bool gHlpOutput::make_manual_out() {
    const gString out_dir = hlp_text("out_dir", "");
    bool master = true;
    for (auto& entry : atx_files) {
        // Checked on the name as given, before make_absolute puts the output directory in front. A
        // later file that fails loses its name and is left out of the project's file list; the
        // first one ends the build.
        if (!RTF::stays_inside(entry.outfile)) {
            Msg::log(Msg::error, Baslen::msg_cannot_write,
                     Baslen::with_reason(entry.outfile, Baslen::txt_leads_outside));
            if (master)
                return false;  // no name for the build's files
            entry.outfile = gPathstring();
            continue;
        }
        // The first file lends its name to the whole build: "guide.rtf" leads to "guide.cnt",
        // "guide.hpj" and "guide.hlp". hlp_name is taken before the path is made absolute and so
        // stays as short as it was given.
        if (master) {
            gPathstring name(entry.outfile);
            name.make_absolute(out_dir);
            cnt.close();
            hpj.close();
            cnt_path = name;
            cnt_path.set_extension("cnt");
            hpj_path = name;
            hpj_path.set_extension("hpj");
            hlp_name = entry.outfile;
            hlp_name.set_extension("hlp");
            master = false;
        }
        entry.outfile.make_absolute(out_dir);
        entry.outfile.set_extension("rtf");
    }
    if (rtf_template->read(hlp_text("cur_style", "")) != 0)
        return false;
    // Filled only now, when every outfile has its final directory and extension.
    rtf_template->file_table.fill(atx_files);
    RTF::current_template = rtf_template;
    // The destructor clears the running flag on every way out of this function, early returns and
    // exceptions included.
    struct HelpOutputRunning {
        HelpOutputRunning() {
            RTF::help_output_running = true;
            RTF::help_keyword_told = false;
            RTF::help_letter_told = false;
        }
        ~HelpOutputRunning() { RTF::help_output_running = false; }
    } help_output_running;

    cnt.open(cnt_path, gOutStream::overwrite_note, gOutStream::f_out | gOutStream::f_trunc);
    if (!cnt.is_open())  // reported by the stream
        return false;
    cnt << ":Base " << hlp_name << '\n';
    // Done before pass 1 asks for the units' window names, so that the defined types get first
    // choice of the short ones. topic_head later compares units with these short names.
    for (auto& type : wintypes)
        type.second.name = short_window_name(type.second.name);

    Msg::log(Msg::status, RTF::msg_transforming, gString(), gString());
    cRef<gTreeWalker<gHlpProcessor1>> w1(new gTreeWalker<gHlpProcessor1>(*this));
    push_walker(*w1);
    Qapp::progress.pos(0);
    if (!w1->run())
        return false;

    // Has to come between the passes, since pass 2 substitutes hid_aliases in its tree.
    resolve_hid_aliases();
    Msg::log(Msg::status, RTF::msg_gen_hlp_files, gString(), gString());
    cRef<gTreeWalker<gHlpProcessor2>> w2(new gTreeWalker<gHlpProcessor2>(*this));
    push_walker(*w2);
    w2->copy_state(*w1);
    Qapp::progress.pos(0);
    if (!w2->run())
        return false;
    cnt.close();

    read_hm_files();
    hpj.open(hpj_path, gOutStream::overwrite_note, gOutStream::f_out | gOutStream::f_trunc);
    if (!hpj.is_open())  // reported by the stream
        return false;
    write_help_project(gPathstring(hlp_text("cur_hpj", "")));
    // Both the contents file and the project file are closed before the help compiler starts, so
    // that it does not meet a half-written file.
    hpj.close();
    gOutStream::report_unwritten();
    start_help_compiler();

    const gPathstring atc(RTF::text_of(Qapp::options / "atc_file", ""));
    Msg::log() << std::endl;
    Msg::log() << atc.file_name() << (atc.empty() ? "" : " - ");
    Msg::log.put_summary();
    Msg::log() << std::endl;
    return true;
}

// ---- contents file

void gHlpOutput::write_contents_entry(int level, const gString& title, const gString& context,
                                      const gString& window, bool book) {
    cnt_prev_level = cnt_level;
    cnt_level = level;
    // The contents file is read in the help files' code page, as the topic file's "\'hh".
    gString t(ansi_text(title));
    // An entry is one line with '=' between title and context, so line breaks in a title become
    // spaces and its own '=' is escaped.
    t.replace_all("\r\n", " ");
    t.replace_all("\n", " ");
    t.replace_all("=", "\\=");
    if (book) {
        // A book takes two lines: the heading, then its own topic one level deeper. At level 1
        // this gives "1 Title" and "2 Title=context>window", and cnt_level is left at 2.
        cnt << cnt_level << ' ' << t << '\n';
        ++cnt_level;
    } else if (cnt_level < cnt_prev_level) {
        // Coming back to level 1 from a deeper level, the topic gets a heading of its own: "1
        // Title", followed by "2 Title=context>window".
        if (cnt_level <= 1) {
            cnt_level = 1;
            cnt << "1 " << t << '\n';
            cnt_level = 2;
        } else {
            --cnt_level;
        }
    }
    cnt << cnt_level << ' ' << t << '=' << context << '>' << window << '\n';
}

// ---- keywords

gString gHlpOutput::make_keyword(int level, const gString& p1, const gString& p2,
                                 const gString& p3, const gString& p4,
                                 const gString& p5) const {
    // Level 1 files the entry under p2, level 2 under p4, with indexsubst standing where the
    // keyword was cut out. With "Print", " " and "setup" as p2 to p4 and the default signs, level
    // 1 gives "Print; Print:setup" and level 2 gives "setup; setup:Print ~". An empty keyword
    // yields an empty string, and a keyword on its own is returned unchanged.
    gString keyword, rest;
    if (level == 1) {
        if (p2.empty())
            return gString();
        if (p1.empty() && p3.empty() && p4.empty() && p5.empty())
            return p2;
        keyword = p2;
        rest = p1.empty() ? gString(p3 + p4 + p5) : gString(p1 + indexsubst + p3 + p4 + p5);
    } else if (level == 2) {
        if (p4.empty())
            return gString();
        if (p1.empty() && p2.empty() && p3.empty() && p5.empty())
            return p4;
        keyword = p4;
        if (p1.empty() && p2.empty() && p3.empty())
            rest = p5;
        else
            rest = p1 + p2 + p3 + indexsubst + p5;
    } else {
        return gString();
    }
    gString result = keyword + "; ";
    gString trimmed(keyword);
    // Blanks are cut on both sides of the separator only; the keyword standing alone in front
    // keeps its own.
    trimmed.wsp_rmright();
    rest.wsp_rmleft();
    if (!rest.empty())
        result += trimmed + indexsep + rest;
    return result;
}

gString gHlpOutput::collect_keywords(gTreeWalker<gHlpProcessor2>& w, const iterator& unit) {
    gString result;
    gAtxTree& t = *w.tree();
    iterator it = unit;
    for (++it; it != t.end(); ++it) {
        const gAtxSe& e = **it;
        const gAtxSym sym = e.GetIndex();
        if (sym == Incl_atx || sym == Section)
            break;
        if (sym == Unit) {
            // The search runs past units that topic_head merges into this topic, and stops at a
            // unit that starts a new one: one without 's', or one with a title at a level up to
            // splitlevel. The two conditions must be kept in step.
            if (!has_s(e))
                break;
            if (level_of(e) <= splitlevel && !unit_title(w, it).empty())
                break;
        }
        if (sym != Xe)
            continue;
        // RTF's own marks escaped; the footnote's text entry takes them back and escapes the
        // whole text as it is written, letters beyond ASCII included (once, not twice).
        gString p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = rtf_marks_escaped(RTF::help_keyword_text(e.GetParm(i + 1)));
        // One Xe element can add two entries, one for each level; a level without a keyword adds
        // none.
        for (int level = 1; level <= 2; ++level) {
            const gString k = make_keyword(level, p[0], p[1], p[2], p[3], p[4]);
            if (!k.empty())
                result += k + "; ";
        }
    }
    return result;
}

// ---- help project file

std::optional<gHpjProject> gHlpOutput::read_help_project_template(
    const gPathstring& template_path) {
    gHpjProject project;
    auto parser = std::make_unique<hp_parse>(150);
    Msg::log(Msg::status, RTF::msg_reading_hpj_template, gString(), gString());
    Msg::log() << "  " << template_path << std::endl;

    auto rejected = [&](const gString& text, const gString& location) {
        Msg::log(Msg::error, RTF::msg_hpj_template_error, text, location);
        Msg::log(Msg::error_detail, RTF::msg_default_hpj, gString(), gString());
    };
    try {
        parser->project(&project);
        parser->set_infile(gSrcFile(template_path, gPathstring(), 0));
        parser->scanner()->reset();
        if (parser->parse() == 0)
            return project;
        rejected(template_path, gString());
    } catch (const gExcErrMax&) {
        // These two exceptions are meant for the caller and are passed on. Clauses are tried in
        // order, so both must stand ahead of the general ones, which turn a failure into a message
        // and an empty result.
        throw;
    } catch (const gExcUserBreak&) {
        throw;
    } catch (const std::exception& e) {
        rejected(gString(e.what()), template_path);
    } catch (const char* s) {
        rejected(gString(s), template_path);
    } catch (...) {
        rejected(gString(), template_path);
    }
    return std::nullopt;
}

bool gHlpOutput::write_help_project(const gPathstring& template_path) {
    std::optional<gHpjProject> project = read_help_project_template(template_path);
    // emplace leaves a type alone that is already defined under one of these names; otherwise it
    // is added with an empty definition. Both writers below rely on the four being there.
    for (const char* name : {"autof", "autoa", "autoe", "autoh"})
        wintypes.emplace(gString(name), tWinTypeEntry{gString(name), gString()});

    Msg::log(Msg::status, RTF::msg_writing_hpj, gString(), gString());
    Msg::log() << "  " << hpj_path << std::endl;
    return project ? write_hpj_merged(*project) : write_hpj_default();
}

namespace {

// The characters between the quotes of an INDEX_SEPARATORS value ("=\";,\"").
gString separators_of(const gString& value) {
    // For the value "=\";,\"" the first search skips the equals sign and the quote and the second
    // skips the closing quote, leaving ";,". A value with nothing between the quotes gives an
    // empty string.
    const std::size_t from = value.find_first_not_of("\" =");
    const std::size_t to = value.find_last_not_of("\" ");
    return from != std::string::npos && to >= from ? gString(value.substr(from, to - from + 1))
                                                   : gString();
}

}  // namespace

bool gHlpOutput::write_hpj_merged(gHpjProject& project) {
    gHpjEntries& options = project["[OPTIONS]"];
    // Values carry their own "=", because write_entries puts key and value side by side with
    // nothing between them.
    options["CNT"] = "=" + cnt_path;
    options["HLP"] = "=" + hlp_name;
    gString& title = options["TITLE"];
    title.assign(1, '=');
    title += ansi_text(projecttitle());
    gString& separators = options["INDEX_SEPARATORS"];
    // The index separator must be among those the help compiler splits at. With ":" and a template
    // value of "=\";,\"" the result is "=\":;,\""; a value that already contains it is left as it
    // is.
    if (separators.find(indexsep) == std::string::npos)
        separators = "=\"" + indexsep + separators_of(separators) + "\"";

    gHpjEntries& files = project["[FILES]"];
    // The template's own file list is dropped; the project names only the files of this build.
    files.clear();
    for (const auto& entry : atx_files)
        if (!entry.outfile.empty())
            files[entry.outfile] = gString();

    gHpjEntries& windows = project["[WINDOWS]"];
    // Template windows are looked up by their long names and filed under the short ones, and those
    // without a known type fall away. Types the template lacks are then added from their
    // definitions.
    gHpjEntries rebuilt;
    for (const auto& w : windows) {
        auto type = wintypes.find(w.first);
        if (type != wintypes.end())
            rebuilt[type->second.name] = w.second;
    }
    for (const auto& type : wintypes)
        if (!rebuilt.count(type.second.name))
            rebuilt[type.second.name] = "=\"" + type.second.definition + "\"" + window_tail;
    windows = rebuilt;

    auto write_entries = [this](const gHpjEntries& entries) {
        for (const auto& e : entries)
            hpj << e.first << e.second << '\n';
    };
    // A template section is written after the generated lines and then taken out.
    auto write_section_tail = [&](const char* name) {
        auto section = project.find(name);
        if (section == project.end())
            return;
        write_entries(section->second);
        hpj << '\n';
        // Without this the section would be printed a second time by the loop over the remaining
        // sections.
        project.erase(section);
    };

    hpj << "[OPTIONS]\n";
    write_section_tail("[OPTIONS]");
    hpj << "[ALIAS]\n";
    // An alias is written only if its key is among the help ids of this manual.
    for (const auto& alias : hid_aliases)
        if (help_ids.contains(alias.key))
            hpj << alias.key << '=' << alias.value << '\n';
    write_section_tail("[ALIAS]");
    hpj << "[MAP]\n";
    for (const auto& file : hm_file_list)
        hpj << "#include " << file << '\n';
    write_section_tail("[MAP]");
    for (const auto& section : project) {
        hpj << section.first << '\n';
        write_entries(section.second);
        hpj << '\n';
    }
    return true;
}

// Used when no template could be read, so every section the project needs is spelled out here.
bool gHlpOutput::write_hpj_default() {
    hpj << "[OPTIONS]\n"
        << "HCW=0\n"
        << "NOTES=0\n"
        << "LCID=0x407 0x0 0x0 ;Deutsch (Deutschland)\n"
        << "REPORT=Yes\n"
        << "CNT=" << cnt_path << '\n'
        << "INDEX_SEPARATORS=\"" << indexsep << "\"\n"
        << "HLP=" << hlp_name << '\n'
        << '\n'
        << "[FILES]\n";
    for (const auto& entry : atx_files)
        if (!entry.outfile.empty())
            hpj << entry.outfile << '\n';
    hpj << '\n' << "[WINDOWS]\n";
    for (const auto& type : wintypes)
        hpj << type.second.name << "= \"" << type.second.definition << '"' << window_tail << '\n';
    hpj << "[CONFIG]\n"
        << "BrowseButtons()\n"
        << "[BUILDTAGS]\n"
        << "[ALIAS]\n";
    for (const auto& alias : hid_aliases)
        hpj << alias.key << '=' << alias.value << '\n';
    hpj << "[MAP]\n";
    for (const auto& file : hm_file_list)
        hpj << "#include " << file << '\n';
    return true;
}

// ---- help compiler

gPathstring find_help_compiler() {
    // The compiler is found through the system's open command for ".hpj" files. Its "%1"
    // placeholder is removed, as the project is passed as a separate argument; with no command
    // registered the path is empty.
    gString line(get_shell_cmd("open", ".hpj"));
    if (line.empty())
        return gPathstring();
    line.replace_all("%1", "");
    gPathstring path(line);
    path.normalize();
    return path;
}

void gHlpOutput::start_help_compiler() {
    const gPathstring path = find_help_compiler();
    // The lower-case copy serves the comparison only; the command started below keeps its original
    // spelling.
    gString lower(path);
    lower.tolower();
    if (lower.find("hcw.exe") == std::string::npos) {
        Msg::log(Msg::error, RTF::msg_hcw_missing, gString(), gString());
        // The path as the text too, so that the sentence names the file it means.
        Msg::log(Msg::error_detail, RTF::msg_install_hcw, hpj_path, hpj_path);
        return;
    }
    gString command(path);
    // The name goes into an argument list, not a command line, so quotes around it would count as
    // part of the file name.
    command.replace_all("\"", "");
    command.wsp_rmleft();
    command.wsp_rmright();
    // The project file is one argument and never passes for an option.
    std::string project = hpj_path;
    if (!project.empty() && project[0] == '-')
        project = "./" + project;
    std::string error;
    if (RTF::start_process({command, "/C", "/R", "/E", project}, &error) < 0)
        Msg::log(Msg::error, RTF::msg_cannot_start_hcw, command, gString());
}

// ---- pass 1

bool gHlpProcessor1::process(W& w) {
    collect_bookmarks(w);
    collect_help_ids(w);
    select_units(w);
    make_topics(w);
    // A bookmark that repeats its unit's help id would define the context twice.
    gAtxTree& t = *w.tree();
    // Holds the help id of the unit met last, so each bookmark is compared with the nearest unit
    // before it in the walk. The iterator has to be taken back from remove_alone, because the
    // element it stood on is gone.
    gString id;
    for (iterator it = t.begin(); it != t.end(); ++it) {
        const gAtxSe& e = **it;
        if (e.GetIndex() == Unit)
            id = e.GetParm(6);
        else if (e.GetIndex() == Bookmark && e.GetParm(0) == id)
            it = Outbase::remove_alone(t, it);
    }
    return true;
}

bool gHlpProcessor1::start_element(W&, const iterator& it) {
    gAtxSe& e = **it;
    if (e.GetIndex() == Unit) {
        // The short name replaces parameter 1, where pass 2 reads it for the window footnote and
        // the contents entry; the full name stays in parameter 7.
        e.SetParm(1, output->short_window_name(e.GetParm(7)));
        Qapp::progress.step(1);
    } else if (e.GetIndex() == Cref) {
        e.SetParm(0, output->short_window_name(e.GetParm(2)));
    }
    return true;
}

// ---- pass 2

gHlpProcessor2::gHlpProcessor2(gHlpOutput& out)
    : gOnlineProcessor(out), fmt_stack(new gRtfFmtStack) {}

gHlpProcessor2::~gHlpProcessor2() { stream.close(); }

bool gHlpProcessor2::begin_doc(W& w) {
    RTF::begin_document(stream, *fmt_stack, w.outfile());
    return true;
}

bool gHlpProcessor2::end_doc(W&) { return RTF::end_document(stream, *fmt_stack); }

bool gHlpProcessor2::process(W& w) {
    RTF::substitute_aliases(*w.tree(), output->hid_aliases);
    return true;
}

void gHlpProcessor2::pend_table_definition(W& w, const iterator& it, const gRtfSD& def) {
    if (def.open_count() <= 0)
        return;
    for (const auto& level : render_tmp_td<gRtfTDProcessor>(w, it))
        output->rtf_template->pending_table_definitions.push_back(level);
}

void gHlpProcessor2::write(const iterator& it, const gRtfSDParm& entries) {
    if ((*it)->GetIndex() == Xe && output->simpleindex)
        return;  // its keywords are in the topic's "K" footnote
    if (entries.empty())
        return;
    // Expanded into a new list, as the entries may be the style's own and are used again for the
    // next element of that style.
    gRtfSDParm out;
    out.reserve(entries.size());
    entries.expand_to(out, output->rtf_template, fmt_stack.get(), *it, true, true, true);
    stream << out;
}

bool gHlpProcessor2::start_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    // The style's entries, shared: expanding leaves them as they are. A topic's head, a
    // contents entry and keep-with-next go into a list of the element's own.
    const gRtfSD& pre = w.style_stack.back()->pre;
    pend_table_definition(w, it, pre);
    gRtfSDParm def;
    const gAtxSe& e = **it;
    switch (e.GetIndex()) {
    case Unit:
        def = gRtfSDParm(pre);
        topic_head(w, it, def);
        break;
    case Hdline:
        // topic_head sets the count to 0 for each new topic, so only the first headline in a topic
        // gets the extra entry. Merged units do not restart it.
        if (++output->headline_count == 1) {
            def = gRtfSDParm(pre);
            def.push_back(new gRtfEntry(cw_keepn));
        }
        break;
    case HdlToc:
        def = gRtfSDParm(pre);
        contents_headline(w, it, def);
        break;
    case Section:
        // Starting the numbers afresh also keeps the section's first unit from being merged into
        // the topic before it.
        output->browse_number = no_browse_number;
        ++output->section_number;
        break;
    default:
        break;
    }
    // An empty def means that the element had nothing to add, and the shared style entries are
    // written without a copy.
    write(it, def.empty() ? static_cast<const gRtfSDParm&>(pre) : def);
    if (e.GetIndex() == PlainText) {
        // The element's own text follows the style's opening entries. This list is local, so it
        // can be expanded in place.
        gRtfSDParm text(cRef<gRtfSDEntry>(new gTextEntry(e.GetText(), false)));
        text.expand(output->rtf_template, fmt_stack, *it, true, true, true);
        stream << text;
    }
    return true;
}

bool gHlpProcessor2::end_element(W& w, const iterator& it) {
    if (w.style_stack.empty() || !w.style_stack.back())
        throw gExcNoInfoAvail(Outbase::txt_no_style_def);
    const gRtfSD& post = w.style_stack.back()->post;
    pend_table_definition(w, it, post);
    write(it, post);
    return true;
}

void gHlpProcessor2::topic_head(W& w, const iterator& it, gRtfSDParm& def) {
    gHlpOutput& out = *output;
    const gAtxSe& e = **it;
    const bool s = has_s(e);
    gRtfSDParm head;
    const gString& help_id = e.GetParm(6);
    // Written for merged units too, so that a jump to the help id still finds its place inside the
    // larger topic.
    if (!help_id.empty())
        head.append(make_footnote("#", help_id));
    const gString title = unit_title(w, it);
    // A unit joins the running topic if it has the letter 's', is not the first such unit in its
    // section, and either has no title or lies deeper than splitlevel. With a splitlevel of 2, a
    // titled unit at level 3 is merged and one at level 2 opens a new topic.
    const bool merged =
        s && out.browse_number != no_browse_number && (title.empty() || level_of(e) > out.splitlevel);
    if (!merged) {
        out.headline_count = 0;
        const gString& window = e.GetParm(1);
        if (!title.empty()) {
            head.append(make_footnote("$", title, true));
        } else {
            head.append(make_footnote("$", "Quillory-Autohdl"));
            if (!starts_with(window, "auto"))
                Msg::log(Msg::info, RTF::msg_auto_title, gString(), gRtfLoc());
        }
        if (out.simpleindex) {
            const gString keywords = out.collect_keywords(w, it);
            if (!keywords.empty())
                head.append(make_footnote("K", keywords));
        }
        if (!window.empty() && window != "popup" && !starts_with(window, "auto")) {
            // Window types carry their short names by now.
            bool defined = false;
            for (const auto& type : out.wintypes)
                defined = defined || type.second.name == window;
            if (defined)
                head.append(make_footnote(">", window));
            else
                Msg::log(Msg::warning, RTF::msg_undefined_wintype, window, gRtfLoc());
        }
        // Section and browse number are joined as text: the first such topic in section 2 gets
        // "210000000". Merged units also use up a number, so the sequence can have gaps but stays
        // in rising order.
        if (s)
            head.append(make_footnote("+", std::to_string(out.section_number) +
                                               std::to_string(out.browse_number)));
        // Put in front of all footnotes, which must belong to the new topic. Until a unit with 's'
        // has been counted in the section, no such entry is written.
        if (out.browse_number != no_browse_number)
            head.push_front(new gRtfEntry(cw_page));
    }
    if (s)
        ++out.browse_number;
    // The head goes ahead of the style's own entries, so the footnotes stand at the very start of
    // the topic.
    def.insert(def.begin(), head.begin(), head.end());
    Qapp::progress.step(1);
    // contents_headline counts from here, so its numbers start again at 1 in every unit, merged or
    // not.
    headline_number = 0;
}

// "QL_S", the number of the headline in its unit and the unit's help ID. A unit without a
// help ID would give every unit the same id; its bookmark stands in for the help ID then,
// and a running number is added should that id be taken already.
gString gHlpProcessor2::contents_context(const iterator& unit) {
    // The second headline of a unit with help id "intro" gets "QL_S2intro". With no help id and a
    // bookmark "bm", the first gets "QL_S1bm", and "QL_S1bm_1" if that one is taken.
    const gString head = "QL_S" + std::to_string(headline_number);
    const gString& help_id = (*unit)->GetParm(6);
    if (!help_id.empty())
        return head + help_id;
    gString bookmark;
    if (unit.has_children()) {
        iterator c = unit;
        // Only direct children are looked at, and the first bookmark among them is used. The
        // last-sibling test must come before the step, which would otherwise leave the unit.
        for (++c;; c.skip_children()) {
            if ((*c)->GetIndex() == Bookmark) {
                bookmark = (*c)->GetParm(0);
                break;
            }
            if (c.is_last_sibling())
                break;
        }
    }
    gString context = head + bookmark;
    // The insert both tests the id and reserves it, so a rejected candidate leads straight to the
    // next number.
    for (int n = 1; !output->unit_contexts.insert(context).second; ++n)
        context = head + bookmark + "_" + std::to_string(n);
    return context;
}

void gHlpProcessor2::contents_headline(W& w, const iterator& it, gRtfSDParm& def) {
    gAtxTree& t = *w.tree();
    iterator unit;
    if (!t.UpFind(Unit, unit, it)) {
        gString where('\n');
        where += gRtfLoc();
        where += RTF::txt_no_containing_unit;
        Outbase::internal_error("rubrel/hlpoutput", 274, where);
        return;
    }
    // Units without the letter 's' get no contents entry, and their headlines keep just the
    // style's entries.
    if (!has_s(**unit))
        return;
    gString title = titles.get<gRtfStrProcessor>(w, it);
    title.wsp_rmright();  // the headline's own line end is no part of the title
    ++headline_number;
    const gString context = contents_context(unit);
    const int level = level_of(**it);
    // A book when the next contents headline before the next include lies deeper.
    bool book = false;
    // Only the nearest following headline decides: at level 1, a next one at level 2 makes this a
    // book, while another at level 1 or an include in between makes it a plain topic.
    iterator next = it;
    for (++next; next != t.end(); ++next) {
        const gAtxSym sym = (*next)->GetIndex();
        if (sym == Incl_atx)
            break;
        if (sym == HdlToc) {
            book = level_of(**next) > level;
            break;
        }
    }
    output->write_contents_entry(level, title, context, (*unit)->GetParm(1), book);
    // The same context goes into the contents file and into this footnote; the contents line finds
    // its target by that match. It stands before the headline's text, so the jump lands on the
    // headline.
    const gRtfSDParm note = make_footnote("#", context);
    def.insert(def.begin(), note.begin(), note.end());
}

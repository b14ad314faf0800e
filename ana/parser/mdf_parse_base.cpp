/*
 * Turns the commands of a document script into formatting text, template settings and executable
 * commands, and finally into the master file. Text commands return lists of "@" pieces that can
 * stand inside one another. open_definition points templ at the named entry and the setters called
 * after it write there; while templ is null they store nothing. Document commands become gCmd
 * objects that start_commands strings together, and document executes them on the units that
 * run_stages has analyzed. Fields such as link_line, table_columns, row_cells and
 * default_section_pending carry state from one call to the next, so the order of calls matters.
 */
#include "mdf_parse_base.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/atcmaster.h"
#include "ana/atxwrite.h"
#include "ana/docfilter.h"
#include "ana/docmanager.h"
#include "ana/names.h"
#include "ana/outcmd.h"
#include "ana/qlattr.h"
#include "ana/secthead.h"
#include "ana/setting.h"
#include "ana/stages.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "doc_parse_base.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"
#include "mdf_tokens.h"

namespace {

using List = mdf_parse_base::List;

// Each text becomes an item of its own, which matters to code that looks for a whole item, as cref
// does with "@cref".
List pieces(std::initializer_list<gString> texts) {
    List l = mdf_parse_base::new_list();
    for (const gString& t : texts)
        *l << t;
    return l;
}

// The items of a list or text parameter; none for a missing one.
const gStrList& list_at(const gActParList& pars, std::size_t n) {
    // Static, because a reference is returned and must outlive the call. Parameter numbers start
    // at 1: the test guards against an n above the count, not against 0.
    static const gStrList none;
    return n <= pars.count() ? pars.at(n).values : none;
}

gString text_at(const gActParList& pars, std::size_t n) {
    return n <= pars.count() ? pars.text_at(n) : gString();
}

// The attributes a script may name are the members of the "attr" option; outattr and nofilter_cmd
// ask here before they use a name.
bool attr_defined(const gString& name) {
    return static_cast<bool>(setting_member(Qapp::options / "attr", name));
}

cRef<cObj> string_value(const gString& s) { return cat::make_valobj(std::string(s)); }

void follow_up(const gMessage& text) { Msg::log(Msg::error_detail, text); }

}  // namespace

// Gives the three token kinds that carry text a string of their own in mdf_token_value. When the
// scanner has no value the string is empty, so the parser finds one for each of these tokens.
int mdf_parse_scan::lex() {
    int token = mdf_scan::lex();
    if (token == MDF_WORD || token == MDF_PWORD || token == MDF_SUBENTRY) {
        cRef<gPString> value = take_value();
        mdf_token_value.str = new gPString(value ? *value : gPString());
    }
    return token;
}

// Puts back the state that would otherwise leak from one script into the next: an open template,
// collected link lines, section names, and the default section already taken.
void mdf_parse_base::reset() {
    gQLParseBase::reset();
    templ = cRef<cMapObj>();
    default_section_pending = true;
    link_line.clear();
    section_names_.clear();
}

gActPar* mdf_parse_base::predicate(const gString& name, bool equal, const gStrList& values) {
    return new gActPar(doc_predicate(*this, name, values, equal));
}

// The current file and line go in with the option, so that a later complaint about its value can
// point at the option instead of the end of the command.
void mdf_parse_base::add_option(gActParList& pars, const gString& name, const gString& value) {
    pars.set_option(gOption{name, value}, infile(), line());
}

// ---- Text ----

List mdf_parse_base::wrap(const char* command, gActParList& pars) {
    // A failed check gives an empty list, not a null one: callers append or dereference the result
    // without a test, as unit_crefll does.
    if (!check_cmd_args(command, pars))
        return new_list();
    List l = pieces({gString("@") + command + "{"});
    *l << list_at(pars, 1) << gString("}");
    return l;
}

List mdf_parse_base::ul(gActParList& pars) {
    if (!check_cmd_args("ul", pars))
        return new_list();
    // The style is optional: without a second parameter the result starts with "@ul<>{". It is
    // escaped because it stands between angle brackets.
    gString style = pars.count() == 2 ? atx_escape(text_at(pars, 2)) : gString();
    List l = pieces({"@ul<" + style + ">{"});
    *l << list_at(pars, 1) << gString("}");
    return l;
}

List mdf_parse_base::fontsize(gActParList& pars) {
    if (!check_cmd_args("fontsize", pars))
        return new_list();
    gString size = text_at(pars, 1);
    // A bad size costs only the size: the text is kept and set at 100%. Compare tab, where a bad
    // width drops the command, since there is no text to save.
    if (!norm_percent(size)) {
        error(Msg::error, Ana::msg_invalid_font_size, size);
        size = "100%";
    }
    List l = pieces({"@fontsize<" + size + ">{"});
    *l << list_at(pars, 2) << gString("}");
    return l;
}

List mdf_parse_base::fmt(gActParList& pars) {
    if (!check_cmd_args("fmt", pars))
        return new_list();
    List l = pieces({"@fmt<" + atx_escape(text_at(pars, 1)) + ">{"});
    *l << list_at(pars, 2) << gString("}");
    return l;
}

List mdf_parse_base::dfn(gActParList& pars) {
    if (!check_cmd_args("dfn", pars))
        return new_list();
    // The defined text is used twice: joined to one escaped string as the second of the five
    // fields of an index entry, then as the visible text. For "heap" the pieces are "@_qlxe",
    // "<><heap><><><> ", "@dfn{", "heap" and "}".
    const gStrList& text = list_at(pars, 1);
    List l = pieces({"@_qlxe", "<><" + atx_escape(text.make_string("")) + "><><><> ", "@dfn{"});
    *l << text << gString("}");
    return l;
}

List mdf_parse_base::tab(const char* command, gActParList& pars) {
    if (!check_cmd_args(command, pars))
        return new_list();
    // An empty number is how norm_length tells that the text is no length; the unit is looked at
    // only when there is a number.
    auto [number, unit] = norm_length(text_at(pars, 1));
    if (number.empty()) {
        error(Msg::error, Ana::msg_invalid_tab_width, text_at(pars, 1));
        return new_list();
    }
    return pieces({gString("@") + command + "<" + number + unit + "> "});
}

List mdf_parse_base::note(const char* command, gActParList& pars) {
    if (!check_cmd_args(command, pars))
        return new_list();
    // A copy, because unnest_notes changes the list in place and the parameter must stay as it was
    // read.
    gStrList text = list_at(pars, 1);
    unnest_notes(text);
    List l = pieces({gString("@") + command + "{"});
    *l << text << gString("}");
    return l;
}

List mdf_parse_base::outattr(gActParList& pars) {
    if (!check_cmd_args("outattr", pars))
        return new_list();
    gString name = text_at(pars, 1);
    if (!attr_defined(name)) {
        error(Msg::error, Ana::msg_undefined_attr, name);
        return new_list();
    }
    return pieces({"@outattr", name});
}

List mdf_parse_base::cite(gActParList& pars) {
    if (!check_cmd_args("cite", pars))
        return new_list();
    return pieces({"@cite", text_at(pars, 1)});
}

List mdf_parse_base::code_text(const gStrList& items) {
    List l = pieces({"@code{"});
    *l << items << gString("}");
    return l;
}

// Writes an index entry, which has five bracketed fields in either form. Without five, p4 and p5
// are ignored and their fields left empty: p1 "a" and p2 "b" alone give "<a><b><><><> ". A null
// pointer leaves its field empty but keeps the brackets, so the later fields hold their places.
List mdf_parse_base::index_entry(bool five, const gPString* p1, const gPString* p2,
                                 const gPString* p3, const gPString* p4, const gPString* p5) {
    List l = pieces({"@_qlxe", "<"});
    auto place = [&](const gPString* p) {
        if (p)
            *l << *p;
    };
    place(p1);
    *l << gString("><");
    place(p2);
    *l << gString("><");
    place(p3);
    if (!five) {
        *l << gString("><><> ");
        return l;
    }
    *l << gString("><");
    place(p4);
    *l << gString("><");
    place(p5);
    *l << gString("> ");
    return l;
}

// Writes one reference for each target of parameter 1, all with the same window type and link
// text. Without link text a target's own escaped name is shown. So targets "a" and "b" in running
// text give "@cref<main>a{a} @cref<main>b{b}". nested_check stands for running text: it turns on
// both the test for references inside the link text and the blank between references.
List mdf_parse_base::cref(const char* command, gActParList& pars, bool nested_check) {
    if (!check_cmd_args(command, pars))
        return new_list();
    gString wintype = pars.option("wintype");
    if (wintype.empty())
        wintype = "main";
    gStrList link;
    if (pars.count() >= 2)
        link = list_at(pars, 2);
    // The search is for a whole "@cref" item, the form in which this function itself writes a
    // reference. Clearing the link text keeps the outer reference, which then shows its target's
    // name.
    if (nested_check && link.find(gString("@cref")) != link.end()) {
        error(Msg::error, Ana::msg_nested_cref, gString());
        link.clear();
    }
    List l = new_list();
    for (const cRef<gString>& target : list_at(pars, 1)) {
        // References of one call in running text stand apart; a link line spaces its own.
        if (nested_check && !l->empty())
            *l << gString(" ");
        gString window('<');
        window += atx_escape(wintype);
        window += '>';
        *l << gString("@cref") << window << *target << gString("{");
        if (link.empty())
            *l << atx_escape(*target);
        else
            *l << link;
        *l << gString("}");
    }
    return l;
}

// Gives the same pieces as cref for running text, but from bare targets: the window is fixed to
// "main", the name is the link text, and no parameters are checked.
List mdf_parse_base::ref_list(const gStrList& targets) {
    List l = new_list();
    for (const cRef<gString>& target : targets) {
        if (!l->empty())
            *l << gString(" ");
        *l << gString("@cref") << gString("<main>") << *target << gString("{")
           << atx_escape(*target) << gString("}");
    }
    return l;
}

void mdf_parse_base::bad_target() { error(Msg::error, Ana::msg_invalid_ref_target, gString()); }

void mdf_parse_base::bad_text_element() {
    error(Msg::error, Ana::msg_illegal_in_text_param, gString());
}

void mdf_parse_base::bad_code_item() { error(Msg::error, Ana::msg_illegal_in_code_text, gString()); }

// ---- Definitions ----

void mdf_parse_base::open_definition(const char* kind, const gActPar& name) {
    // Without a name there is no entry to fill. A null templ lets the rest of the definition be
    // read and checked while the setters skip their writes, so nothing lands in the definition
    // before it.
    if (name.text.empty()) {
        error(Msg::error, Ana::msg_empty_identifier, gString());
        follow_up(Ana::msg_ignoring_definition);
        templ = cRef<cMapObj>();
    } else {
        templ = cRef<cMapObj>(gQLAttributes.submap(kind).submap(name.text));
    }
    // unit_crefll adds to link_line throughout a unit template; links left from an earlier
    // template must not end up in this one. The conversion to std::string makes this a comparison
    // of text, not of pointers.
    if (std::string(kind) == "unittpl")
        link_line.clear();
}

List mdf_parse_base::unit_style(gActParList& pars) {
    // The check stands before the test of templ, so the parameters are checked even in a
    // definition that is being ignored. The empty list means that a style adds nothing to the
    // template's contents.
    if (check_cmd_args("style", pars) && templ)
        (*templ)["style"] = string_value(text_at(pars, 1));
    return new_list();
}

// Stores true under attr. The flag counts by being there: no command here sets one to false.
List mdf_parse_base::unit_flag(const char* attr) {
    if (templ)
        (*templ)[attr] = cRef<cObj>(new cObjD<bool>(true));
    return new_list();
}

// Splits the heading in two: its text goes into the template under "hdline", and the contents get
// the mark "@_qlhdl" where it belongs. The stored text holds the contents line first, then the
// heading. If the check fails, an empty heading is stored and the mark is still returned.
List mdf_parse_base::unit_hdline(gActParList& pars) {
    gStrList hdline;
    if (check_cmd_args("hdline", pars)) {
        const gStrList& head = list_at(pars, 1);
        // Index entries and notes belong to the heading itself, not to its contents line.
        gStrList toc = pars.count() >= 2 ? list_at(pars, 2) : head;
        gDocUnit::contents_lines(toc);
        hdline << gString("@hdltoc{") << toc << gString("}\n") << gString("@hdline{") << head
               << gString("}\n");
    }
    if (templ)
        (*templ)["hdline"] = make_strlist_value(hdline);
    return pieces({"@_qlhdl"});
}

List mdf_parse_base::unit_classhierarchy(gActParList& pars) {
    int up = 0, down = 0;
    if (check_cmd_args("classhierarchy", pars)) {
        // Tells a missing option from a bad one: missing gives -1, while text that is no number, a
        // negative number or one too large for an int is reported and gives 0. So up "2" with no
        // down stores 2 and -1. If the command's check fails, both stay 0.
        auto level = [&](const char* option) {
            gString text = pars.option(option);
            if (text.empty())
                return -1;
            std::istringstream is(static_cast<const std::string&>(text));
            int n = 0;
            if (!(is >> n) || n < 0) {
                error(Msg::error, Ana::msg_invalid_hierarchy_level, text);
                return 0;
            }
            return n;
        };
        up = level("up");
        down = level("down");
    }
    if (templ) {
        (*templ)["hierup"] = cat::make_valobj(up);
        (*templ)["hierdown"] = cat::make_valobj(down);
    }
    return pieces({"@_qlchier"});
}

// The references wait in link_line because a template may hold several of these commands;
// close_unit_template stores them together. The false leaves out the nesting test and the blanks
// between references.
List mdf_parse_base::unit_crefll(gActParList& pars) {
    List refs = cref("crefll", pars, false);
    link_line << *refs;
    return new_list();
}

// The text is stored under name and the contents get "@_qlsub" followed by the same name, which
// ties the place to its text. Two entries of one name in a template share one slot, and the later
// text stays.
List mdf_parse_base::unit_subentry(const gString& name, const gActPar& text) {
    if (templ)
        (*templ)[name] = make_strlist_value(text.values);
    return pieces({"@_qlsub", name});
}

void mdf_parse_base::bad_unit_item() {
    error(Msg::error, Ana::msg_illegal_in_unit_tpl, gString());
}

void mdf_parse_base::store_contents(const gStrList& contents) {
    if (templ)
        (*templ)["contents"] = make_strlist_value(contents);
}

// Has to be called after the last crefll of the template, since links collected later would not be
// in the stored value. It stores an empty list too when there were none.
void mdf_parse_base::close_unit_template() {
    if (templ)
        (*templ)["linkline"] = make_strlist_value(link_line);
}

void mdf_parse_base::sect_style(gActParList& pars) {
    if (check_cmd_args("style", pars) && templ)
        (*templ)["style"] = string_value(text_at(pars, 1));
}

void mdf_parse_base::sect_print(const char* command, const char* left, const char* right,
                                gActParList& pars) {
    if (!check_cmd_args(command, pars))
        return;
    // A copy, since doc_var_macro works on the list in place. It is done once, before the text is
    // stored for either side.
    gStrList text = list_at(pars, 1);
    doc_var_macro(text);
    // Without a second parameter the text goes to both sides. With one, exactly the named side is
    // set: "left" makes set_left true and set_right false. Another word makes both false, which is
    // reported and stores nothing.
    bool set_left = true, set_right = true;
    if (pars.count() == 2) {
        gString side = text_at(pars, 2);
        set_left = side == "left";
        set_right = side == "right";
        if (!set_left && !set_right) {
            error(Msg::error, Ana::msg_invalid_param, side);
            return;
        }
    }
    if (!templ)
        return;
    if (set_left)
        (*templ)[left] = make_strlist_value(text);
    if (set_right)
        (*templ)[right] = make_strlist_value(text);
}

void mdf_parse_base::sect_unittpl(gActParList& pars) {
    if (!check_cmd_args("unittpl", pars) || !templ)
        return;
    gString name = text_at(pars, 2);
    // The unit template is looked up now, not when the section is written, so it has to be defined
    // before the section template that names it. An unknown name falls back to the default, and
    // the kinds listed still get an entry.
    if (name.empty() || !setting_member(gQLAttributes / "unittpl", name)) {
        error(Msg::error, Ana::msg_undefined_unit_tpl, name);
        follow_up(Ana::msg_using_default_utpl);
        name = "UTPL_Default";
    }
    cMapObj& utpl = templ->submap("utpl");
    for (const cRef<gString>& kind : list_at(pars, 1))
        utpl[*kind] = string_value(name);
}

void mdf_parse_base::sect_srclink(gActParList& pars) {
    if (!check_cmd_args("srclink", pars) || !templ)
        return;
    // Each listed kind is entered as a key with the value true, so naming a kind twice changes
    // nothing. The link text is one for the whole template, not one per kind, and is stored only
    // when it is not empty.
    cMapObj& srclink = templ->submap("srclink");
    for (const cRef<gString>& kind : list_at(pars, 1))
        srclink[*kind] = cRef<cObj>(new cObjD<bool>(true));
    if (pars.count() == 2 && !list_at(pars, 2).empty())
        (*templ)["slnktext"] = make_strlist_value(list_at(pars, 2));
}

void mdf_parse_base::bad_section_item() {
    error(Msg::error, Ana::msg_illegal_in_section_tpl, gString());
}

void mdf_parse_base::table_columns_def(gActParList& pars) {
    // table_columns is the limit that add_cell checks against, so the columns have to be defined
    // before the rows. Four column items give a limit of 4. On failure the limit is 0, which makes
    // add_cell drop the cells without a further message for each.
    if (check_cmd_args("columns", pars) && check_column_defs(list_at(pars, 1)) && templ) {
        (*templ)["coldef"] = make_strlist_value(list_at(pars, 1));
        table_columns = static_cast<int>(list_at(pars, 1).size());
        return;
    }
    error(Msg::error, Ana::msg_missing_column_def, gString());
    table_columns = 0;
}

void mdf_parse_base::table_style(gActParList& pars) {
    if (check_cmd_args("style", pars) && templ)
        (*templ)["style"] = string_value(text_at(pars, 1));
}

void mdf_parse_base::table_marks(const char* command, const char* attr, gActParList& pars) {
    const auto* scan = dynamic_cast<const mdf_scan_base*>(scanner());
    if (check_cmd_args(command, pars) && templ &&
        check_mark_spec(list_at(pars, 1), scan ? scan->params_end_line : 0))
        (*templ)[attr] = make_strlist_value(list_at(pars, 1));
}

void mdf_parse_base::add_cell(gStrList& row, gActParList& pars) {
    gStrList text;
    if (check_cmd_args("cell", pars))
        text = list_at(pars, 1);
    // Tested before counting: with no valid columns, which was reported there, cells are neither
    // counted nor complained about.
    if (table_columns == 0)
        return;
    // Counts the cell before comparing: in a table of 3 columns the third gives 3 and is kept, the
    // fourth gives 4 and is dropped with a message. A cell whose check failed is counted and added
    // empty, so the cells after it keep their columns. row_cells is not set back here; it must be
    // 0 again when a row starts.
    if (++row_cells > table_columns) {
        error(Msg::error, Ana::msg_too_many_cells, gString());
        follow_up(Ana::msg_ignoring_cells);
        return;
    }
    row << gString("@cell ") << text;
}

void mdf_parse_base::store_rows(const gStrList& rows) {
    if (templ)
        (*templ)["rows"] = make_strlist_value(rows);
}

// ---- Document part ----

void mdf_parse_base::run_stages() {
    // However the stages end, an index of the units made before is of another database.
    struct Changed {
        ~Changed() { gUnitIndex::database_changed(); }
    } changed;
    // The order is fixed by what each stage reads. Preprocessing comes before both analyses,
    // because its output marks the comment blocks that one reads and the other skips. Units are
    // associated with code once both are known, and the pairing tables are released only after
    // that. The temporary files go last. If a stage throws, the steps after it are skipped, but
    // the destructor of changed still runs.
    collect_input_files();
    preprocess_files(gSrcFiles);
    analyze_text_units(gInputFiles);
    analyze_code(gInputFiles);
    associate_units();
    release_pairing_tables();
    update_text_units();
    check_documentation();
    delete_temp_files(gInputFiles);
    // A document that follows these stages starts without a section again, so its first command
    // may need the default one.
    default_section_pending = true;
}

// first is already built when this runs. If it is a section, section_cmd has cleared the pending
// flag and the sequence holds just that section. If it is a headline level, say, the flag still
// stands and the sequence becomes default section, then level.
gCmdSeq* mdf_parse_base::start_commands(gCmd* first) {
    return sequence(take_default_section(), first);
}

// Reads and clears in one step, so one caller at most gets 1. Taken ahead of a block's body, it
// also keeps start_commands from putting the default section inside that block.
int mdf_parse_base::take_default_section() {
    const bool pending = default_section_pending;
    default_section_pending = false;
    return pending ? 1 : 0;
}

// taken is the earlier answer of take_default_section. With 1 the block is placed behind a default
// section in a new sequence; with 0 it is returned as it is.
gCmd* mdf_parse_base::after_default_section(int taken, gCmd* block) {
    return taken ? sequence(true, block) : block;
}

// Both objects are held by a cRef while the sequence is built, so an exception on the way frees
// them. The extra incref before the return offsets the release by the local seq; the caller
// receives a plain pointer together with that reference and has to take it over.
gCmdSeq* mdf_parse_base::sequence(bool default_section, gCmd* first) {
    cRef<gCmd> command(first);
    cRef<gCmdSeq> seq(new gCmdSeq);
    if (default_section)
        seq->append(cRef<gCmd>(new gSectionCmd(gString(), gString())));
    seq->append(command);
    gCmdSeq* out = seq.get();
    out->incref();
    return out;
}

namespace {

// Why name cannot be one part of an output path: a file name in the output folder or a folder
// below it; empty when it can.
const char* output_part_fault(const std::string& name) {
    // The outputs add their own endings ("_idx.htm") to a name that must fit a file name.
    constexpr std::size_t longest = 200;
    if (name.empty())
        return "an empty name";
    // Asked before the test for a leading dot, so that ".." is described as a name of dots and not
    // as a hidden one.
    if (name.find_first_not_of('.') == std::string::npos)
        return "a name only of dots";
    if (name[0] == '.')
        return "a hidden name, starting with \".\"";
    // The run's own temporary files carry the prefix: such a file is taken for one of them.
    if (name.starts_with("~ql"))
        return "a name starting with \"~ql\", which the run's temporary files have";
    // The cast matters where char is signed: the bytes of a UTF-8 character would be negative
    // there and count as below 0x20.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "a control character";
    if (name.size() > longest)
        return "longer than 200 characters";
    return "";
}

// Why the outputs cannot use name as the stem of a section's files; empty when they can.
const char* section_name_fault(const gString& name) {
    // The master lists a section file by its name alone, so no folder part.
    if (!stays_inside_folder(name) || name.find_first_of("/\\") != std::string::npos)
        return "a folder part";
    return output_part_fault(name);
}

// The master's path below the output folder: its parts ("/" or "\\" between them, "." and
// ".." folded) each a name there. Why it cannot be one, or empty with path made plain.
const char* master_path_fault(const gString& name, gString& path) {
    if (name.empty())
        return "an empty name";
    if (gPathstring::is_sep(name[0]))
        return "an absolute path, outside the output folder";
    std::vector<std::string> parts;
    const std::vector<std::string> written = path_parts(name);
    for (const std::string& part : written) {
        // Folds as it goes: "doc/./x/../manual" collects doc, then x, drops x at "..", and ends as
        // "doc/manual". In "a/../../b" the second ".." finds nothing left to drop and is refused,
        // even though the path goes down again later.
        if (part == "..") {
            if (parts.empty())
                return "\"..\" above the output folder";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (const char* fault = output_part_fault(part); *fault)
                return fault;
            parts.push_back(part);
        }
    }
    // Looks at the last part as written, not at the folded list: "doc/" and "doc/." both fold to
    // "doc", yet name a folder and no file.
    if (const std::string& last = written.back(); last.empty() || last == "." || last == "..")
        return "a folder without a file name";
    // path is touched only from here on, after all tests have passed. The parts are joined with
    // "/" whichever separator was written, which document relies on when it searches for "/".
    path.clear();
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + part;
    return "";
}

}  // namespace

// Lets a name without a fault through and reports the others at the option's own place, or at the
// current line if that place has no line. The name is made fit for a message first: control
// characters become "?", and what follows the first 120 bytes becomes "...".
bool mdf_parse_base::output_name_ok(const gString& name, const char* fault, const gLoc& at) {
    if (!*fault)
        return true;
    gString shown;
    for (char c : name.substr(0, 120))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (name.size() > 120)
        shown += "...";
    Msg::log(Msg::error, Ana::msg_invalid_option_value, shown + " (output name: " + fault + ")",
             (at.line() > 0 ? at : gLoc(infile(), line())).make_string());
    return false;
}

gCmd* mdf_parse_base::section_cmd(gActParList& pars) {
    if (!check_cmd_args("section", pars))
        return nullptr;
    // A refused output name is emptied, not fatal: the section itself is still made. Accepted
    // names are gathered in section_names_, which write_atx_master gets at the end.
    gString output = pars.option("output");
    if (!output.empty() &&
        !output_name_ok(output, section_name_fault(output), pars.option_place("output")))
        output = gString();
    if (!output.empty())
        section_names_.insert(output);
    gString tpl = pars.option("template");
    if (!tpl.empty() && !setting_member(gQLAttributes / "secttpl", tpl)) {
        error(Msg::error, Ana::msg_undefined_section_tpl, tpl);
        follow_up(Ana::msg_using_default_stpl);
        tpl = "STPL_Default";
    }
    // An explicit section makes the default one needless. This must happen while the command is
    // built, before start_commands asks for the flag.
    default_section_pending = false;
    return new gSectionCmd(output, tpl);
}

gCmd* mdf_parse_base::hdlevel_cmd(gActParList& pars) {
    if (!check_cmd_args("hdlevel", pars))
        return nullptr;
    int level = 0;
    // Two different mistakes: text that is no number ("x") and a number outside 1 to 6 ("0", "7").
    // Either way there is no command, and null is returned.
    if (!to_int(text_at(pars, 1), level)) {
        error(Msg::error, Ana::msg_invalid_headline_level, text_at(pars, 1));
        return nullptr;
    }
    if (level < 1 || level > 6) {
        error(Msg::error, Ana::msg_illegal_headline_level, text_at(pars, 1));
        return nullptr;
    }
    return new gHdlLevelCmd(level);
}

gCmd* mdf_parse_base::filter_cmd(gActParList& pars) {
    if (!check_cmd_args("filter", pars))
        return nullptr;
    return new gFilterCmd(pars.at(1).predicates);
}

gCmd* mdf_parse_base::nofilter_cmd(gActParList& pars) {
    if (!check_cmd_args("nofilter", pars))
        return nullptr;
    gString name = text_at(pars, 1);
    // "all" is a word of the command itself, so it passes without being a defined attribute.
    if (name != "all" && !attr_defined(name)) {
        error(Msg::error, Ana::msg_undefined_attr, name);
        return nullptr;
    }
    return new gNoFilterCmd(name);
}

gCmd* mdf_parse_base::filtersort_cmd(gActParList& pars) {
    if (!check_cmd_args("filtersort", pars))
        return nullptr;
    // The position in this table is the mode handed to gFilterSortCmd, so "name" gives 0 and
    // "ce_loc" gives 3. Reordering the keys or inserting one in the middle would change what
    // existing scripts sort by.
    static const char* const keys[] = {"name", "ci_name", "unit_loc", "ce_loc"};
    gString key = text_at(pars, 1);
    for (int mode = 0; mode < 4; ++mode)
        if (key == keys[mode])
            return new gFilterSortCmd(mode);
    error(Msg::error, Ana::msg_invalid_param, key);
    return nullptr;
}

gCmd* mdf_parse_base::pathfilter_cmd(gActParList& pars) {
    if (!check_cmd_args("pathfilter", pars))
        return nullptr;
    return new gPathFilterCmd(text_at(pars, 1));
}

gCmd* mdf_parse_base::filefilter_cmd(gActParList& pars) {
    if (!check_cmd_args("filefilter", pars))
        return nullptr;
    return new gFileFilterCmd(text_at(pars, 1));
}

gCmd* mdf_parse_base::outunit_cmd(gActParList& pars, int at_line) {
    if (!check_cmd_args("outunit", pars))
        return nullptr;
    return new gOutUnitCmd(text_at(pars, 1), infile(), at_line);
}

gCmd* mdf_parse_base::outfilter_cmd() { return new gOutFilterCmd(infile(), line()); }

gCmd* mdf_parse_base::outclass_cmd(gActParList& pars, const cRef<gCmdSeq>& body, int at_line) {
    if (!check_cmd_args("b_outclass", pars))
        return nullptr;
    // The line comes from the caller: the body has been read by the time this is called, so line()
    // would no longer tell where the command began.
    return new gOutClassCmd(text_at(pars, 1), cRef<gCmd>(body), infile(), at_line);
}

gCmd* mdf_parse_base::outclassfilter_cmd(const cRef<gCmdSeq>& body, int at_line) {
    return new gOutClassFilterCmd(cRef<gCmd>(body), infile(), at_line);
}

gCmd* mdf_parse_base::hdline_cmd(gActParList& pars, int at_line) {
    if (!check_cmd_args("hdline", pars))
        return nullptr;
    const gStrList& head = list_at(pars, 1);
    // A copy even when it falls back to the heading, because contents_lines changes its list and
    // the heading must stay whole.
    gStrList toc = pars.count() >= 2 ? list_at(pars, 2) : head;
    gDocUnit::contents_lines(toc);
    return new gOutHdlCmd(head, toc, infile(), at_line);
}

void mdf_parse_base::bad_command() { error(Msg::error, Ana::msg_illegal_script_cmd, gString()); }

void mdf_parse_base::document(gActParList& pars, const cRef<gCmdSeq>& commands) {
    if (!check_cmd_args("document", pars))
        return;
    Msg::log(Msg::status, Ana::msg_compiling_doc);
    cRef<gOutContext> context(new gOutContext);
    std::string input_dir;
    setting_value(Qapp::options / "inputcurdir", input_dir);
    Qapp::make_absolute_qlp(input_dir);
    context->filter.set_base(gPathstring(input_dir));
    // The commands change no unit: one index serves every selection of the run.
    context->filter.unit_index = std::make_shared<gUnitIndex>();
    // Commands may be missing altogether; the master is then still written, from whatever the
    // document manager holds.
    if (commands)
        commands->execute(context);

    Msg::log(Msg::status, Ana::msg_generating_atx);
    gString output = pars.option("output");
    // Stays empty when the option is missing and is emptied again when its value is refused, so
    // both cases get the path that make_atc_path gives for no name.
    gString output_path;
    if (!output.empty() &&
        !output_name_ok(output, master_path_fault(output, output_path), pars.option_place("output")))
        output_path = gString();
    gPathstring master = make_atc_path(output_path);
    std::ofstream out;
    platform::FileWriter writer;
    // The output runs take the master named here: it names one only once that is committed
    // whole, whatever ends the writing before.
    Qapp::options["atc_file"] = cat::make_valobj(std::string());
    if (master.empty()) {
        error(Msg::error, Baslen::msg_cannot_write,
              Baslen::with_reason(master, std::string("the master file has no name")));
    } else {
        Msg::log() << "  " << master.native() << std::endl;
        // A master in a folder below the output folder ("doc/manual") gets its folders.
        const bool folder =
            output_path.find('/') == std::string::npos || platform::make_folders(master.dir_name());
        // When the folders could not be made the open is not tried. Both failures share one
        // message, and the reason is read from errno directly after the failing call.
        if (!folder || !writer.open(out, master.native(), std::ios::out, platform::Links::replace,
                                    platform::WriteOptions{.sync = true}))
            error(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(master, errno));
    }
    // The tree first: the count that the master's head announces leaves out the units of
    // sections whose files could not be written. The section files lie beside the master,
    // where its readers look for them.
    gAtxBlockBuf tree_text;
    // The tree goes to memory because it has to be written before the master's head yet stands
    // after it in the file.
    std::ostream tree(&tree_text);
    // The folder for the section files is set for the duration of write_atx and taken back right
    // after, so that it does not carry over to later writing.
    gSectHeader::place_files(master.empty() ? gPathstring() : gPathstring(master.dir_name()));
    g_doc_manager.write_atx(tree);
    gSectHeader::place_files(gPathstring());
    // These writes run even if the master could not be opened: the stream then merely stays in its
    // failed state, and the commit below is skipped.
    write_atx_master(out, master, section_names_);
    tree_text.write_to(out);
    out << "\n@e_atc\n";
    // A failed open was reported.
    const bool opened = writer.active();
    const bool committed = opened && writer.commit(out);
    // Saved at once, since the calls below may change errno before the message is put together.
    const int sync_error = errno;
    // A master in place whose folder could not be synced is there for the outputs; the
    // error says what happened.
    if (committed || (opened && writer.written()))
        Qapp::options["atc_file"] = cat::make_valobj(master.native());
    // Three outcomes after a successful open. A full commit says nothing. A file written whose
    // folder was not synced gets this message, and the outputs still use it. Otherwise the message
    // below gives the reason, and "atc_file" keeps the empty value set before the writing.
    if (opened && !committed && writer.written())
        error(Msg::error, Baslen::msg_cannot_write,
              gString(master) + " (written, but its folder could not be synced to the disk: " +
                  std::strerror(sync_error) + ")");
    else if (opened && !committed)
        error(Msg::error, Baslen::msg_cannot_write, Baslen::with_reason(master, sync_error));

    Msg::log() << "\n" << gPathstring(infile().opath()).file_name() << " - ";
    Msg::log.put_summary();
    Msg::log() << std::endl;
}

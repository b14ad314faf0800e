// The inline markup of the comment language as ATX text pieces.
#include "doc_parse_base.h"

#include <cstdlib>
#include <string>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/qlattr.h"
#include "ana/setting.h"
#include "ana/subtext.h"
#include "ana/syntunit.h"
#include "baslen/qapp.h"
#include "doc_scan_base.h"

namespace {

// Builds a list with one piece for each text. The caller owns the returned list.
gStrList* pieces(std::initializer_list<gString> texts) {
    auto out = std::make_unique<gStrList>();
    for (const gString& t : texts)
        out->push_back(t);
    return out.release();
}

// The piece list of parameter n, empty when the call has none.
gStrList param_pieces(const gActParList& args, std::size_t n) {
    // Parameters are numbered from 1. n must not be 0, which would pass this test.
    return n <= args.count() ? args.at(n).values : gStrList();
}

gString param_text(const gActParList& args, std::size_t n) {
    return n <= args.count() ? args.text_at(n) : gString();
}

// A null item adds no text but keeps its separator: "a", null, "b" joined with "," give "a,,b".
gString joined(const gStrList& list, const char* sep) {
    gString out;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it != list.begin())
            out += sep;
        if (*it)
            out += **it;
    }
    return out;
}

bool has_setting(const cRef<cObj>& map, const gString& key) {
    return static_cast<bool>(setting_member(map, key));
}

}  // namespace

// Makes a list of exactly one piece, taking a spare list left by join() before allocating a new
// one. A null text becomes an empty string, so the piece itself is not null.
gStrList* doc_parse_base::text_piece(doc_text text) {
    doc_pieces out;
    if (spare_lists_.empty()) {
        out = std::make_unique<gStrList>();
    } else {
        out = std::move(spare_lists_.back());
        spare_lists_.pop_back();
    }
    out->push_back(text ? cRef<gString>(text) : cRef<gString>(new gString));
    return out.release();
}

gStrList* doc_parse_base::join(doc_pieces a, doc_pieces b) {
    if (b) {
        // splice() moves the pieces and leaves b empty, which is why b can go straight into the
        // spare lists. a must not be null, while a null b leaves a as it is.
        a->splice(a->end(), *b);
        // A few spare lists are enough: every text piece is joined right after it is made.
        if (spare_lists_.size() < 16)
            spare_lists_.push_back(std::move(b));
    }
    return a.release();
}

// Commands that yield no text return this instead of null, because join() dereferences its first
// list without a test.
gStrList* doc_parse_base::empty() { return new gStrList; }

gStrList* doc_parse_base::literal(const char* piece) { return pieces({piece}); }

gStrList* doc_parse_base::element_error(const gMessage& msg) {
    error(Msg::error, msg, gString());
    return empty();
}

// Character formats and code text.

gStrList* doc_parse_base::format(const char* command, doc_args args) {
    // With wrong arguments the whole command is dropped, its body text included.
    if (!check_cmd_args(command, *args))
        return empty();
    const gString cmd(command);
    gStrList* out = nullptr;
    gStrList body = param_pieces(*args, 1);
    if (cmd == "dfn") {
        // A defined term also writes an index entry in the five-field form of index_entry(), with
        // the term in the second field: "cat" gives "<><cat><><><> ". The term is escaped there
        // because angle brackets delimit the fields.
        out = pieces({"@_qlxe", "<><" + atx_escape(joined(body, "")) + "><><><> ", "@dfn{"});
    } else if (cmd == "ul") {
        gString style = args->count() == 2 ? args->text_at(2) : gString();
        out = pieces({"@ul<" + atx_escape(style) + ">{"});
    } else if (cmd == "fontsize") {
        gString size = args->text_at(1);
        // norm_percent() works on size in place. A size it refuses is reported and replaced by
        // 100%, so the body still reaches the output.
        if (!norm_percent(size)) {
            error(Msg::error, Ana::msg_invalid_font_size, size);
            size = "100%";
        }
        out = pieces({"@fontsize<" + size + ">{"});
        // Here the first parameter is the size, so the text to wrap is the second one.
        body = param_pieces(*args, 2);
    } else if (cmd == "fmt") {
        out = pieces({"@fmt<" + atx_escape(args->text_at(1)) + ">{"});
        body = param_pieces(*args, 2);
    } else {
        out = pieces({"@" + cmd + "{"});
    }
    out->append(body);
    out->push_back(gString("}"));
    return out;
}

gStrList* doc_parse_base::code_text(doc_pieces code) {
    gStrList* out = pieces({"@code{"});
    out->splice(out->end(), *code);
    out->push_back(gString("}"));
    return out;
}

// Tab stops, lists and verbatim blocks.

gStrList* doc_parse_base::tab_stop(const char* command, doc_args args) {
    if (!check_cmd_args(command, *args))
        return empty();
    const gString width = args->text_at(1);
    auto [number, unit] = norm_length(width);
    // An empty number is how norm_length() tells that the width is unusable; otherwise number and
    // unit are written without a gap, as in "<2cm> " for "2" and "cm".
    if (number.empty()) {
        error(Msg::error, Ana::msg_invalid_tab_width, width);
        return empty();
    }
    return pieces({"@" + gString(command) + "<" + number + unit + "> "});
}

gStrList* doc_parse_base::list_style(bool numbered, doc_args args) {
    // Marking the list as not yet begun makes the next list_item() write an opening mark with the
    // style. Without an argument the style set earlier stays in force.
    if (check_cmd_args(numbered ? "numstyle" : "enumstyle", *args)) {
        (numbered ? num_first : enum_first) = true;
        if (args->count() == 1)
            (numbered ? num_style : enum_style) = args->text_at(1);
    }
    return empty();
}

// Whether the list goes on is told by the look-ahead: another item mark of the same kind.
gStrList* doc_parse_base::list_item(bool numbered, doc_pieces body) {
    bool& first = numbered ? num_first : enum_first;
    const gString& style = numbered ? num_style : enum_style;
    gString prefix;
    if (first) {
        prefix = (numbered ? "@b_numbering<" : "@b_enum<") + atx_escape(style) + ">\n";
        first = false;
    }
    prefix += numbered ? "@numbering " : "@enum ";
    body->push_front(prefix);
    const int mark = numbered ? doc_scan_tokens::DOC_CMD_NUM : doc_scan_tokens::DOC_CMD_ENUM;
    if (lookahead() != mark) {
        // Set again so that the next item of this kind, after other text, opens a new list.
        first = true;
        body->push_back(gString(numbered ? "@e_numbering\n" : "@e_enum\n"));
    }
    return body.release();
}

gStrList* doc_parse_base::verbatim(doc_pieces lines) {
    gSubText text(*lines);
    // The common indent goes first and the configured one is added afterwards, so relative indents
    // survive: lines indented by 4 and 6 with verb_indent 2 end up at 2 and 4. A missing setting
    // leaves 0, and nothing is added.
    text.strip_indent(text.min_indent());
    int indent = 0;
    setting_value(setting_member(Qapp::options / "ana", "verb_indent"), indent);
    if (indent > 0)
        text.prefix_lines(static_cast<unsigned>(indent));
    gStrList* out = pieces({"@b_verbatim\n"});
    out->append(text);
    out->push_back(gString("\n@e_verbatim\n"));
    return out;
}

// Notes, headlines, sub-headings and subtitles.

gStrList* doc_parse_base::note(const char* command, doc_args args) {
    if (!check_cmd_args(command, *args))
        return empty();
    gStrList text = param_pieces(*args, 1);
    // Runs on the parameter's pieces alone, before this command's own opening mark is put in front
    // of them.
    unnest_notes(text);
    gStrList* out = pieces({"@" + gString(command) + "{"});
    out->append(text);
    out->push_back(gString("}"));
    return out;
}

namespace {

// "<toc open>" T "}\n" "<open>" P1 "}\n", T being P2 when given, else P1.
gStrList* heading(const gActParList& args, const gString& toc_open, const gString& open) {
    // Bookmarks, index entries and notes belong to the heading itself, not to its contents
    // line, which keeps only the text of references.
    gStrList toc = param_pieces(args, args.count() == 2 ? 2 : 1);
    gDocUnit::contents_lines(toc);
    gStrList* out = pieces({toc_open});
    out->append(toc);
    out->push_back(gString("}\n"));
    out->push_back(open);
    out->append(param_pieces(args, 1));
    out->push_back(gString("}\n"));
    return out;
}

}  // namespace

gStrList* doc_parse_base::headline(doc_args args) {
    if (!check_cmd_args("hdline", *args))
        return empty();
    return heading(*args, "@hdltoc{", "@hdline{");
}

gStrList* doc_parse_base::unit_headline(doc_pieces lines) {
    // The headline is stored in the unit and adds nothing to the running text. Empty lines, or a
    // current unit of another type, leave everything unchanged.
    if (auto* unit = dynamic_cast<gSyntUnit*>(cur_unit.get()); unit && !lines->empty())
        unit->set_headline(*lines);
    return empty();
}

gStrList* doc_parse_base::sub_heading(int level, doc_args args) {
    // Set before the arguments are checked, so text after a rejected heading still gets its
    // "@text" mark. Level 2 is checked as "sub2" and written as "@subtoc<2>{" and "@sub<2>{".
    text_pending = true;
    const gString n(std::to_string(level));
    if (!check_cmd_args(("sub" + n).c_str(), *args))
        return empty();
    return heading(*args, "@subtoc<" + n + ">{", "@sub<" + n + ">{");
}

gStrList* doc_parse_base::subtitle(int level, doc_args args) {
    const gString n(std::to_string(level));
    if (!check_cmd_args(("subtitle" + n).c_str(), *args))
        return empty();
    gStrList* out = pieces({"@subentry<" + n + "> @subtitle{"});
    out->append(param_pieces(*args, 1));
    out->push_back(gString("}\n"));
    return out;
}

// The text mark of free text units.

gStrList* doc_parse_base::pending_text(doc_pieces pieces_in) {
    // While this flag is set, a "@text" mark is still owed. The next non-blank text_element(), or
    // a markup_element() that is not just a break, writes the mark and clears the flag.
    text_pending = true;
    return pieces_in.release();
}

gStrList* doc_parse_base::text_element(doc_pieces text) {
    // Text of white space alone passes through unchanged and leaves the mark owed, so the mark
    // ends up directly before real text.
    if (text_pending && !text->is_wsp()) {
        text->push_front(gString("@text\n"));
        text_pending = false;
    }
    return text.release();
}

gStrList* doc_parse_base::markup_element(doc_pieces markup) {
    if (!text_pending || markup->empty())
        return markup.release();
    // A reference into the list's first piece: it must not be used once pop_front() has run. The
    // first piece must not be null.
    const gString& first = *markup->front();
    if (first == "@endl\n" || first == "@endp\n") {
        // A line or paragraph break before the text has begun is dropped, and the mark stays owed
        // for what follows.
        markup->pop_front();
    } else {
        markup->push_front(gString("@text\n"));
        text_pending = false;
    }
    return markup.release();
}

// Bookmarks, help ids and the unit's switches.

gStrList* doc_parse_base::bookmark(const char* command, doc_args args) {
    if (!check_cmd_args(command, *args))
        return empty();
    gString name = args->text_at(1);
    if (name.empty()) {
        error(Msg::error, Ana::msg_empty_identifier, gString());
        return empty();
    }
    const gString cmd(command);
    // An alias returns before the name check and the duplicate check, so it is neither validated
    // nor entered in g_bookmark_ids.
    if (cmd == "hidalias")
        return pieces({"@hidalias", name.toupper()});
    if (!is_valid_name(name)) {
        error(Msg::error, Ana::msg_invalid_bookmark, name);
        return empty();
    }
    // Names are compared in upper case, so "Intro" and "INTRO" count as the same bookmark. A name
    // is entered only after it has passed the checks, which keeps a rejected one free for later
    // use.
    name.toupper();
    if (g_bookmark_ids.contains(name)) {
        error(Msg::doc_error, Ana::msg_repeated_bookmark, name);
        return empty();
    }
    g_bookmark_ids.insert(name, 0);
    return pieces({"@_qlbkmk", name, cmd == "hid" ? "hid" : ""});
}

gStrList* doc_parse_base::unit_switch(int bit) {
    // The command clears its bit and leaves the others: flags 7 with bit 2 become 5. Without a
    // current unit it has no effect.
    if (cur_unit)
        cur_unit->flags &= ~bit;
    return empty();
}

gStrList* doc_parse_base::index_entry(doc_pieces a, doc_pieces b, doc_pieces c, doc_pieces d,
                                      doc_pieces e) {
    gStrList* out = pieces({"@_qlxe", "<"});
    out->append(*a);
    out->push_back(gString("><"));
    out->append(*b);
    out->push_back(gString("><"));
    out->append(*c);
    // The entry has five fields either way. Without d the last two are written empty, so x, y and
    // z give "<x><y><z><><> ". When d is given, e must be given too, as it is dereferenced without
    // a test.
    if (!d) {
        out->push_back(gString("><><> "));
        return out;
    }
    out->push_back(gString("><"));
    out->append(*d);
    out->push_back(gString("><"));
    out->append(*e);
    out->push_back(gString("> "));
    return out;
}

// Cross references, link lines and citations.

gStrList* doc_parse_base::make_cref(gActParList& args, bool nesting_check) {
    // Writes one reference for each target, all with the same label. For targets A and B without a
    // label or window, running text gets "@cref<main>A{A} @cref<main>B{B}".
    gString window = args.option("wintype");
    if (window.empty())
        window = "main";
    const gString bracket = "<" + atx_escape(window) + ">";
    gStrList label = args.count() == 2 ? args.at(2).values : gStrList();
    if (nesting_check && label.find(gString("@cref")) != label.end()) {
        error(Msg::error, Ana::msg_nested_cref, gString());
        // Dropping the label keeps the references themselves: each then shows its own target name.
        label.clear();
    }
    gStrList* out = empty();
    for (const cRef<gString>& target : param_pieces(args, 1)) {
        // References of one call in running text stand apart; a link line spaces its own.
        if (nesting_check && !out->empty())
            *out << gString(" ");
        *out << gString("@cref") << bracket << target << gString("{");
        if (!label.empty())
            out->append(label);
        else
            *out << (target ? atx_escape(*target) : gString());
        *out << gString("}");
    }
    return out;
}

gStrList* doc_parse_base::cross_reference(doc_args args) {
    if (!check_cmd_args("cref", *args))
        return empty();
    return make_cref(*args, true);
}

gStrList* doc_parse_base::code_list(doc_pieces targets) {
    gStrList* out = empty();
    // Same form as make_cref() writes, but with the window fixed to "main" and each target as its
    // own label.
    for (const cRef<gString>& t : *targets) {
        if (!out->empty())
            *out << gString(" ");
        *out << gString("@cref") << gString("<main>") << t << gString("{")
             << (t ? atx_escape(*t) : gString()) << gString("}");
    }
    return out;
}

gStrList* doc_parse_base::link_line(doc_args args) {
    if (check_cmd_args("crefll", *args) && cur_unit) {
        // make_cref() hands over a list that this method must free. The references go to the
        // unit's link lines, so the running text gets an empty list.
        std::unique_ptr<gStrList> refs(make_cref(*args, false));
        cur_unit->edit_link_lines().append(*refs);
    }
    return empty();
}

gStrList* doc_parse_base::citation(doc_args args) {
    if (!check_cmd_args("cite", *args))
        return empty();
    return pieces({"@cite", args->text_at(1)});
}

// Class hierarchy, styles and attributes.

gStrList* doc_parse_base::class_hierarchy(doc_args args) {
    // Each direction ends as -1 when its option is left out, as the given number when valid, and
    // as 0 when invalid. With just up=2 the unit gets 2 and -1. Rejected arguments leave both at
    // 0, and the unit is still set.
    int depth[2] = {0, 0};
    if (check_cmd_args("classhierarchy", *args)) {
        const char* const names[2] = {"up", "down"};
        for (int k = 0; k < 2; ++k) {
            const gString given = args->option(names[k]);
            if (given.empty()) {
                depth[k] = -1;
                continue;
            }
            char* end = nullptr;
            const long value = std::strtol(given.c_str(), &end, 10);
            // The whole option must be a number, so "3x" is refused. The upper limit also catches
            // values too large for long, which strtol() returns as the largest long, and makes the
            // cast to int lossless.
            if (end == given.c_str() || *end != '\0' || value < 0 || value > 1000000) {
                error(Msg::error, Ana::msg_invalid_hierarchy_level, given);
                depth[k] = 0;
            } else {
                depth[k] = static_cast<int>(value);
            }
        }
    }
    if (auto* unit = dynamic_cast<gSyntUnit*>(cur_unit.get()))
        unit->set_hierarchy(depth[0], depth[1]);
    return empty();
}

gStrList* doc_parse_base::style(doc_args args) {
    if (check_cmd_args("style", *args) && cur_unit)
        cur_unit->set_style_name(args->text_at(1));
    return empty();
}

gStrList* doc_parse_base::set_attribute(doc_args args) {
    if (!check_cmd_args("set", *args))
        return empty();
    const gString name = args->text_at(1);
    const gString value = param_text(*args, 2);
    // Two look-ups guard the unit: the attribute must be defined in the project, and the value
    // must be a member of that attribute's "val" map. One message at most is given, and the unit
    // changes only when both succeed.
    cRef<cObj> attr = setting_member(Qapp::options / "attr", name);
    if (!attr)
        error(Msg::error, Ana::msg_undefined_attr, name);
    else if (!has_setting(setting_member(attr, "val"), value))
        error(Msg::error, Ana::msg_undefined_attr_value, value);
    else if (cur_unit)
        cur_unit->setattr(name, value);
    return empty();
}

gStrList* doc_parse_base::output_attribute(doc_args args) {
    if (!check_cmd_args("outattr", *args))
        return empty();
    const gString name = args->text_at(1);
    // Only the name is checked; the piece carries the name and not a value.
    if (!has_setting(Qapp::options / "attr", name)) {
        error(Msg::error, Ana::msg_undefined_attr, name);
        return empty();
    }
    return pieces({"@outattr", name});
}

// Tables.

int doc_parse_base::table_begin(gActParList& args) {
    if (!check_cmd_args("b_table", args))
        return 0;
    // These fields collect the table's layout until table_end() writes it, so they are cleared
    // here, or a previous table's columns and marks would carry over.
    tbl_style = gString();
    tbl_template = gString();
    tbl_coldefs.clear();
    tbl_markrows.clear();
    tbl_markcols.clear();
    tbl_rows.clear();
    table_columns = 0;
    if (args.count() == 1)
        tbl_template = args.text_at(1);
    if (tbl_template.empty())
        return 1;
    cRef<cObj> tpl = setting_member(gQLAttributes / "table", tbl_template);
    if (!tpl) {
        error(Msg::error, Ana::msg_undefined_table_tpl, tbl_template);
        Msg::log(Msg::error_detail, Ana::msg_ignoring_table_ref);
        // The table goes on without a template. Clearing the name matters to column_spec(), which
        // accepts missing columns only while a template is named.
        tbl_template = gString();
        return 1;
    }
    // The template's values are the starting point; column_spec() and table_option() may replace
    // the columns, style and marks afterwards, whereas the template's rows stay.
    setting_value(setting_member(tpl, "coldef"), tbl_coldefs);
    table_columns = static_cast<int>(tbl_coldefs.size());
    std::string style_text;
    if (setting_value(setting_member(tpl, "style"), style_text))
        tbl_style = style_text;
    setting_value(setting_member(tpl, "markrow"), tbl_markrows);
    setting_value(setting_member(tpl, "markcol"), tbl_markcols);
    setting_value(setting_member(tpl, "rows"), tbl_rows);
    return 1;
}

void doc_parse_base::column_spec(doc_args args) {
    // Null arguments mean that the table gives no columns, which is accepted when a template is
    // named.
    if (!args) {
        if (tbl_template.empty()) {
            error(Msg::error, Ana::msg_missing_column_def, gString());
            table_columns = 0;
        }
        return;
    }
    if (check_cmd_args("columns", *args) && check_column_defs(args->at(1).values)) {
        tbl_coldefs = args->at(1).values;
        table_columns = static_cast<int>(tbl_coldefs.size());
        if (!tbl_template.empty())
            error(Msg::info, Ana::msg_overwriting_columns, gString());
    } else {
        error(Msg::error, Ana::msg_missing_column_def, gString());
        // With 0 columns table_cell() drops the cells without a message, so the one error reported
        // here is not followed by another for each cell.
        table_columns = 0;
    }
}

void doc_parse_base::table_option(const char* command, doc_args args) {
    const gString cmd(command);
    if (!check_cmd_args(command, *args))
        return;
    if (cmd == "style") {
        tbl_style = args->text_at(1);
        return;
    }
    const gStrList& marks = args->at(1).values;
    if (!check_mark_spec(marks, doc_scanner() ? doc_scanner()->params_end_line : 0))
        return;
    (cmd == "markrows" ? tbl_markrows : tbl_markcols) = marks;
}

gStrList* doc_parse_base::table_cells_start() {
    // Must run before the first cell of a row, because table_cell() compares this count with
    // table_columns.
    row_cells = 0;
    return empty();
}

gStrList* doc_parse_base::table_cell(doc_pieces row, doc_args args) {
    // Refused arguments still yield a cell, an empty one, so the cells after it keep their
    // columns.
    gStrList cell = check_cmd_args("cell", *args) ? param_pieces(*args, 1) : gStrList();
    if (table_columns == 0)
        return row.release();
    // With 3 columns, the fourth cell raises the count to 4 and is reported and dropped, as is a
    // fifth.
    if (++row_cells > table_columns) {
        error(Msg::error, Ana::msg_too_many_cells, gString());
        Msg::log(Msg::error_detail, Ana::msg_ignoring_cells);
        return row.release();
    }
    *row << gString("@cell ") << cell;
    return row.release();
}

gStrList* doc_parse_base::table_row(doc_pieces rows, doc_pieces cells) {
    // A row whose cells were all dropped (and reported) is no row: the outputs take none empty.
    if (!cells->empty())
        *rows << gString("@_qltrow") << *cells;
    return rows.release();
}

gStrList* doc_parse_base::table_end(bool valid, doc_pieces rows) {
    // A table without rows is nothing to show, and the outputs take none.
    if (!valid || (rows->empty() && tbl_rows.empty()))
        return empty();
    // Each item is escaped by itself: the commas between them part the items.
    auto items = [](const gStrList& list) {
        gStrList escaped;
        for (const cRef<gString>& item : list)
            escaped.push_back(atx_escape(item ? *item : gString()));
        return joined(escaped, ",");
    };
    // The layout is written as style, columns, marked columns and marked rows: style "grid" with
    // columns 10 and 20 and no marks gives "<grid><10,20><><>". The template's rows come before
    // the table's own.
    gStrList* out = pieces({"@_qltbeg", "no",
                            "<" + atx_escape(tbl_style) + "><" + items(tbl_coldefs) + "><" +
                                items(tbl_markcols) + "><" + items(tbl_markrows) + ">\n"});
    out->append(tbl_rows);
    out->append(*rows);
    out->push_back(gString("@_qltend"));
    return out;
}

gStrList* doc_parse_base::table_error() {
    error(Msg::error, Ana::msg_table_syntax, gString());
    Msg::log(Msg::error_detail, Ana::msg_ignoring_command);
    return empty();
}

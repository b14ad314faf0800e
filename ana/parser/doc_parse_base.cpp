/*
 * Turns the rule calls of a comment parser into documentation units, and hands the scanner's
 * tokens to that parser. A unit is started, which makes it cur_unit, then receives its name and
 * text, and is registered by location, and also by name if it has one, only when it is ended. The
 * scanner leaves notes beside each token, such as the raw words of a head that just ended; the
 * wording of syntax errors and the end of a named unit depend on them. List and parameter builders
 * take their inputs as owning handles and return a raw pointer that the caller must own.
 */
#include "doc_parse_base.h"

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/setting.h"
#include "ana/syntunit.h"
#include "ana/textunit.h"
#include "baslen/messages.h"
#include "baslen/qapp.h"
#include "doc_parse_scan.h"
#include "doc_tokens.h"
#include "gprescanbase.h"

void doc_parse_base::reset() {
    gQLParseBase::reset();
    cur_unit = cRef<gDocUnit>();
    cite_name = gString();
    cite_line = 0;
    enum_style = gString();
    num_style = gString();
    enum_first = true;
    num_first = true;
    text_pending = false;
    tbl_template = gString();
    tbl_style = gString();
    tbl_coldefs.clear();
    tbl_markrows.clear();
    tbl_markcols.clear();
    tbl_rows.clear();
}

namespace {
// A description of where the reader stopped, quoted as a token's text is.
gString described(const char* what) {
    gString s("\"");
    s += what;
    s += '"';
    return s;
}
}  // namespace

// The tests run from the most specific wording to the most general: comment frame, text the
// scanner set aside, end of a head, single marks, white space. Only what none of them claims
// reaches the base class with its own text, so a new case has to go before the white space test.
gString doc_parse_base::syntax_error_token(int token, const char* text) const {
    using namespace doc_tokens;
    // The token's text as the scanner holds it: frame words, and the source's own "@_ql"
    // escaped.
    const std::string t = text ? text : "";
    if (token == COMMENT_BEGIN || t.starts_with("@_qlbcom") || t.starts_with("@_qlukwd"))
        return described("start of comment");
    if (token == COMMENT_END || t.starts_with("@_qlecom"))
        return described("end of comment");
    // lex() empties shown_text before each scan, so text found here belongs to the token being
    // reported.
    if (const doc_scan_base* s = doc_scanner(); s && !s->shown_text.empty())
        return gQLParseBase::syntax_error_token(token, frame_unescaped(s->shown_text).c_str());
    // A head that cannot be read is wrong where it ends, not in the text after it.
    if (const doc_scan_base* s = doc_scanner(); s && s->head_just_ended)
        return described("end of the unit head");
    switch (token) {
    case SUBJECT:
        return described("start of the subject line");
    case SUBJECT_END:
        return described("end of the subject line");
    case TARGS_END:
        // Template arguments that end with some text of their own leave the switch and are shown
        // by that text.
        if (t.empty())
            return described("end of the template arguments");
        break;
    case CMD_ENDP:
        if (t.find('\n') != std::string::npos)
            return described("empty line");
        break;
    default:
        break;
    }
    // The emptiness test comes first because an empty string also gives npos here. Blanks with a
    // newline among them read as "end of line", blanks alone as "blank".
    if (!t.empty() && t.find_first_not_of(" \t\n") == std::string::npos)
        return described(t.find('\n') != std::string::npos ? "end of line" : "blank");
    return gQLParseBase::syntax_error_token(token, frame_unescaped(gString(t)).c_str());
}

// Gives null when the scanner is of another type, so callers have to test the result before using
// it.
doc_scan_base* doc_parse_base::doc_scanner() { return dynamic_cast<doc_scan_base*>(scanner()); }

// Units and their names.

void doc_parse_base::drop_empty_opener_unit() {
    // Only a unit made by the opener keyword, with neither name nor subentries, may go; anything
    // else holds content of its own.
    if (!cur_unit || !cur_unit->by_opener || !cur_unit->qname().empty() || !cur_unit->subentries.empty())
        return;
    const cRef<gLineObjMap<cRef<gDocUnit>>> lines =
        g_unnamed_text_units.file_map(cur_unit->location.file().opath());
    if (!lines)
        return;
    const auto at = lines->find(cur_unit->location.line());
    // The line's entry may belong to another unit, so identity is compared before erasing.
    // cur_unit still points to the dropped unit afterwards; both callers replace it at once.
    if (at != lines->end() && at->second == cur_unit)
        lines->erase(at);
}

void doc_parse_base::start_named_unit(const gKwd* kwd) {
    // Has to run before cur_unit is overwritten, since it examines the previous unit.
    drop_empty_opener_unit();
    head_unread = false;
    cur_unit = cRef<gDocUnit>(new gSyntUnit(gStrList(), gString(), infile(), line()));
    gString type("undefined");
    if (kwd && kwd->pattern) {
        cur_unit->named_by_keyword = kwd->pattern->idspec == 1 || kwd->pattern->idspec == 2;
        cur_unit->by_opener = kwd->name == "@_qlukwd";
        for (const auto& [name, value] : kwd->pattern->attrs)
            cur_unit->setattr(name, value);
        auto it = kwd->pattern->attrs.find("UNITTYPE");
        if (it != kwd->pattern->attrs.end())
            type = it->second;
    }
    // The scanner gets "undefined" when the keyword carries no UNITTYPE; the unit itself then
    // simply has no such attribute.
    if (doc_scan_base* s = doc_scanner()) {
        s->unit_type = type;
        cur_unit->block_line = s->block_line;
        cur_unit->block_ordinal = s->block_ordinal;
    }
}

void doc_parse_base::set_unit_ident(doc_text name) {
    cur_unit->set_name(gStrList(name ? gString(*name) : gString()));
}

void doc_parse_base::set_decl_name(doc_pieces names) {
    if (!names || names->empty())
        return;
    // Words written after a head's name on its line are no declaration: the head cannot be
    // read, and keeps its words.
    if (const doc_scan_base* s = doc_scanner(); s && s->head_is_plain_words()) {
        unparsable_ident();
        return;
    }
    // For "a::b" the list is "::", "a", "b": the front goes to the separator and the other two
    // become the name. A single name comes with the empty separator that name_start put there.
    cur_unit->separator = *names->front();
    names->pop_front();
    cur_unit->set_name(*names);
}

// The message is given even when no unit is open; only the marks on the unit need one.
void doc_parse_base::unparsable_ident() {
    error(Msg::warning, Ana::msg_unit_ident_unparsed, gString());
    Msg::log(Msg::info_detail, Ana::msg_treating_unnamed);
    if (!cur_unit)
        return;
    cur_unit->unnamed_reported = true;
    // What the head held is the unit's text, once the head is read to its end (the parser
    // stops at the first word it cannot take): a head and its text on one line lose nothing.
    head_unread = true;
}

void doc_parse_base::head_left_open(doc_text text) {
    gString shown("#");
    shown += std::to_string(doc_tokens::HEAD_OPEN);
    shown += ' ';
    // Calls the base class directly, so the substitutions of this class's own override do not
    // apply; a missing text is shown as "<".
    shown += gQLParseBase::syntax_error_token(doc_tokens::HEAD_OPEN, text ? text->c_str() : "<");
    error(Msg::error, Baslen::msg_syntax_error, shown);
    unparsable_ident();
}

void doc_parse_base::no_unit_ident() {
    if (doc_scan_base* s = doc_scanner(); s && cur_unit)
        cur_unit->unnamed_reported = s->missing_ident_reported;
}

void doc_parse_base::add_unit_text(const gString& subentry, doc_pieces pieces) {
    if (cur_unit && pieces && !pieces->is_wsp())
        cur_unit->add_subentry(subentry, std::move(*pieces));
}

void doc_parse_base::add_keyword_text(const gKwd* kwd, doc_pieces pieces) {
    add_unit_text(kwd ? kwd->subentry : gString(), std::move(pieces));
}

void doc_parse_base::register_unit(bool named) {
    // A comment read as its element's text gives its unit to the caller alone.
    if (const doc_scan_base* s = doc_scanner(); s && s->comment_as_text)
        return;
    if (named) {
        // A named unit is entered twice, by place and by name. An unnamed one is found by place
        // alone, which is where drop_empty_opener_unit looks for it.
        g_text_units.add(cur_unit->location, cur_unit);
        gUnitNames.add(cur_unit->qname(), cur_unit);
    } else {
        g_unnamed_text_units.add(cur_unit->location, cur_unit);
    }
}

void doc_parse_base::end_named_unit() {
    if (!cur_unit)
        return;
    if (doc_scan_base* s = doc_scanner(); s && head_unread) {
        gString words(s->ended_head_raw);
        // Normalizing first means that a head of nothing but blanks adds no text.
        words.wsp_norm();
        if (!words.empty()) {
            gStrList head;
            head << atx_escape(words) << gString(" ");
            gStrList& text = cur_unit->subentries["@description"];
            // The old description moves behind the head's words, then the whole list is stored
            // back: the head "foo bar" before the text "baz" gives "foo bar baz". The indexing
            // above creates the subentry when the unit had none.
            head.splice(head.end(), text);
            cur_unit->set_subentry("@description", head);
        }
    }
    head_unread = false;
    // A head that could not be read normally set no name parts, so its unit goes to the unnamed
    // ones.
    register_unit(!cur_unit->name_parts.empty());
}

void doc_parse_base::start_text_unit(const gPString* name) {
    drop_empty_opener_unit();
    cur_unit = cRef<gDocUnit>(new gTextUnit(name ? gString(*name) : gString(), infile(), line()));
    cur_unit->setattr("UNITTYPE", "text");
    text_pending = true;
}

// Needs the unit made by start_text_unit, as cur_unit is used unchecked. A missing body counts as
// an empty list.
void doc_parse_base::end_text_unit(doc_pieces body) {
    cur_unit->add_text(body ? *body : gStrList());
    register_unit(!cur_unit->name().empty());
}

gStrList* doc_parse_base::name_start(doc_text name) {
    auto names = std::make_unique<gStrList>();
    // The first slot is reserved for the separator; it stays empty until name_append fills it.
    names->push_back(gString());
    names->push_back(cRef<gString>(name));
    return names.release();
}

gStrList* doc_parse_base::name_append(doc_pieces names, const char* separator, doc_text name) const {
    // In C++ a "." after a scope leads into a field of an unnamed struct, whose path is one
    // name of its class ("shape_t::origin.x"), as the declaration parser names it.
    if (*separator == '.' && infile().type() == gSrcFile::cpp && names->size() > 2 &&
        names->front() && *names->front() == "::" && names->back() && name) {
        gString joined(*names->back());
        joined += '.';
        joined += *name;
        names->back() = cRef<gString>(new gString(joined));
        return names.release();
    }
    // The list has one separator for all its parts, so the latest one read replaces any earlier
    // one.
    names->front() = cRef<gString>(new gString(separator));
    names->push_back(cRef<gString>(name));
    return names.release();
}

// Source citations.

void doc_parse_base::begin_citation(doc_args args) {
    if (check_cmd_args("b_cite", *args))
        cite_name = args->text_at(1);
    else
        cite_line = 0;
}

void doc_parse_base::end_citation() {
    if (cite_line <= 0) {
        error(Msg::error, Ana::msg_no_citation_open, gString());
        return;
    }
    // The cited lines are read from the source itself: the preprocessed copy keeps its
    // lines but is gone when the units are written.
    cRef<gCitation> cite(new gCitation(gString(infile().opath().c_str()),
                                       static_cast<unsigned>(cite_line),
                                       static_cast<unsigned>(line() - 1)));
    // The first citation under a name is kept; a repeated one is reported and discarded.
    if (g_citations.contains(cite_name))
        error(Msg::error, Ana::msg_repeated_citation, cite_name);
    else
        g_citations.insert(cite_name, cite);
}

// Parameters of a call.

gStrList* doc_parse_base::one_value(doc_text value) {
    auto values = std::make_unique<gStrList>();
    values->push_back(cRef<gString>(value));
    return values.release();
}

gStrList* doc_parse_base::add_value(doc_pieces values, doc_text value) {
    values->push_back(cRef<gString>(value));
    return values.release();
}

gActPar* doc_parse_base::simple_param(doc_text text) {
    return new gActPar(text ? gString(*text) : gString());
}

gActPar* doc_parse_base::list_param(doc_text first, doc_pieces rest) {
    gStrList values;
    values.push_back(cRef<gString>(first));
    // The first value goes in front, so "a" with the rest "b", "c" gives "a", "b", "c". The rest
    // may be empty but not null.
    values.append(*rest);
    return new gActPar(values, ParKind::list);
}

gActPar* doc_parse_base::text_param(doc_pieces pieces) {
    return new gActPar(*pieces, ParKind::text);
}

gFilterMap* doc_parse_base::predicate(doc_text name, bool equal, doc_pieces values) const {
    return new gFilterMap(doc_predicate(*this, *name, *values, equal));
}

gActPar* doc_parse_base::predicate_param(std::unique_ptr<gFilterMap> map) {
    return new gActPar(*map);
}

gOption* doc_parse_base::option(doc_text name, doc_text value) {
    return new gOption{gString(*name), gString(*value)};
}

gActParList* doc_parse_base::add_param(doc_args args, std::unique_ptr<gActPar> par) {
    args->append(*par);
    return args.release();
}

gActParList* doc_parse_base::add_option(doc_args args, std::unique_ptr<gOption> opt) {
    args->set_option(*opt, infile(), line());
    return args.release();
}

gFilterMap doc_predicate(const gParseBase& parser, const gString& name, const gStrList& values,
                         bool equal) {
    gFilterMap map;
    cRef<cObj> attr = setting_member(Qapp::options / "attr", name);
    if (!attr) {
        parser.error(Msg::error, Ana::msg_undefined_attr, name);
        // Without the attribute there is no set of values to check against, so the values are not
        // reported.
        return map;
    }
    cRef<cObj> defined = setting_member(attr, "val");
    bool all_defined = true;
    for (const cRef<gString>& v : values) {
        // A null entry is looked up as an empty string.
        gString value = v ? *v : gString();
        if (!setting_member(defined, value)) {
            parser.error(Msg::error, Ana::msg_undefined_attr_value, value);
            // The loop goes on after a miss so that one run reports all undefined values, although
            // a single miss already keeps the map empty.
            all_defined = false;
        }
    }
    if (all_defined)
        filter_map_add(map, name, values, equal);
    return map;
}

// The scanner as the parser reads it.

void doc_parse_scan::set_text(const gString& text, const gSrcFile& file, int first_line) {
    close_infile();
    // read_chars prefers a stream while there is one, so the stream has to be gone before the text
    // can be read.
    in_ = nullptr;
    lexical_errors_ = 0;
    infile_ = file;
    // Counting starts at the text's place in its file, so line() gives positions in that file, not
    // in the string.
    line_ = first_line;
    text_.set(text);
}

std::size_t doc_parse_scan::read_chars(char* to, std::size_t room) {
    return instream() ? doc_scan::read_chars(to, room) : text_.read(to, room);
}

int doc_parse_scan::lex() {
    // The condition is taken before the scan because scanning may change it; comparing both sides
    // shows whether this very token closed the head. The flag is worked out anew on each call, so
    // it holds for one token only.
    const bool in_head = condition() == c_decl_head;
    shown_text.clear();
    const int t = doc_scan::lex();
    head_just_ended = in_head && condition() != c_decl_head;
    // Copies the head's words at the moment it closes, for end_named_unit to use if the head could
    // not be read.
    if (head_just_ended)
        ended_head_raw = head_raw;
    if (condition() == c_decl_head || t == doc_tokens::UNIT_KWD || t == doc_tokens::DECL_NAME)
        note_head_token(t);
    switch (t) {
    case doc_tokens::TEXT:
    case doc_tokens::PARAM_TEXT:
    case doc_tokens::UNIT_IDENT:
    case doc_tokens::DECL_NAME:
    case doc_tokens::HEAD_OPEN:
        if (doc_lval.text) {
            // The parser gets a plain pointer, while the scanner's own handle is dropped by the
            // clear() below. The added reference keeps the string alive until the parser's side
            // takes it over.
            doc_lval.text->incref();
            doc_token_value.str = doc_lval.text.get();
        }
        break;
    case doc_tokens::SLINE_KWD:
    case doc_tokens::SUBENTRY_KWD:
    case doc_tokens::UNIT_KWD:
    case doc_tokens::TEXT_UNIT_KWD:
        // Unlike the text, the keyword is lent without an added reference.
        doc_token_value.kwd = doc_lval.kwd.get();
        break;
    default:
        break;
    }
    // Has to come before clear(), which empties the value it reads.
    count_plain(doc_lval.plain);
    doc_lval.clear();
    return t;
}

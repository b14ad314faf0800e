/*
 * Builds the code elements of Pascal units from what the grammar's actions hand over, and reads
 * token runs that the grammar does not parse itself. The collect functions take tokens straight
 * from the scanner, starting with the parser's look-ahead, and leave the look-ahead in a state
 * from which the parser can go on. The current unit, type, class and visibility are shared state:
 * enter_class and leave_class bracket a class body, and the elements made in between take their
 * name parts and visibility from there. Elements end in record_code_elem, which drops those found
 * inside routines.
 */
#include "pas_parse_base.h"

#include <cctype>

#include <algorithm>
#include <utility>

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "baslen/gexception.h"
#include "pas_scan_base.h"

namespace {

// The scanner's token numbers are the grammar's.
constexpr bool same(int scanner_token, int grammar_token) { return scanner_token == grammar_token; }
// The collect functions compare raw scanner tokens with pas_tok values while the parser uses the
// grammar's numbers, so a shift between the two enumerations must stop the build.
static_assert(same(pas_tok::ABSOLUTE, pas_tokens::ABSOLUTE) && same(pas_tok::WRITE, pas_tokens::WRITE));
static_assert(same(pas_tok::DOTDOT, pas_tokens::PAS_DOTDOT) &&
              same(pas_tok::STRING, pas_tokens::PAS_STRING));
static_assert(same(pas_tok::AND, pas_tokens::AND) && same(pas_tok::XOR, pas_tokens::XOR) &&
              same(pas_tok::SPACE, pas_tokens::PAS_SPACE));

const char* const undefined_visibility = "undefined";

// A token read by a collection never reaches the parser, which would otherwise take over its
// string, so the string is freed here. The null pointer makes a second call harmless.
void drop_word() {
    delete pas_token_value.str;
    pas_token_value.str = nullptr;
}

using TextCollection = gTextCollection<pas_scan_base>;
using InBody = gScanInBody<pas_scan_base>;

// The scanner returns only keywords for the time of one collection, also when it throws.
class KeywordsOnly {
public:
    // The destructor switches the mode off whatever it was before, so these objects must not be
    // nested.
    KeywordsOnly(gScanBase* s, bool on) : scan_(static_cast<pas_scan_base*>(s)) {
        scan_->keywords_only(on);
    }
    ~KeywordsOnly() { scan_->keywords_only(false); }
    KeywordsOnly(const KeywordsOnly&) = delete;
    KeywordsOnly& operator=(const KeywordsOnly&) = delete;

private:
    pas_scan_base* scan_;
};

}  // namespace

gString gPasParam::decl_text() const {
    gString out;
    append_decl_text(out);
    return out;
}

// Any mode other than 0 and 1 adds no prefix. Mode 1 with name "X" and type "Integer" gives "var
// X: Integer".
void gPasParam::append_decl_text(std::string& out) const {
    if (mode == 0)
        out += "const ";
    else if (mode == 1)
        out += "var ";
    out += name;
    if (type.empty())
        return;  // an untyped parameter: "var Buffer"
    out += ": ";
    out += type;
}

gString gPasParamList::decl_text() const {
    gString out;
    append_decl_text(out);
    return out;
}

void gPasParamList::append_decl_text(std::string& out) const {
    for (auto it = begin(); it != end(); ++it) {
        if (it != begin())
            out += "; ";
        (*it)->append_decl_text(out);
    }
}

pas_parse_base::pas_parse_base() : current_visibility(undefined_visibility) {}

void pas_parse_base::reset() {
    gQLParseBase::reset();
    current_unit = gString();
    current_type = gString();
    current_type_line = 0;
    current_class = gString();
    class_line_ = 0;
    class_seen = false;
    class_forward = false;
    ancestor = nullptr;
    in_interface_part = false;
    routine_depth = 0;
    current_visibility = gString(undefined_visibility);
    unit_entry_ = nullptr;
    class_entry_ = nullptr;
    elems_.forget();
    no_element_.forget();
    forward_end_line_ = 0;
    declared_.clear();
    // The keys are addresses of strings, so an entry left from an earlier run could match a new
    // string that happens to get the same address.
    name_lines_.clear();
}

// The line is kept under the address of the last name's string object, not its text, so equal
// names keep lines of their own. take_name_line finds it only when given the same object.
void pas_parse_base::note_name_line(const gStrList& names) {
    if (!names.empty() && names.back())
        name_lines_[names.back().get()] = line();
}

// An entry is used up by the first call; a second one for the same name gets the fallback.
int pas_parse_base::take_name_line(const cRef<gString>& name, int fallback) {
    auto it = name_lines_.find(name.get());
    if (it == name_lines_.end())
        return fallback;
    const int at = it->second;
    name_lines_.erase(it);
    return at;
}

// Declarations local to a routine are no elements of the unit, so nothing is entered while
// routine_depth is above 0.
void pas_parse_base::record_code_elem(const cRef<gCodeElem>& e) {
    if (routine_depth != 0)
        return;
    enter_code_elem(elems_.get(e->loc().file().opath()), e);
}

void pas_parse_base::record_with_body(const cRef<gCodeElem>& e, int head_end) {
    const int body_end = last_semicolon_line();
    if (body_end > head_end && body_end > e->loc().line())
        e->set_body_end_line(body_end);
    record_ended(e, head_end);
}

void pas_parse_base::parameters_open() { static_cast<pas_scan_base*>(scanner())->in_body = true; }

void pas_parse_base::parameters_close() { static_cast<pas_scan_base*>(scanner())->in_body = false; }

int pas_parse_base::last_semicolon_line() { return static_cast<pas_scan_base*>(scanner())->semicolon_line; }

// An end_line of 0 or less stands for the line of the last semicolon. An element that ends on its
// first line gets no end line.
void pas_parse_base::record_ended(const cRef<gCodeElem>& e, int end_line) {
    const int end = end_line > 0 ? end_line : last_semicolon_line();
    if (end > e->loc().line())
        e->set_end_line(end);
    record_code_elem(e);
}

// A negative lookahead_ means that the parser has not read ahead. Otherwise the scanner has
// already passed that token, before the collection began, so its text is appended here by hand or
// it would be missing from the result.
int pas_parse_base::first_token(std::string* out) {
    if (lookahead_ < 0)
        return next_token();
    drop_word();
    if (out)
        out->append(scanner()->text());
    return lookahead_;
}

int pas_parse_base::next_token() {
    drop_word();
    int t = scanner()->lex();
    return t < 0 ? 0 : t;
}

// Reads tokens until step answers stop or last. The scanner adds each token's text to the sink as
// it reads, so before holds the length without the current token and lets stop cut it off again.
// Without keep_text the sink is null and the result stays empty.
template <class StepFn>
gString pas_parse_base::collect(StepFn step, bool keep_text) {
    gString result;
    std::string* sink = keep_text ? &result : nullptr;
    TextCollection collection(scanner(), sink);
    const int started = line();
    std::size_t before = result.size();
    for (int t = first_token(sink);; before = result.size(), t = next_token()) {
        if (t == 0) {
            drop_word();
            // Reported where the collection started, since the end of the file would not show
            // which construct was left open.
            throw gExcFatalAt(gLoc(infile(), started), Ana::txt_unexpected_eof);
        }
        switch (step(t)) {
        case Step::stop:
            // The stop token is the parser's look-ahead again; its text is not collected.
            result.resize(before);
            drop_word();
            lookahead_ = t;
            return result;
        // The closing token is consumed and its text stays in the result. clearin discards the
        // parser's look-ahead, which would otherwise be handled a second time.
        case Step::last:
            drop_word();
            clearin();
            return result;
        case Step::take:
            drop_word();
            break;
        }
    }
}

// The opening token has been read already, hence depth 1. For "(a(b)c)" the depth goes 2, 1, 0
// after the first parenthesis and the result is "a(b)c)", with the closing token included.
gString pas_parse_base::collect_balanced(int open, int close) {
    int depth = 1;
    return collect([&](int t) {
        if (t == open)
            ++depth;
        else if (t == close && --depth == 0)
            return Step::last;
        return Step::take;
    });
}

// Begins after the block's opening keyword, so depth starts at 1. Each keyword listed below needs
// an "end" of its own: in "begin case x of 1: y; end; end" the first "end" brings the depth from 2
// to 1 and only the second one finishes the block.
gString pas_parse_base::collect_block(bool keep_text) {
    // Dropped text needs no tokens but the block keywords.
    KeywordsOnly only(scanner(), !keep_text);
    InBody in_body(scanner(), true);
    int depth = 1;
    gString text = collect([&](int t) {
        switch (t) {
        case pas_tok::BEGIN:
        case pas_tok::CASE:
        case pas_tok::TRY:
        case pas_tok::ASM:  // an assembler statement ends with an "end" of its own
            ++depth;
            break;
        case pas_tok::END:
            if (--depth == 0)
                return Step::last;
            break;
        default:
            break;
        }
        return Step::take;
    }, keep_text);
    // A routine's local declarations are its body's: their comments are no later element's.
    if (routine_depth > 0)
        static_cast<pas_scan_base*>(scanner())->body_closes();
    return text;
}

namespace {
bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
}  // namespace

gString pas_parse_base::collect_record_body() {
    int depth = 1;
    record_ops_.clear();
    // The record's own operators (not a nested record's), read as a class reads them: after
    // "class", "operator", its name or symbols, the parameters and the result to the ';'.
    enum { idle, after_class, head } state = idle;
    int parens = 0;
    bool named = false;
    RecordOperator op;
    // Members before the first visibility keyword are public. Each operator copies the value that
    // holds at its "class".
    gString visibility("public");
    return collect([&](int t) {
        const std::string& word = scanner()->text();
        if (depth == 1) {
            switch (state) {
            case idle:
                if (t == pas_tok::CLASS) {
                    state = after_class;
                    op = RecordOperator{line(), gString(), gString("class"), visibility};
                } else if (t == pas_tok::PRIVATE || t == pas_tok::PROTECTED || t == pas_tok::PUBLIC ||
                           t == pas_tok::PUBLISHED) {
                    visibility = gString(word);
                    visibility.tolower();
                }
                break;
            case after_class:
                // The first token after "class" that is no blank decides: anything but "operator",
                // such as a class function, returns to idle and the started entry is dropped.
                if (t != pas_tok::SPACE) {
                    gString w(word);
                    w.tolower();
                    state = w == "operator" ? head : idle;
                    op.text += " operator ";
                    parens = 0;
                    named = false;
                }
                break;
            case head:
                if (t == pas_tok::SPACE)
                    break;
                // The parenthesis ends the name, and the count keeps a ';' between parameters from
                // ending the heading.
                if (t == '(') {
                    ++parens;
                    named = true;
                } else if (t == ')') {
                    --parens;
                }
                if (!named && !word.empty()) {
                    // A symbol is named as in C++ ("operator+"), a name as written.
                    op.name += word;
                    // For "+" the name becomes "operator+" and the blank after "operator" is
                    // removed, giving the text "class operator+". The prefix test keeps a symbol
                    // that arrives as two tokens from being prefixed twice.
                    if (!word_char(word[0])) {
                        op.name = gString(op.name.starts_with("operator") ? op.name : "operator" + op.name);
                        if (op.text.ends_with(" "))
                            op.text.pop_back();
                    }
                }
                // Blanks of the source are skipped in this state, so the spacing is made anew: one
                // between two words, one after ':' and ',' and after a ';' inside the parentheses.
                // "Add(a,b:T):T;" becomes "class operator Add(a, b: T): T;".
                if (!op.text.empty() && !word.empty() && word_char(op.text.back()) && word_char(word[0]))
                    op.text += ' ';
                if (t == ':' || t == ',' || (t == ';' && parens > 0))
                    op.text += word + " ";
                else
                    op.text += word;
                if (t == ';' && parens == 0) {
                    if (!op.name.empty())
                        record_ops_.push_back(op);
                    state = idle;
                }
                break;
            }
        }
        // Counted after the operator states have seen the token, so the contents of a nested
        // record run at depth 2 and do not reach them.
        if (t == pas_tok::RECORD)
            ++depth;
        else if (t == pas_tok::END && --depth == 0)
            return Step::last;
        return Step::take;
    });
}

gString pas_parse_base::collect_until(int stop) {
    return collect([&](int t) { return t == stop ? Step::stop : Step::take; });
}

// The stop test comes before the counting, so a ')' can itself be the stop token. With stop ';'
// the input "f(a;b);" gives "f(a;b)": the first ';' is passed at depth 1. A ')' without an opening
// one leaves the depth at 0.
gString pas_parse_base::collect_until_level0(int stop) {
    int depth = 0;
    return collect([&](int t) {
        if (t == stop && depth == 0)
            return Step::stop;
        if (t == '(')
            ++depth;
        else if (t == ')' && depth > 0)
            --depth;
        return Step::take;
    });
}

gString pas_parse_base::collect_until_any(std::initializer_list<int> stops) {
    return collect([&](int t) {
        return std::find(stops.begin(), stops.end(), t) != stops.end() ? Step::stop
                                                                       : Step::take;
    });
}

// A changed text gets a new string object instead of an edit of the old one, because the name
// lists of earlier elements may still share it.
const cRef<gString>& pas_parse_base::shared_entry(cRef<gString>& cache, const gString& text) {
    if (!cache || *cache != text)
        cache = cRef<gString>(new gString(text));
    return cache;
}

// In unit U and class C, own name M gives U, C, M for a member and U, M otherwise. Empty parts are
// left out.
gStrList pas_parse_base::elem_parts(const gStrList& own, bool member) const {
    gStrList parts;
    if (!current_unit.empty())
        parts.push_back(shared_entry(unit_entry_, current_unit));
    if (member && !current_class.empty())
        parts.push_back(shared_entry(class_entry_, current_class));
    // Every caller drops own afterwards: its texts need no copies.
    for (const auto& p : own)
        parts.push_back(p);
    return parts;
}

cRef<gCodeElem> pas_parse_base::make_elem(gStrList parts, int at_line, int kind, gString text,
                                          bool decl_only) const {
    return cRef<gCodeElem>(new gCodeElem(std::move(parts), infile(), at_line, kind,
                                         std::move(text), in_interface_part, current_visibility,
                                         0, decl_only));
}

// The caller owns the result and can still extend its text before finish_routine uses it up. No
// separators are added around the name, so keyword and result must bring their own. A name of two
// parts, as in the body of "TFoo.Bar" outside its class, makes a method as well.
gPasRoutine* pas_parse_base::make_routine(const gString& keyword, const gStrList& name,
                                          int at_line, const gPasParamList& params,
                                          const gString& result) const {
    auto r = new gPasRoutine;
    r->name_parts = elem_parts(name, true);
    r->line = at_line;
    r->kind = !current_class.empty() || name.size() == 2 ? gCodeElem::k_method
                                                          : gCodeElem::k_function;
    // Room for the whole heading and a directive or two, so that the text grows in place.
    std::size_t size = keyword.size() + result.size() + name.size() + 24;
    for (const auto& part : name)
        size += part ? part->size() : 0;
    for (const auto& param : params)
        size += param->name.size() + param->type.size() + 10;
    r->text.reserve(size);
    r->text = keyword;
    for (auto it = name.begin(); it != name.end(); ++it) {
        if (it != name.begin())
            r->text += '.';
        if (*it)
            r->text += **it;
    }
    const std::size_t open = r->text.size();
    r->text += '(';
    params.append_decl_text(r->text);
    // Without parameter text the opening parenthesis is taken back, so a plain procedure has no
    // "()".
    if (r->text.size() == open + 1)
        r->text.resize(open);
    else
        r->text += ')';
    r->text += result;
    r->in_interface = in_interface_part;
    r->visibility = current_visibility;
    return r;
}

// Links a routine's body to its earlier declaration. A heading in a class or the interface part
// stores its visibility under the lower-case name, for example "u.tfoo.bar" with "private"; the
// body found later at depth 0 takes "private" from there. The first of several overloads decides,
// as emplace keeps an existing entry. Local routines are not looked up, since they may share a
// name with a declared one. The key must be made before name_parts is moved away.
cRef<gCodeElem> pas_parse_base::finish_routine(gPasRoutine&& r, bool decl_only) {
    // Pascal names are not case-sensitive.
    gString key = r.name_parts.make_string(".");
    key.tolower();
    bool declared = false;
    if (!current_class.empty() || in_interface_part) {
        declared_.emplace(key, r.visibility);
    } else if (routine_depth == 0) {
        if (auto it = declared_.find(key); it != declared_.end()) {
            r.visibility = it->second;
            declared = true;
        }
    }
    cRef<gCodeElem> e(new gCodeElem(std::move(r.name_parts), infile(), r.line, r.kind,
                                    std::move(r.text), r.in_interface, r.visibility, 0,
                                    decl_only));
    if (declared)
        e->set_declared_elsewhere();
    return e;
}

void pas_parse_base::note_unit_heading(int at_line) {
    no_element_.get(infile().opath()).set(at_line, 2);
}

// The element is named by the unit alone. Clearing current_unit means that later elements get no
// unit part until it is set again. Uses A and B give the lines "interface" and "uses A, B;" below
// the unit's name.
void pas_parse_base::record_unit(const gString& name, const gStrList& uses, int at_line) {
    gString text("unit " + name);
    if (!uses.empty())
        text += "\ninterface\n    uses " + uses.make_string(", ") + ";";
    current_unit = gString();
    record_code_elem(cRef<gCodeElem>(new gCodeElem(gStrList(name), infile(), at_line,
                                                   gCodeElem::k_unit, text, true,
                                                   gString(undefined_visibility), 0, false)));
}

// Must run after the type's text has been read, because it relies on what leave_class and
// collect_record_body left behind: the class flags, the ancestor and the record's operators.
void pas_parse_base::record_type(const gString& name, int at_line, const gString& type_text) {
    if (class_forward) {
        // No element, but a comment before it is its own and no later element's; one after
        // it on its line is said to document nothing.
        class_forward = false;
        current_type = gString();
        no_element_.get(infile().opath()).set(at_line, 2);
        g_forward_declarations.push_back(gLoc(infile(), forward_end_line_));
        return;
    }
    // The text must itself begin as a record: operators collected from a record inside another
    // type, such as an "array of record", do not turn that type into a class.
    const bool record_ops = !class_seen && !record_ops_.empty() &&
                            (type_text.starts_with("record ") || type_text.starts_with("packed record "));
    const int kind = class_seen || record_ops ? gCodeElem::k_class : gCodeElem::k_type;
    // A record with operators holds members as a class does, and is listed with them; a unit
    // that calls it a type still documents it (the flag of a typedef that names a class).
    cRef<gCodeElem> e(new gCodeElem(elem_parts(gStrList(name), false), infile(), at_line, kind,
                                    gString("type " + name + " = " + type_text + ";"), in_interface_part,
                                    current_visibility, record_ops ? 256 : 0, false));
    if (class_seen && ancestor)
        e->set_base_text(ancestor->decl_text());
    record_ended(e);
    if (record_ops)
        for (const RecordOperator& op : record_ops_) {
            const gString outside = current_visibility;
            // make_elem reads the visibility from current_visibility, so the operator's own is set
            // for the call and the outer one put back afterwards.
            current_visibility = op.visibility;
            gStrList parts;
            parts << name << op.name;
            parts = elem_parts(parts, false);
            // Its body in the implementation part is this operator's, no element of its own.
            gString key = parts.make_string(".");
            key.tolower();
            declared_.emplace(key, op.visibility);
            record_code_elem(make_elem(std::move(parts), op.line, gCodeElem::k_method, op.text));
            current_visibility = outside;
        }
    record_ops_.clear();
    current_type = gString();
}

// current_type must be set before this. Until leave_class, members get this class as a name part
// and are public unless a visibility section says otherwise.
void pas_parse_base::enter_class(const gBaseSpec* heritage) {
    current_class = current_type;
    class_line_ = current_type_line;
    current_visibility = gString("public");
    if (heritage) {
        cRef<gBaseClause> clause(new gBaseClause);
        clause->specs.push_back(*heritage);
        g_pas_base_clauses.add_base_classes(current_class, clause);
    }
}

// Only "class" with neither ancestor nor body is a forward declaration; "class(TBase)" without a
// body is a complete type. class_seen, class_forward and ancestor stay set for record_type, while
// the class name and visibility are cleared so that what follows is no member.
gString pas_parse_base::leave_class(const cRef<gBaseSpec>& heritage, bool has_body) {
    class_forward = !heritage && !has_body;
    // The ';' after "class" is the look-ahead here.
    if (class_forward)
        forward_end_line_ = line();
    gString text("class");
    if (heritage)
        text += "(" + heritage->name + ")";
    ancestor = heritage;
    class_seen = true;
    current_visibility = gString(undefined_visibility);
    current_class = gString();
    class_line_ = 0;
    return text;
}

// Tells by one token whether a subrange such as "-5..5" begins. An identifier gives false, since
// it may name a type as well as a constant.
bool pas_parse_base::starts_lower_bound(int token) {
    switch (token) {
    case pas_tok::DOTDOT:
    case pas_tok::INTNUM:
    case pas_tok::STRING:
    case '-':
    case '+':
        return true;
    default:
        return false;
    }
}

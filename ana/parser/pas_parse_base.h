// Working state of the Pascal/Delphi declaration parser pas_parse (grammar pas_l.y): the unit,
// type and class being read, the visibility of new elements, the depth of open routine
// bodies, and the collection of source text the grammar does not parse.
#pragma once

#include <initializer_list>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "ana/anaglobals.h"
#include "ana/classhier.h"
#include "ana/codeelem.h"
#include "ana/dbtables.h"
#include "baslen/gstring.h"
#include "baslen/gstrlist.h"
#include "core/cref.h"
#include "qlparsebase.h"

// One formal parameter; mode 0 "const", 1 "var", 2 neither.
class gPasParam : public cShared {
public:
    gPasParam(const gString& param_name, const gString& type_text, int param_mode)
        : name(param_name), type(type_text), mode(param_mode) {}
    virtual ~gPasParam() = default;

    // "var c: Integer"; an untyped parameter is "var c".
    gString decl_text() const;
    void append_decl_text(std::string& out) const;

    gString name;
    gString type;  // empty for an untyped parameter
    int mode;
};

// The formal parameters of a routine, procedural type or property, one entry per name.
class gPasParamList : public cShared, public std::list<cRef<gPasParam>> {
public:
    gPasParamList() = default;
    virtual ~gPasParamList() = default;

    // The parameters' texts joined with "; ".
    gString decl_text() const;
    void append_decl_text(std::string& out) const;
};

// A routine's code element while its directives or body still add to its text.
struct gPasRoutine {
    gStrList name_parts;
    int line = 0;
    int kind = 0;
    gString text;
    bool in_interface = false;
    gString visibility;
};

class pas_parse_base : public gQLParseBase {
public:
    pas_parse_base();

    void reset() override;

    // Enters e into g_code_elems at its file and line, unless it lies in a routine body.
    void record_code_elem(const cRef<gCodeElem>& e);
    // The same for a declaration that ends with the ';' read last (or at line end_line): one
    // written over lines ends there, so that a comment after that ';' on its line is its own.
    void record_ended(const cRef<gCodeElem>& e, int end_line = 0);
    // The same for a routine whose heading ends at line head_end and whose body ends with
    // the ';' read last.
    void record_with_body(const cRef<gCodeElem>& e, int head_end);
    // The line of the ';' read last.
    int last_semicolon_line();

    // The collectors read raw token text from the scanner, starting with the look-ahead;
    // the end of input throws gExcFatalErr "Unexpected end of file".
    // Through the close that balances an open already read; the close is consumed.
    gString collect_balanced(int open, int close);
    // A statement part after its "begin" (or an "asm" body) through its closing "end";
    // without keep_text the tokens are read the same way but their text is not collected.
    gString collect_block(bool keep_text = true);
    // A record body after "record" through its closing "end": the "case" of a variant part
    // has no "end" of its own, a nested record has.
    gString collect_record_body();
    // Up to stop, which stays the look-ahead.
    gString collect_until(int stop);
    // Up to stop outside parentheses; stop stays the look-ahead.
    gString collect_until_level0(int stop);
    // Up to the first of stops, which stays the look-ahead.
    gString collect_until_any(std::initializer_list<int> stops);

    // The name parts of a new element: current_unit and, for members, current_class, when
    // they are not empty, then own.
    gStrList elem_parts(const gStrList& own, bool member) const;
    // A new element of the current state at infile(); it takes over the entries of parts.
    cRef<gCodeElem> make_elem(gStrList parts, int at_line, int kind, gString text,
                              bool decl_only = false) const;
    // A routine heading's element under construction; kind 8 in a class or for a two-part
    // name.
    gPasRoutine* make_routine(const gString& keyword, const gStrList& name, int at_line,
                              const gPasParamList& params, const gString& result) const;
    // The element takes over the routine's name parts and text. A heading in a class or in
    // the interface part is noted; an outer body of a noted routine takes its visibility
    // and is marked as declared elsewhere.
    cRef<gCodeElem> finish_routine(gPasRoutine&& r, bool decl_only);
    // The unit's heading stands at line: a comment before it is the unit's, never a later
    // element's, also where a syntax error leaves the unit without an element.
    void note_unit_heading(int at_line);
    // The unit's element, made once the unit is complete.
    void record_unit(const gString& name, const gStrList& uses, int at_line);
    // A type declaration: kind 1 with the ancestor's heritage when it has a class type.
    void record_type(const gString& name, int at_line, const gString& type_text);
    // A class type's start: its name, visibility and base clause.
    void enter_class(const gBaseSpec* heritage);
    // A class type's end; answers its text. "class;" without ancestor and body only
    // announces a class defined later in the same section: it makes no element.
    gString leave_class(const cRef<gBaseSpec>& heritage, bool has_body);

    // The line of the name an identifier list took last; a name list written over several
    // lines gives each name its own.
    void note_name_line(const gStrList& names);
    // The line noted for a name of an identifier list, or fallback; the note is dropped.
    int take_name_line(const cRef<gString>& name, int fallback);

    // A formal parameter list opens or closes: the comments inside are the list's, as those
    // in a body are the body's.
    void parameters_open();
    void parameters_close();

    // Whether a subrange's lower bound may start with token: a number, a string, a sign, or
    // nothing at all.
    static bool starts_lower_bound(int token);

    gString current_unit;
    gString current_type;
    int current_type_line = 0;
    gString current_class;
    bool class_seen = false;
    bool class_forward = false;  // the type being read is a forward declaration
    cRef<gBaseSpec> ancestor;
    bool in_interface_part = false;
    int routine_depth = 0;
    gString current_visibility;

    int unfinished_line() const override { return class_line_; }

private:
    int class_line_ = 0;  // where the class being read began
    enum class Step { take, last, stop };
    // The frame of every collector: step tells for each token whether it is taken, taken as
    // the last one (and consumed), or left as the look-ahead.
    template <class StepFn>
    gString collect(StepFn step, bool keep_text = true);
    // One shared name entry for text, renewed when text changes; the elements of a unit or a
    // class share it.
    static const cRef<gString>& shared_entry(cRef<gString>& cache, const gString& text);
    // The look-ahead as the first token of collected text (its text appended to out unless
    // out is null), else the next token.
    int first_token(std::string* out);
    int next_token();

    // Visibility of the routines declared in a class or the interface part, by lower-case
    // qualified name.
    std::unordered_map<std::string, gString> declared_;
    // Lines of the names of identifier lists by the name's string; a string freed and made
    // again for another name gets that name's line.
    std::unordered_map<const gString*, int> name_lines_;
    // The operators of the record body read last ("class operator Add(const A, B: TVec): TVec;"),
    // each with its line, name, heading and visibility: members of the record its type
    // declaration names.
    struct RecordOperator {
        int line = 0;
        gString name, text, visibility;
    };
    std::vector<RecordOperator> record_ops_;
    mutable cRef<gString> unit_entry_;
    mutable cRef<gString> class_entry_;
    gFileLines<cRef<gCodeElem>> elems_{g_code_elems};  // the parsed file's map
    gFileLines<int> no_element_{g_no_element_lines};
    int forward_end_line_ = 0;  // the line of the ';' of the forward class read last
};

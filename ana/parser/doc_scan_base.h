// State and helpers of the comment scanner: the tokens it shares with the comment parser,
// the semantic value slot, the return contexts and the keyword recognition.
#pragma once

#include "qlparsebase.h"

#include <cstring>
#include <vector>

#include "ana/keywords.h"
#include "ana/names.h"
#include "baslen/gstring.h"
#include "baslen/parse.h"
#include "core/cref.h"

// Token numbers shared with the comment parser; characters are their own codes.
namespace doc_scan_tokens {
enum doc_token : int {
    DOC_CMD_B_CITE = 257,
    DOC_CMD_B_VERBATIM = 261,
    DOC_CMD_E_CITE = 276,
    DOC_CMD_E_TABLE = 279,
    DOC_CMD_E_VERBATIM = 280,
    DOC_CMD_END = 283,
    DOC_CMD_ENDL = 284,
    DOC_CMD_ENDP = 286,
    DOC_CMD_ENUM = 287,
    DOC_CMD_NUM = 312,
    DOC_CMD_XE = 333,
    CODE_BEGIN = 334,
    CODE_END = 335,
    VARCODE_MARK = 336,
    COMMENT_BEGIN = 337,
    KW_CLASS = 338,
    SCOPE = 339,
    KW_CONSTRUCTOR = 340,
    KW_DESTRUCTOR = 341,
    COMMENT_END = 342,
    PARAM_EQ = 343,
    KW_EXPORT = 344,
    KW_FUNCTION = 345,
    PARAM_NE = 346,
    KW_PROCEDURE = 347,
    SUBJECT = 348,
    SUBJECT_END = 349,
    KW_STRUCT = 350,
    KW_TEMPLATE = 351,
    KW_UNION = 352,
    BASE_END = 353,
    PARENS = 354,
    TARGS_END = 355,
    DECL_NAME = 356,
    PARAM_TEXT = 357,
    TEXT = 358,
    UNIT_IDENT = 359,
    SLINE_KWD = 360,
    SUBENTRY_KWD = 361,
    UNIT_KWD = 362,
    TEXT_UNIT_KWD = 363,
    HEAD_OPEN = 364,
};
}  // namespace doc_scan_tokens

// The value of the token returned last: its text, or the keyword found, or neither.
struct doc_lex_value {
    // Plain unit text: a word without "@" or "$", or a blank between words.
    enum plain_kind { not_plain, plain_blank, plain_word };
    cRef<gPString> text;
    cRef<gKwd> kwd;
    plain_kind plain = not_plain;
    void clear() {
        text = cRef<gPString>();
        kwd = cRef<gKwd>();
        plain = not_plain;
    }
};
extern doc_lex_value doc_lval;

// What follows a unit keyword: identifier kind (1 simple, 2 declaration head, else none),
// subject lines (0: no subject line), subject-line separators, and whether a line feed
// leaves a declaration head open.
struct doc_id_spec {
    int kind = 0;
    int subject_lines = 0;
    gString separators;
    bool lf_continues = false;
};
// How a unit keyword's source pattern shapes the identifier that follows it.
doc_id_spec make_id_spec(const gKwd& kwd);


class doc_scan_base : public gScanBase {
public:
    // Return contexts: comment body, unit text, brace argument.
    enum context { ctx_comment = 1, ctx_unit = 2, ctx_brace = 3 };

    // The line of the last parameter's end: a check made once the parser has read on
    // reports there.
    int params_end_line = 0;
    // The comment block being read: the line it begins on and how many blocks began on that
    // line before it, as the code scanners count them.
    int block_line = 0;
    int block_ordinal = 0;
    void block_begins() {
        block_ordinal = line() == block_line ? block_ordinal + 1 : 0;
        block_line = line();
    }
    // Kinds a rule may accept, as bits (1 << kind).
    enum { kinds_unit = 3, kinds_sub = 4, kinds_all = 7 };

    doc_scan_base();
    void reset() override;
    void read_options();

    std::vector<int> context_stack;
    bool in_table = false;
    bool at_subentry_start = false;
    gString unit_type;
    bool literal_mode = false;
    bool subject_open = false;
    int subject_line_count = 0;
    int template_depth = 0;
    bool warn_line_break = true;
    bool auto_num = false;
    bool auto_enum = false;
    bool start_on_par = false;
    doc_id_spec id_spec;
    // The unit keyword read last lacks its identifier, and that was reported.
    bool missing_ident_reported = false;
    // The comment is a plain one read as its element's text: it holds no keywords, and its
    // words were reported when it was read as a comment.
    bool comment_as_text = false;
    // The keyword read last took a separator that is none of its own ("@f: text" where "@f"
    // has none): its head is empty, the text starts after the separator.
    bool head_cut = false;
    // The declaration head being read has a name or a scope so far.
    bool head_named = false;
    // The head's last token is a name: a "<" after it opens that name's template arguments,
    // which the name leaves out ("Table<T>::size" names "Table::size").
    bool head_after_name = false;
    // The head's parameter list is closed: only its trailer words ("const") follow in the head.
    bool head_after_params = false;
    // A Pascal head's ":" was read: the word after it is a type.
    bool head_type_next = false;
    // A Pascal head's type is being read: a "." qualifies its name, "[...]" are its bounds
    // (head_type_brackets deep) and "of" goes on to its element type ("array of Integer").
    bool head_in_type = false;
    int head_type_brackets = 0;
    // A word of a Pascal type after which the type goes on ("array", "set", "of"); "of" goes
    // on after a type's name or bounds as well ("array [0..2] of Integer").
    static bool type_goes_on(const char* word);
    static bool type_of_word(const char* word);
    // A word that may follow a parameter list in a declaration head: a qualifier, a Pascal
    // directive, or a macro in capitals.
    bool head_trailer_word(const char* word) const;
    // The text holds a letter, digit or underscore.
    static bool holds_word(const char* text);
    // The template arguments being skipped are a name's, and where they start in head_raw.
    bool targs_of_name = false;
    std::size_t targs_at = 0;
    // Where the base list being skipped starts in head_raw.
    std::size_t base_at = 0;
    // What the source holds at the token read last, where its own text does not show it (a
    // base list, template arguments left open): a syntax error there names it.
    gString shown_text;
    // The words of the unit head read last, as written but for their white space: the text
    // of a head that cannot be parsed.
    gString head_words;
    // The head being read as written, every character the head's rules consumed, and that of
    // the head that ended last: a head that cannot be read keeps all its words.
    gString head_raw;
    gString ended_head_raw;
    void note_head_token(int token);
    // The head read last is plain words (no scope, parameter list, template, class key,
    // operator or destructor) of which more than the type before the last name are no
    // declaration keywords: words written after the name, not a declaration.
    bool head_is_plain_words() const { return !head_marked && head_other_words > 2; }
    bool head_marked = false;
    int head_other_words = 0;  // the head's names that are no declaration keywords
    bool declaration_keyword(const gString& word) const;
    // The token read last is the first after a declaration head.
    bool head_just_ended = false;
    // Plain text tokens handed on in a row, counted from the first word among them.
    int plain_streak = 0;
    // Counts the token just handed to the parser into plain_streak.
    void count_plain(doc_lex_value::plain_kind kind) {
        if (kind == doc_lex_value::plain_word ||
            (kind == doc_lex_value::plain_blank && plain_streak > 0))
            ++plain_streak;
        else if (kind == doc_lex_value::not_plain)
            plain_streak = 0;
    }

protected:
    // A comment that is no text unit has just had an empty line.
    bool after_empty_line = false;

    // Condition numbers; they match the declaration order of the rule file.
    enum doc_cond { c_outside = 0, c_varcode = 1, c_decl_skip = 2, c_after_cmd = 3,
                c_comment_body = 4, c_code = 5, c_comment_start = 6, c_unit_text = 7,
                c_decl_head = 8, c_after_unit_kwd = 9, c_simple_ident = 10,
                c_after_ident = 11, c_params = 12, c_par_start = 13, c_brace_text = 14,
                c_decl_targs = 15, c_after_text_unit_kwd = 16, c_verbatim = 17,
                c_index_entry = 18, c_decl_params = 19 };

    // Keyword recognition on the matched text, separator included, and the character after
    // it (a keyword is a whole word: one that a letter or digit follows is none); kinds is a
    // bit set of the kinds the rule accepts. Gives the token and the condition to enter; 0
    // rejects.
    int recognize_keyword(const char* text, int length, char next, int kinds, int& next_cond,
                          int rule_line);
    // An "@" word where a unit may start that is no keyword: WARNING 410, unless it is an
    // @-command, which is markup of the comment's text.
    void not_unit_keyword(const char* word) const;
    // Starts the unit of a comment read as its element's text (comment_as_text).
    void start_comment_text();
    // The condition to return to; a bad entry is reported and unit text taken.
    int pop_context(int rule_line);
    void push_context(int c) { context_stack.push_back(c); }
    int token_text(const gString& s, int token = doc_scan_tokens::TEXT);
    // Where a backslash of text stands right before a frame word of the preprocessor (the
    // source's own "@_ql" is escaped, so such a word is the frame's): that backslash is text,
    // it escapes nothing. -1 when there is none.
    static int marker_after_backslash(const char* text, int length);
    // Where the comment's end marker starts in text; -1 when it does not.
    static int comment_end_at(const char* text, int length);
    // A parameter that ends in "operator" and operator characters: how much of it is the name
    // (the longest operator; a ">" that it would end with is left to end the parameter).
    static int operator_param_length(const char* text, int length);
    // A parameter's text, blanks made one; a name of an operator as operator_name gives it.
    static gString operator_param_text(const char* text);
    // A word of a comment read as its element's text keeps its backslashes as written: they
    // escape nothing there. Other words as they are.
    gString as_written(const gString& s) const;
    // A word or a blank of unit text; a word holding "@" or "$" counts as no plain text.
    int plain_text(const gString& s, doc_lex_value::plain_kind kind);
    // Words of unit text are one piece at most where joining their pieces later would give
    // the same pieces: after two plain pieces, the first of them a word, so that no marker
    // or its arguments come just before. Gives the length of the words to take as one piece
    // (at least two, each plain and on this line, not at a line start where a keyword may
    // stand), or 0 for none.
    int plain_run_length(const char* text, int length, bool at_line_start) const;
    // The words of a run with one blank between each two.
    int plain_run_text(const char* text, int length);
    // "$name": a text token; a name that is no document variable is reported unless quiet or
    // in a comment read as its element's text, where such a word is plain text.
    int variable_text(const char* text, int token, bool quiet);
    // A line feed in code text or an index entry: warns once per reset.
    void line_break_warning(const gMessage& msg);
    void internal_error(int rule_line, const char* what, int value);
    bool is_pascal() const;
    int subject_start();
    // Where a unit's identifier should begin stands a character that cannot begin one: the
    // unit is unnamed, which is reported once, and its text starts there.
    void missing_identifier();
    // Every run of white space as one blank.
    static gString collapse(const char* text);
    // An operator's name as a head or an identifier gives it: "operator" and its characters
    // without white space, a type word or "new" after one blank ("operator char*").
    static gString operator_name(const char* text);
    // A destructor's name as a head or an identifier gives it: "~" and the class's name.
    static gString destructor_name(const char* text);
    // The match runs over a line end that ends the head: the rule gives way to a shorter one.
    bool crosses_head_end(const char* text) const {
        return !id_spec.lf_continues && std::strchr(text, '\n') != nullptr;
    }
};

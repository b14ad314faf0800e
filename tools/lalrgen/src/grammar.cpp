/*
 * Reads the text of a grammar file and builds the Grammar value with its symbols, rules, code and
 * settings. Lexer cuts the text into lexemes; Reader pulls them with a lookahead of one, first
 * through the declarations, then through the rules, and collects symbols and rules under raw
 * indices. finish() then fills in defaults, numbers tokens and rules, rewrites the value
 * references in the code and sorts the symbols into their final order. These steps build on one
 * another and run once. The first error is thrown as a GrammarError with file and line, so no
 * partial grammar is returned.
 */
#include "grammar.h"

#include "escape.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace lalrgen {
namespace {

// Which of text and value counts depends on the kind; the other keeps its default. kind starts as
// end, so a fresh Lexeme with only its line set is what the lexer answers past the last character.
struct Lexeme {
    enum Kind {
        end, ident, charlit, string, number, directive, sections, colon, bar, semi,
        action, tag, rule_number, prologue
    };
    Kind kind = end;
    std::string text;  // identifier, directive name, tag, string value, code
    long value = 0;    // number, character code, rule number
    int line = 0;
};

// The casts matter for bytes above 127: where char is signed they would be negative, and the
// <cctype> functions are undefined for negative values other than EOF.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits the grammar file into lexemes. Code blocks are taken whole, with their strings,
// character literals and comments, so a brace inside them does not end the block.
class Lexer {
public:
    // text is held by reference and must outlive the lexer; the file name is copied for the error
    // messages.
    Lexer(const std::string& text, const std::string& file) : text_(text), file_(file) {}

    [[noreturn]] void fail(int line, const std::string& message) const {
        throw GrammarError(file_, line, message);
    }

    // Answers the next lexeme, or one of kind end once the text is used up, however often it is
    // called. The line is noted after white space is skipped and before the lexeme is read, so a
    // code block over several lines carries the line of its opening brace.
    Lexeme next() {
        skip_space();
        Lexeme lx;
        lx.line = line_;
        if (pos_ >= text_.size())
            return lx;
        char c = text_[pos_];
        if (ident_start(c)) {
            size_t b = pos_;
            while (pos_ < text_.size() && ident_char(text_[pos_]))
                ++pos_;
            lx.kind = Lexeme::ident;
            lx.text = text_.substr(b, pos_ - b);
            return lx;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            lx.kind = Lexeme::number;
            lx.value = read_number(lx.line);
            return lx;
        }
        switch (c) {
        case '\'':
            lx.kind = Lexeme::charlit;
            lx.value = read_char_literal();
            return lx;
        case '"':
            lx.kind = Lexeme::string;
            lx.text = read_string();
            return lx;
        case ':': ++pos_; lx.kind = Lexeme::colon; return lx;
        case '|': ++pos_; lx.kind = Lexeme::bar; return lx;
        case ';': ++pos_; lx.kind = Lexeme::semi; return lx;
        case '{':
            lx.kind = Lexeme::action;
            lx.text = read_block();
            return lx;
        case '<': {
            ++pos_;
            size_t b = pos_;
            while (pos_ < text_.size() && ident_char(text_[pos_]))
                ++pos_;
            // At least one name character and a closing '>' are needed, with no blanks between, so
            // both '<>' and '< a >' fail.
            if (pos_ == b || pos_ >= text_.size() || text_[pos_] != '>')
                fail(lx.line, "a value kind is written <name>");
            lx.kind = Lexeme::tag;
            lx.text = text_.substr(b, pos_ - b);
            ++pos_;
            return lx;
        }
        case '[': {
            ++pos_;
            // Blanks and comments may stand inside the brackets, unlike in a <name>: '[ 12 ]'
            // reads as 12.
            skip_space();
            if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
                fail(lx.line, "a rule number is written [number]");
            lx.kind = Lexeme::rule_number;
            lx.value = read_number(lx.line);
            skip_space();
            if (pos_ >= text_.size() || text_[pos_] != ']')
                fail(lx.line, "a rule number is written [number]");
            ++pos_;
            return lx;
        }
        case '%': {
            // The two-character forms are tried before a directive name. compare() stops at the
            // end of the text, so a '%' as the very last character matches neither form and ends
            // up as a stray '%'.
            if (text_.compare(pos_, 2, "%%") == 0) {
                pos_ += 2;
                lx.kind = Lexeme::sections;
                return lx;
            }
            if (text_.compare(pos_, 2, "%{") == 0) {
                pos_ += 2;
                // The prologue ends at the first '%}', wherever that stands; unlike in
                // read_block(), strings and comments are not told apart here.
                size_t close = text_.find("%}", pos_);
                if (close == std::string::npos)
                    fail(lx.line, "'%{' is not closed by '%}'");
                lx.kind = Lexeme::prologue;
                lx.text = text_.substr(pos_, close - pos_);
                count_lines(pos_, close);
                pos_ = close + 2;
                return lx;
            }
            ++pos_;
            size_t b = pos_;
            // The hyphen is allowed for the sake of names such as expect-rr.
            while (pos_ < text_.size() && (ident_char(text_[pos_]) || text_[pos_] == '-'))
                ++pos_;
            if (pos_ == b)
                fail(lx.line, "stray '%'");
            lx.kind = Lexeme::directive;
            lx.text = text_.substr(b, pos_ - b);
            return lx;
        }
        default:
            break;
        }
        // The cases that recognise a lexeme have returned by now, so this character starts none.
        // One that cannot be printed is reported by its code, which the cast keeps between 0 and
        // 255.
        if (std::isprint(static_cast<unsigned char>(c)))
            fail(lx.line, std::string("unexpected character '") + c + "'");
        fail(lx.line, "unexpected character with code " +
                          std::to_string(static_cast<unsigned char>(c)));
    }

    // The rest of the file after the second "%%".
    Code rest() {
        Code code;
        code.line = line_;
        // substr() throws when its start lies past the end of the text, hence the min().
        code.text = text_.substr(std::min(pos_, text_.size()));
        pos_ = text_.size();
        return code;
    }

    // The line the lexer has reached.
    int line() const { return line_; }

private:
    // Code that moves pos_ over a whole stretch at once has to report the stretch here, or the
    // lines of later messages and code blocks would be too low.
    void count_lines(size_t from, size_t to) {
        line_ += int(std::count(text_.begin() + long(from), text_.begin() + long(to), '\n'));
    }

    void skip_space() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                // Stops in front of the newline, so that the first branch of the loop counts it.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                int start = line_;
                size_t close = text_.find("*/", pos_ + 2);
                if (close == std::string::npos)
                    fail(start, "comment is not closed");
                count_lines(pos_, close);
                pos_ = close + 2;
            } else {
                break;
            }
        }
    }

    // The limit is tested after each digit, so v is at most 32767 before it is multiplied and
    // cannot overflow: for 32768 the step 3276 * 10 + 8 already fails. A letter or underscore
    // directly after the digits, as in 12ab, is an error and not the start of a name.
    long read_number(int line) {
        long v = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            v = v * 10 + (text_[pos_] - '0');
            if (v > max_table_value)
                fail(line, "number is too large (at most 32767)");
            ++pos_;
        }
        if (pos_ < text_.size() && ident_char(text_[pos_]))
            fail(line, "malformed number");
        return v;
    }

    // One character of a literal after its backslash was seen at pos_.
    int read_escape() {
        // decode_escape() needs a position inside the text, so a backslash at the very end has to
        // be caught before the call.
        ++pos_;
        if (pos_ >= text_.size())
            fail(line_, "unterminated escape");
        // pos_ moves past the escape even when a fault is reported, which is why the message for
        // an unknown escape finds its character at pos_ - 1.
        const qltools::Escape e = qltools::decode_escape(text_, pos_);
        switch (e.fault) {
        case qltools::EscapeFault::none:
            break;
        case qltools::EscapeFault::no_hex_digits:
            fail(line_, "'\\x' needs hexadecimal digits");
        case qltools::EscapeFault::octal_too_large:
            fail(line_, "octal escape is larger than 255");
        case qltools::EscapeFault::unknown:
            fail(line_, std::string("unknown escape '\\") + text_[pos_ - 1] + "'");
        }
        return e.value;
    }

    // Answers a code from 1 to 255, which serves directly as the token number. Reading the byte as
    // unsigned char keeps values above 127 from turning negative. An empty literal is refused at
    // once, and 'ab' fails because the closing quote is not where it must be.
    long read_char_literal() {
        int line = line_;
        ++pos_;
        if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\'')
            fail(line, "malformed character literal");
        int v = text_[pos_] == '\\' ? read_escape() : static_cast<unsigned char>(text_[pos_++]);
        if (pos_ >= text_.size() || text_[pos_] != '\'')
            fail(line, "character literal is not closed (one character between quotes)");
        ++pos_;
        if (v == 0)
            fail(line, "the character 0 is the end of input, not a token");
        return v;
    }

    // Escapes are decoded here, so two spellings of the same characters name the same alias. The
    // string has to end on the line where it starts.
    std::string read_string() {
        int line = line_;
        ++pos_;
        std::string s;
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                fail(line, "string is not closed");
            char c = text_[pos_];
            if (c == '"')
                break;
            if (c == '\\')
                s += char(read_escape());
            else {
                s += c;
                ++pos_;
            }
        }
        ++pos_;
        if (s.empty())
            fail(line, "empty string");
        return s;
    }

    // Skips a C++ string or character literal starting at pos_; stays on its line.
    void skip_quoted(char quote, int start) {
        ++pos_;
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                fail(start, "unterminated literal in code block");
            // A backslash is skipped together with the character after it, so an escaped quote
            // does not end the literal. If this steps past the end of the text, the check at the
            // top of the loop reports it.
            if (text_[pos_] == '\\')
                pos_ += 2;
            else if (text_[pos_++] == quote)
                return;
        }
    }

    // A brace-balanced block of C++; answers the text between its braces.
    std::string read_block() {
        int start = line_;
        ++pos_;
        size_t b = pos_;
        // The opening brace is already behind pos_, so the count starts at 1 and the block ends
        // where it falls to 0: for {a{b}c} it runs 1, 2, 1, 0.
        int depth = 1;
        while (true) {
            if (pos_ >= text_.size())
                fail(start, "code block is not closed by '}'");
            char c = text_[pos_];
            if (c == '"' || c == '\'') {
                skip_quoted(c, line_);
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                size_t close = text_.find("*/", pos_ + 2);
                if (close == std::string::npos)
                    fail(line_, "comment in code block is not closed");
                count_lines(pos_, close);
                pos_ = close + 2;
            } else {
                if (c == '\n')
                    ++line_;
                else if (c == '{')
                    ++depth;
                else if (c == '}' && --depth == 0)
                    break;
                ++pos_;
            }
        }
        // pos_ stands on the closing brace here; the brace is left out of the body and stepped
        // over afterwards.
        std::string body = text_.substr(b, pos_ - b);
        ++pos_;
        return body;
    }

    const std::string& text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Gives a character token the name it could be written with in a grammar, which also serves in
// messages. Codes outside printable ASCII get two hexadecimal digits, so 1 becomes '\x01'; with
// the quotes and the terminator that fills 7 of the 8 bytes of buf.
std::string char_name(int c) {
    switch (c) {
    case '\n': return "'\\n'";
    case '\t': return "'\\t'";
    case '\r': return "'\\r'";
    case '\\': return "'\\\\'";
    case '\'': return "'\\''";
    default: break;
    }
    if (c < 32 || c >= 127) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "'\\x%02x'", c);
        return buf;
    }
    return std::string("'") + char(c) + "'";
}

// A %destructor as it was read. It is kept until resolve_destructors(), because the value kinds
// that its $$ depends on may be declared further down.
struct DestructorDecl {
    Code code;
    std::vector<std::string> tags;
    std::vector<int> symbols;
};

// An element of an alternative as written: a symbol or a code block.
struct AltItem {
    // -1 marks a code block; otherwise this is the raw index of the symbol.
    int sym = -1;
    Code code;
};

// Collects symbols and rules under raw indices in order of appearance; by_name_, by_alias_ and
// by_token_ lead to these same indices, which hold until reorder() replaces them. A reader serves
// for one run(), since the grammar is moved out at its end.
class Reader {
public:
    // The built-in symbols are entered first, so $accept is the first nonterminal and keeps that
    // place in reorder(). The lexer accepts no '$' in an identifier, so $end and $accept cannot
    // clash with names from the file, whereas error is a name that rules can use.
    Reader(const std::string& text, const std::string& file, const std::string& name)
        : lex_(text, file), wanted_name_(name) {
        g_.file = file;
        // Raw indices are fixed up once every symbol is known.
        add_symbol("$end", true, 0, end_token);
        add_symbol("error", true, 0, error_token);
        add_symbol("$accept", false, 0, -1);
    }

    // declarations() has to come before rules(): a name that is still unknown when a rule uses it
    // becomes a nonterminal.
    Grammar run() {
        declarations();
        rules();
        finish();
        return std::move(g_);
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const { lex_.fail(line, message); }

    // The reference leads to the single buffer, which the next peek() after a take() overwrites.
    // Code that looks further ahead must work on the copy that take() answers.
    Lexeme& peek() {
        if (!has_peek_) {
            peek_ = lex_.next();
            has_peek_ = true;
        }
        return peek_;
    }
    Lexeme take() {
        Lexeme lx = peek();
        has_peek_ = false;
        return lx;
    }
    Lexeme expect(Lexeme::Kind kind, const char* what) {
        Lexeme lx = take();
        if (lx.kind != kind)
            fail(lx.line, std::string("expected ") + what);
        return lx;
    }

    // Does not look for duplicates; callers search the maps first. A token of -1 means that there
    // is no number yet, and such a terminal enters by_token_ only when it gets one. The push_back
    // may move the vector, so references into g_.symbols do not survive this call.
    int add_symbol(const std::string& name, bool terminal, int line, int token) {
        Symbol s;
        s.name = name;
        s.terminal = terminal;
        s.line = line;
        s.token = token;
        g_.symbols.push_back(s);
        int index = int(g_.symbols.size()) - 1;
        by_name_[name] = index;
        if (terminal && token >= 0)
            by_token_[token] = index;
        return index;
    }

    // The lookup goes by code and not by spelling, so '\n' and '\x0a' are the same token.
    int char_symbol(int c, int line) {
        auto it = by_token_.find(c);
        if (it != by_token_.end())
            return it->second;
        return add_symbol(char_name(c), true, line, c);
    }

    // A symbol named in a declaration or rule; creates it as a nonterminal when unknown
    // unless a token is required.
    int named_symbol(const Lexeme& lx, bool make_token) {
        if (lx.kind == Lexeme::charlit)
            return char_symbol(int(lx.value), lx.line);
        // An alias has to be declared by %token before it is used; a string does not create a
        // symbol.
        if (lx.kind == Lexeme::string) {
            auto it = by_alias_.find(lx.text);
            if (it == by_alias_.end())
                fail(lx.line, "\"" + lx.text + "\" is no alias of a declared token");
            return it->second;
        }
        auto it = by_name_.find(lx.text);
        if (it != by_name_.end()) {
            // A name that first appears in %type, %start or %destructor is entered as a
            // nonterminal, so a later %token for it fails here. Tokens therefore have to be
            // declared before such uses.
            if (make_token && !g_.symbols[size_t(it->second)].terminal)
                fail(lx.line, "'" + lx.text + "' is a nonterminal, not a token");
            return it->second;
        }
        if (make_token) {
            if (lx.text == "ERROR_TOKEN")
                fail(lx.line, "ERROR_TOKEN is the error token's own name; write error");
            int s = add_symbol(lx.text, true, lx.line, -1);
            // The number is settled later, by assign_token_number() if one is written after the
            // name and otherwise by finish().
            pending_tokens_.push_back(s);
            return s;
        }
        return add_symbol(lx.text, false, lx.line, -1);
    }

    // Giving a token the number it already has is accepted; a different number, or one held by
    // another symbol, is not. The token has to leave pending_tokens_, or finish() would replace
    // the number by a new one.
    void assign_token_number(int sym, long number, int line) {
        Symbol& s = g_.symbols[size_t(sym)];
        if (number < first_named_token)
            fail(line, "a named token needs a number from 257 (0 is the end of input, 1-255 "
                       "are characters, 256 is the error token)");
        if (s.token >= 0 && s.token != number)
            fail(line, "token '" + s.name + "' already has the number " + std::to_string(s.token));
        auto it = by_token_.find(int(number));
        if (it != by_token_.end() && it->second != sym)
            fail(line, "token number " + std::to_string(number) + " is already used by '" +
                           g_.symbols[size_t(it->second)].name + "'");
        s.token = int(number);
        by_token_[int(number)] = sym;
        pending_tokens_.erase(std::remove(pending_tokens_.begin(), pending_tokens_.end(), sym),
                              pending_tokens_.end());
    }

    // Whether the kind is a member of the %union is not checked yet, because the %union may follow
    // later. The line is kept so that finish() can report a bad use where it was written.
    void set_tag(int sym, const std::string& tag, int line) {
        Symbol& s = g_.symbols[size_t(sym)];
        if (!s.tag.empty() && s.tag != tag)
            fail(line, "'" + s.name + "' already has the value kind <" + s.tag + ">");
        s.tag = tag;
        tag_lines_.emplace(tag, line);
    }

    // The text starts directly behind the brace, so the line of the brace is also the line of the
    // first character of the code; translate() counts on from it.
    Code block_after(const char* what) {
        Lexeme lx = take();
        if (lx.kind != Lexeme::action)
            fail(lx.line, std::string(what) + " needs a { code } block");
        return Code{lx.text, lx.line};
    }

    std::string identifier_after(const Lexeme& directive) {
        Lexeme lx = take();
        if (lx.kind != Lexeme::ident)
            fail(directive.line, "%" + directive.text + " needs a name");
        return lx.text;
    }

    // Runs up to the first '%%', which must be present even if nothing is declared. Several
    // prologue blocks are allowed and keep their order.
    void declarations() {
        while (true) {
            Lexeme lx = take();
            switch (lx.kind) {
            case Lexeme::sections:
                return;
            case Lexeme::end:
                fail(lx.line, "the rules section (after '%%') is missing");
            case Lexeme::prologue:
                g_.prologue.push_back(Code{lx.text, lx.line});
                continue;
            case Lexeme::directive:
                directive(lx);
                continue;
            default:
                fail(lx.line, "expected a declaration or '%%'");
            }
        }
    }

    void directive(const Lexeme& d) {
        const std::string& n = d.text;
        if (n == "name") {
            g_.name = identifier_after(d);
            name_line_ = d.line;
        } else if (n == "base") {
            g_.base = identifier_after(d);
        } else if (n == "scanner") {
            g_.scanner = identifier_after(d);
        } else if (n == "token_value") {
            g_.token_value = identifier_after(d);
        } else if (n == "union") {
            if (g_.has_union)
                fail(d.line, "%union is given twice");
            g_.has_union = true;
            g_.union_body = block_after("%union");
        } else if (n == "code") {
            std::string where = identifier_after(d);
            Code c = block_after("%code");
            if (where == "requires")
                g_.code_requires.push_back(c);
            else if (where == "header")
                g_.code_header.push_back(c);
            else
                fail(d.line, "%code takes 'requires' or 'header'");
        } else if (n == "token") {
            token_declaration(d);
        } else if (n == "left" || n == "right" || n == "nonassoc") {
            precedence_declaration(d);
        } else if (n == "type") {
            Lexeme t = take();
            if (t.kind != Lexeme::tag)
                fail(d.line, "%type needs a <kind>");
            bool any = false;
            while (is_symbol(peek().kind)) {
                // Both tokens and nonterminals may be listed; a name not seen before becomes a
                // nonterminal.
                set_tag(named_symbol(take(), false), t.text, t.line);
                any = true;
            }
            if (!any)
                fail(d.line, "%type names no symbol");
        } else if (n == "destructor") {
            DestructorDecl decl;
            decl.code = block_after("%destructor");
            while (is_symbol(peek().kind) || peek().kind == Lexeme::tag) {
                Lexeme lx = take();
                if (lx.kind == Lexeme::tag)
                    decl.tags.push_back(lx.text);
                else
                    decl.symbols.push_back(named_symbol(lx, false));
            }
            if (decl.tags.empty() && decl.symbols.empty())
                fail(d.line, "%destructor names no symbol or <kind>");
            destructor_decls_.push_back(decl);
        } else if (n == "start") {
            Lexeme lx = take();
            if (lx.kind != Lexeme::ident)
                fail(d.line, "%start needs a nonterminal");
            // The rules of the start symbol usually come later, so only finish() can check that
            // there are any.
            start_ = named_symbol(lx, false);
            start_line_ = d.line;
        } else if (n == "expect" || n == "expect-rr") {
            Lexeme lx = take();
            if (lx.kind != Lexeme::number)
                fail(d.line, "%" + n + " needs a number");
            (n == "expect" ? g_.expect_sr : g_.expect_rr) = int(lx.value);
            // %expect sets the line in any case, %expect-rr only while it still holds 1.
            if (n == "expect" || g_.expect_line == 1)
                g_.expect_line = d.line;
        } else {
            fail(d.line, "unknown declaration %" + n);
        }
    }

    static bool is_symbol(Lexeme::Kind k) {
        return k == Lexeme::ident || k == Lexeme::charlit || k == Lexeme::string;
    }

    // Each entry is a name or character, then for names an optional number, then an optional
    // alias, as in NUM 300 "number". A kind in front applies to the whole list. The list ends at
    // the first lexeme that fits no entry, which is left in the buffer for declarations().
    void token_declaration(const Lexeme& d) {
        std::string tag;
        if (peek().kind == Lexeme::tag)
            tag = take().text;
        bool any = false;
        while (peek().kind == Lexeme::ident || peek().kind == Lexeme::charlit) {
            Lexeme lx = take();
            int sym = named_symbol(lx, true);
            any = true;
            if (!tag.empty())
                set_tag(sym, tag, lx.line);
            if (lx.kind == Lexeme::ident && peek().kind == Lexeme::number) {
                Lexeme num = take();
                assign_token_number(sym, num.value, num.line);
            }
            if (peek().kind == Lexeme::string) {
                Lexeme alias = take();
                Symbol& s = g_.symbols[size_t(sym)];
                if (!s.alias.empty() && s.alias != alias.text)
                    fail(alias.line, "'" + s.name + "' already has an alias");
                auto it = by_alias_.find(alias.text);
                if (it != by_alias_.end() && it->second != sym)
                    fail(alias.line, "\"" + alias.text + "\" is already the alias of '" +
                                         g_.symbols[size_t(it->second)].name + "'");
                s.alias = alias.text;
                by_alias_[alias.text] = sym;
            }
        }
        if (!any)
            fail(d.line, "%token names no token");
    }

    void precedence_declaration(const Lexeme& d) {
        Assoc assoc = d.text == "left" ? Assoc::left
                      : d.text == "right" ? Assoc::right
                                          : Assoc::nonassoc;
        // Levels count from 1 in the order of the declarations, and tokens of one declaration
        // share a level; 0 is left to mean no precedence. A name that is not known yet becomes a
        // token here, so it needs no %token of its own.
        ++prec_level_;
        std::string tag;
        if (peek().kind == Lexeme::tag)
            tag = take().text;
        bool any = false;
        while (is_symbol(peek().kind)) {
            Lexeme lx = take();
            int sym = named_symbol(lx, true);
            Symbol& s = g_.symbols[size_t(sym)];
            if (s.prec != 0)
                fail(lx.line, "'" + s.name + "' already has a precedence");
            s.prec = prec_level_;
            s.assoc = assoc;
            if (!tag.empty())
                set_tag(sym, tag, lx.line);
            any = true;
        }
        if (!any)
            fail(d.line, "%" + d.text + " names no token");
    }

    // Each round reads one nonterminal with its alternatives. The semicolon between rules is
    // optional: alternatives() may already have taken the name of the next rule, and then hands it
    // over in next_lhs with the colon still unread.
    void rules() {
        bool any = false;
        std::optional<Lexeme> next_lhs;
        while (true) {
            Lexeme lx = next_lhs ? *next_lhs : take();
            next_lhs.reset();
            if (lx.kind == Lexeme::end)
                break;
            if (lx.kind == Lexeme::sections) {
                // rest() continues from the position of the lexer itself, which is right behind
                // '%%' only because nothing has been peeked since. A peek() before this call would
                // cost the epilogue its beginning.
                g_.epilogue = lex_.rest();
                break;
            }
            if (lx.kind == Lexeme::semi)
                continue;
            if (lx.kind != Lexeme::ident)
                fail(lx.line, "expected the name of a nonterminal to start a rule");
            int lhs = named_symbol(lx, false);
            if (g_.symbols[size_t(lhs)].terminal)
                fail(lx.line, "'" + lx.text + "' is a token and cannot have rules");
            defined_.insert(lhs);
            // Remembered as the start symbol for grammars without %start.
            if (first_lhs_ < 0)
                first_lhs_ = lhs;
            expect(Lexeme::colon, "':' after the name of the rule");
            next_lhs = alternatives(lhs);
            any = true;
        }
        if (!any)
            fail(lex_.line(), "the grammar has no rules");
    }

    // Alternatives up to ';' or up to the next "name :"; answers that name in the latter case.
    std::optional<Lexeme> alternatives(int lhs) {
        while (true) {
            std::vector<AltItem> items;
            int number = -1, prec = -1;
            // For an empty alternative this is the line of the '|' or ';' that ends it.
            int alt_line = peek().line;
            bool more = false;
            std::optional<Lexeme> next_lhs;
            while (true) {
                Lexeme& p = peek();
                if (p.kind == Lexeme::bar) {
                    take();
                    more = true;
                    break;
                }
                if (p.kind == Lexeme::semi) {
                    take();
                    break;
                }
                // Left in the buffer, because rules() has to see the same lexeme to stop reading
                // or to fetch the epilogue.
                if (p.kind == Lexeme::end || p.kind == Lexeme::sections)
                    break;
                Lexeme lx = take();
                // An identifier is the next left side only if a colon follows it, so one more
                // lexeme is needed to decide: in "a : b c d : e" the d ends the rule of a. lx is a
                // copy, as this peek() has overwritten what p refers to.
                if (lx.kind == Lexeme::ident && peek().kind == Lexeme::colon) {
                    next_lhs = lx;  // the next rule starts
                    break;
                }
                switch (lx.kind) {
                case Lexeme::ident:
                case Lexeme::charlit:
                case Lexeme::string: {
                    AltItem it;
                    it.sym = named_symbol(lx, false);
                    it.code.line = lx.line;
                    items.push_back(it);
                    break;
                }
                case Lexeme::action: {
                    AltItem it;
                    it.code = Code{lx.text, lx.line};
                    items.push_back(it);
                    break;
                }
                case Lexeme::rule_number:
                    if (number >= 0)
                        fail(lx.line, "the alternative already has a rule number");
                    number = int(lx.value);
                    break;
                case Lexeme::directive:
                    // The token of %prec must already stand in a precedence declaration; an
                    // unknown name would be entered as a token without one and fail the check
                    // below. %empty is accepted and adds no item, so the alternative stays as
                    // empty as it would be without it.
                    if (lx.text == "prec") {
                        Lexeme s = take();
                        if (!is_symbol(s.kind))
                            fail(lx.line, "%prec needs a token");
                        prec = named_symbol(s, true);
                        if (g_.symbols[size_t(prec)].prec == 0)
                            fail(lx.line, "'" + g_.symbols[size_t(prec)].name +
                                              "' has no declared precedence");
                    } else if (lx.text != "empty") {
                        fail(lx.line, "unexpected %" + lx.text + " in a rule");
                    }
                    break;
                default:
                    fail(lx.line, "unexpected text in a rule");
                }
            }
            add_alternative(lhs, alt_line, items, number, prec);
            if (next_lhs || !more)
                return next_lhs;
        }
    }

    // Builds the production of one alternative. A code block in last place becomes its action, and
    // blocks before that become marker symbols: B {x} C {y} gives the right side B $@1 C with the
    // action y, and a rule for $@1 with an empty right side and the action x. Of two blocks at the
    // end, the first is a marker too.
    void add_alternative(int lhs, int line, const std::vector<AltItem>& items, int number,
                         int prec) {
        size_t last_sym = 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].sym >= 0)
                last_sym = i + 1;
        Production p;
        p.lhs = lhs;
        p.line = line;
        p.prec_symbol = prec;
        p.number = number;
        std::vector<Code> codes;  // value references are replaced once all symbols are known
        for (size_t i = 0; i < items.size(); ++i) {
            const AltItem& it = items[i];
            if (it.sym >= 0) {
                p.rhs.push_back(it.sym);
                continue;
            }
            bool final_action = i + 1 == items.size() && i >= last_sym;
            if (final_action) {
                p.has_action = true;
                p.action = it.code;
                continue;
            }
            // A mid-rule action is the action of an empty rule of a marker nonterminal.
            int marker = add_symbol("$@" + std::to_string(++marker_count_), false, it.code.line, -1);
            // Without this entry finish() would report the marker as a symbol that has no rules.
            defined_.insert(marker);
            Production m;
            m.lhs = marker;
            m.line = it.code.line;
            m.has_action = true;
            m.action = it.code;
            // Has to come before the two push_backs: the size of raw_prods_ is the index that the
            // marker's rule is about to get, and the size of p.rhs is the number of symbols in
            // front of it, 1 for the block in B {x} C.
            marker_positions_.push_back({int(raw_prods_.size()), int(p.rhs.size())});
            raw_prods_.push_back(m);
            p.rhs.push_back(marker);
        }
        // Markers made for this alternative belong to the production about to be added.
        int own = int(raw_prods_.size());
        // Marker rules are stored ahead of the rule they were written in, so the index of that
        // rule is known only now. Entries that still hold -1 are the ones made in this call.
        for (auto& mp : marker_positions_)
            if (mp.enclosing < 0)
                mp.enclosing = own;
        raw_prods_.push_back(p);
    }

    // Replaces $$, $k, $<kind>$ and $<kind>k in code by value expressions.
    // n is the number of symbols before the code; rhs gives their symbols.
    std::string translate(const Code& code, int n, const std::vector<int>& rhs, int lhs,
                          bool in_destructor, const std::string& destructor_tag) {
        // Goes through the text once and copies it, replacing only what starts with '$'. Strings,
        // character literals and comments are copied unchanged, so a '$' inside them is no
        // reference.
        const std::string& t = code.text;
        std::string out;
        int line = code.line;
        size_t i = 0;
        auto skip_literal = [&](char q) {
            out += t[i++];
            while (i < t.size() && t[i] != q) {
                if (t[i] == '\\' && i + 1 < t.size())
                    out += t[i++];
                out += t[i++];
            }
            if (i < t.size())
                out += t[i++];
        };
        while (i < t.size()) {
            char c = t[i];
            if (c == '\n') {
                ++line;
                out += c;
                ++i;
            } else if (c == '"' || c == '\'') {
                skip_literal(c);
            } else if (t.compare(i, 2, "//") == 0) {
                while (i < t.size() && t[i] != '\n')
                    out += t[i++];
            } else if (t.compare(i, 2, "/*") == 0) {
                size_t close = t.find("*/", i + 2);
                size_t stop = close == std::string::npos ? t.size() : close + 2;
                line += int(std::count(t.begin() + long(i), t.begin() + long(stop), '\n'));
                out.append(t, i, stop - i);
                i = stop;
            } else if (c == '$') {
                ++i;
                std::string tag;
                bool explicit_tag = false;
                // A kind written in the reference takes the place of the declared one, so $<num>1
                // reads the member num whatever kind the first symbol has.
                if (i < t.size() && t[i] == '<') {
                    size_t close = t.find('>', i);
                    if (close == std::string::npos)
                        fail(line, "malformed $<kind>");
                    tag = t.substr(i + 1, close - i - 1);
                    explicit_tag = true;
                    i = close + 1;
                }
                if (explicit_tag && !g_.has_union)
                    fail(line, "$<" + tag + "> needs a %union");
                if (explicit_tag && union_members_.count(tag) == 0)
                    fail(line, "<" + tag + "> is no member of the %union");
                if (i < t.size() && t[i] == '$') {
                    ++i;
                    // An action writes its result to result_value, while a destructor receives
                    // value. For a left side of kind expr, $$ becomes (result_value.expr); without
                    // a %union no member is appended.
                    std::string target = in_destructor ? "value" : "result_value";
                    if (!explicit_tag)
                        tag = in_destructor ? destructor_tag : g_.symbols[size_t(lhs)].tag;
                    if (g_.has_union && tag.empty())
                        fail(line, "$$ of '" + g_.symbols[size_t(lhs)].name +
                                       "' has no value kind (declare it with %type)");
                    out += "(" + target + (tag.empty() ? "" : "." + tag) + ")";
                } else if (i < t.size() &&
                           (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '-')) {
                    if (in_destructor)
                        fail(line, "a %destructor only knows $$");
                    bool negative = t[i] == '-';
                    if (negative)
                        ++i;
                    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i])))
                        fail(line, "malformed value reference");
                    long k = 0;
                    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
                        k = k * 10 + (t[i++] - '0');
                        if (k > max_table_value)
                            fail(line, "value reference is too large");
                    }
                    if (negative)
                        k = -k;
                    // n counts only the symbols in front of the code, so a mid-rule action cannot
                    // refer to what follows it. The check also keeps the index into rhs below
                    // within bounds.
                    if (k > n)
                        fail(line, "$" + std::to_string(k) + " is beyond the " +
                                       std::to_string(n) + " symbol(s) before the action");
                    // Zero and negative numbers reach values below those of this rule. Which
                    // symbols these belong to is not known here, so with a %union their kind must
                    // be written out.
                    if (k <= 0 && !explicit_tag && g_.has_union)
                        fail(line, "$" + std::to_string(k) + " needs an explicit $<kind>");
                    if (k >= 1 && !explicit_tag)
                        tag = g_.symbols[size_t(rhs[size_t(k - 1)])].tag;
                    if (g_.has_union && tag.empty())
                        fail(line, "$" + std::to_string(k) + " ('" +
                                       g_.symbols[size_t(rhs[size_t(k - 1)])].name +
                                       "') has no value kind");
                    // rhs_top stands for the value of the last symbol before the code, so $k lies
                    // k - n away from it. With three symbols $3 becomes rhs_top[0], $1 becomes
                    // rhs_top[-2], and $0 becomes rhs_top[-3], just below the rule.
                    out += "(rhs_top[" + std::to_string(k - n) + "]" +
                           (tag.empty() ? "" : "." + tag) + ")";
                } else {
                    fail(line, "'$' must be followed by '$' or a number");
                }
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    void collect_union_members() {
        // Member names are the last identifier before each ';' outside nested braces.
        const std::string& t = g_.union_body.text;
        // For "int n; struct { int x; } pos;" the members are n and pos: the ';' after x is met at
        // depth 1 and adds nothing, and by the last ';' the identifier held here is pos.
        std::string last;
        int depth = 0;
        for (size_t i = 0; i < t.size();) {
            char c = t[i];
            if (ident_start(c)) {
                size_t b = i;
                while (i < t.size() && ident_char(t[i]))
                    ++i;
                last = t.substr(b, i - b);
                continue;
            }
            if (c == '{' || c == '(' || c == '[')
                ++depth;
            else if (c == '}' || c == ')' || c == ']')
                --depth;
            else if (c == ';' && depth == 0 && !last.empty())
                union_members_.insert(last);
            ++i;
        }
        if (union_members_.empty())
            fail(g_.union_body.line, "%union declares no member");
    }

    // The order of the steps matters. Value kinds are checked before translate() uses them, tokens
    // have numbers before reorder() sorts by them, destructors are resolved before
    // check_default_action() asks for them, and rules are numbered before reorder() moves them out
    // of raw_prods_.
    void finish() {
        // A name passed in by the caller is used, but must agree with %name where the file has
        // one.
        if (!wanted_name_.empty()) {
            if (!g_.name.empty() && g_.name != wanted_name_)
                fail(name_line_, "the grammar is named '" + g_.name + "', the build expects '" +
                                     wanted_name_ + "'");
            g_.name = wanted_name_;
        }
        if (g_.name.empty())
            fail(1, "the grammar needs %name <prefix>");
        if (!ident_start(g_.name[0]) ||
            !std::all_of(g_.name.begin(), g_.name.end(), ident_char))
            fail(name_line_, "'" + g_.name + "' is no name for a parser");
        // For the name calc the defaults are calc_parse_base, calc_scan and calc_token_value.
        if (g_.base.empty())
            g_.base = g_.name + "_parse_base";
        if (g_.scanner.empty())
            g_.scanner = g_.name + "_scan";
        if (g_.token_value.empty())
            g_.token_value = g_.name + "_token_value";
        if (g_.has_union)
            collect_union_members();
        for (const auto& [tag, line] : tag_lines_) {
            if (!g_.has_union)
                fail(line, "value kinds (<" + tag + ">) need a %union");
            if (union_members_.count(tag) == 0)
                fail(line, "<" + tag + "> is no member of the %union");
        }

        // Tokens without a number get the next free ones in declaration order.
        int next = first_named_token;
        // Numbering continues after the highest number in use and does not fill gaps: for "%token
        // A B 300 C", A gets 301 and C gets 302.
        for (const auto& [token, sym] : by_token_)
            next = std::max(next, token + 1);
        for (int sym : pending_tokens_) {
            if (next > max_table_value)
                fail(g_.symbols[size_t(sym)].line, "too many tokens");
            g_.symbols[size_t(sym)].token = next;
            by_token_[next++] = sym;
        }

        for (size_t s = 0; s < g_.symbols.size(); ++s) {
            const Symbol& sym = g_.symbols[s];
            // $accept is exempt because its rule is only made in reorder().
            if (!sym.terminal && defined_.count(int(s)) == 0 && sym.name != "$accept")
                fail(sym.line, "'" + sym.name + "' is neither a token nor has it rules");
        }
        // first_lhs_ is set by now, since rules() fails for a grammar without any rule.
        int start = start_ >= 0 ? start_ : first_lhs_;
        if (g_.symbols[size_t(start)].terminal || defined_.count(start) == 0)
            fail(start_line_, "the start symbol '" + g_.symbols[size_t(start)].name +
                                  "' has no rules");

        // Translate the code of the productions now that every value kind is known.
        for (auto& mp : marker_positions_) {
            // $k in a mid-rule action counts the symbols of the enclosing rule. That rule's right
            // side is therefore passed, with the marker's position as the number of symbols that
            // may be used; the marker's own right side is empty.
            Production& m = raw_prods_[size_t(mp.marker)];
            const Production& outer = raw_prods_[size_t(mp.enclosing)];
            m.action.text = translate(m.action, mp.position, outer.rhs, m.lhs, false, "");
        }
        // Marker rules are done already and are left out of the next loop, which counts references
        // from the end of each rule's own right side.
        std::set<int> markers;
        for (auto& mp : marker_positions_)
            markers.insert(mp.marker);
        for (size_t i = 0; i < raw_prods_.size(); ++i) {
            Production& p = raw_prods_[i];
            if (p.has_action && markers.count(int(i)) == 0)
                p.action.text = translate(p.action, int(p.rhs.size()), p.rhs, p.lhs, false, "");
        }
        resolve_destructors();
        for (size_t i = 0; i < raw_prods_.size(); ++i)
            check_default_action(raw_prods_[i]);

        number_rules();
        reorder(start);
        check_productive();
    }

    void resolve_destructors() {
        // Keeps one destructor for each pair of declaration and kind. $$ is translated to a union
        // member, so a %destructor for <str> and <name> needs two versions of its code, while
        // symbols of the same kind can share one.
        std::map<std::pair<size_t, std::string>, int> made;
        auto make = [&](size_t decl, const std::string& tag, int sym_for_message) {
            auto key = std::make_pair(decl, tag);
            auto it = made.find(key);
            if (it != made.end())
                return it->second;
            Destructor d;
            d.code.line = destructor_decls_[decl].code.line;
            d.code.text = translate(destructor_decls_[decl].code, 0, {}, sym_for_message, true, tag);
            g_.destructors.push_back(d);
            int index = int(g_.destructors.size()) - 1;
            made[key] = index;
            return index;
        };
        // A destructor named for the symbol wins over one for its value kind.
        std::set<std::string> tags_done;
        for (size_t d = 0; d < destructor_decls_.size(); ++d) {
            for (const std::string& tag : destructor_decls_[d].tags) {
                int line = destructor_decls_[d].code.line;
                if (!g_.has_union)
                    fail(line, "value kinds (<" + tag + ">) need a %union");
                if (union_members_.count(tag) == 0)
                    fail(line, "<" + tag + "> is no member of the %union");
                if (!tags_done.insert(tag).second)
                    fail(line, "<" + tag + "> already has a %destructor");
                for (size_t s = 0; s < g_.symbols.size(); ++s)
                    if (g_.symbols[s].tag == tag)
                        g_.symbols[s].destructor = make(d, tag, int(s));
            }
        }
        // This pass has to come second, since it overwrites what the pass over the kinds has set.
        std::set<int> symbols_done;
        for (size_t d = 0; d < destructor_decls_.size(); ++d) {
            for (int s : destructor_decls_[d].symbols) {
                Symbol& sym = g_.symbols[size_t(s)];
                int line = destructor_decls_[d].code.line;
                if (g_.has_union && sym.tag.empty())
                    fail(line, "'" + sym.name + "' has a %destructor but no value kind");
                if (!symbols_done.insert(s).second)
                    fail(line, "'" + sym.name + "' already has a %destructor");
                sym.destructor = make(d, sym.tag, s);
            }
        }
    }

    // A rule without action passes its first value on; what else it holds would be lost.
    void check_default_action(Production& p) {
        // release_positions count from 1 and are filled in ascending order. For "a : B C D"
        // without action, where C and D have destructors, they become 2 and 3; the value of B
        // lives on as that of a.
        if (p.has_action)
            return;
        const Symbol& lhs = g_.symbols[size_t(p.lhs)];
        if (!p.rhs.empty()) {
            const Symbol& first = g_.symbols[size_t(p.rhs[0])];
            if (g_.has_union && !lhs.tag.empty() && lhs.tag != first.tag)
                fail(p.line, "type clash on default action: <" + lhs.tag + "> != <" +
                                 first.tag + ">");
            // With value kinds, a value passed to an untyped left side can never be used.
            if (g_.has_union && lhs.tag.empty() && first.destructor >= 0)
                p.release_positions.push_back(1);
        }
        for (size_t k = 1; k < p.rhs.size(); ++k)
            if (g_.symbols[size_t(p.rhs[k])].destructor >= 0)
                p.release_positions.push_back(int(k) + 1);
    }

    void number_rules() {
        std::map<int, int> used;  // rule number -> line
        // Numbers given in the file are kept, and the other rules follow after the highest of
        // them: with one rule at [10] the rest get 11, 12 and so on. With none given, counting
        // starts at 2.
        int max_given = 1;
        for (const Production& p : raw_prods_) {
            if (p.number < 0)
                continue;
            if (p.number < 2)
                fail(p.line, "rule numbers 0 and 1 are the accept and error rules; "
                             "productions start at 2");
            auto it = used.find(p.number);
            if (it != used.end())
                fail(p.line, "rule number " + std::to_string(p.number) +
                                 " is already given to the rule at line " +
                                 std::to_string(it->second));
            used[p.number] = p.line;
            max_given = std::max(max_given, p.number);
        }
        int next = max_given + 1;
        for (Production& p : raw_prods_)
            if (p.number < 0) {
                if (next > max_table_value)
                    fail(p.line, "too many rules");
                p.number = next++;
            }
        // This is the highest rule number and not the number of rules, as the given numbers may
        // leave gaps.
        g_.max_rule = next - 1;
    }

    // Terminals first, by token number; then $accept and the nonterminals in order of
    // appearance. Rules keep their order of appearance (it settles reduce/reduce conflicts).
    void reorder(int start) {
        std::vector<int> order;
        // by_token_ is sorted by number and by now holds each terminal. Tokens 0, 43, 256 and 257
        // thus become the symbols 0, 1, 2 and 3, and $accept follows as 4.
        for (const auto& [token, sym] : by_token_)
            order.push_back(sym);
        g_.terminal_count = int(order.size());
        for (size_t s = 0; s < g_.symbols.size(); ++s)
            if (!g_.symbols[s].terminal)
                order.push_back(int(s));
        // Leads from raw indices to final ones. by_name_ and by_token_ still hold raw indices
        // after this function, so a lookup in them has to go through this map.
        std::vector<int> map(g_.symbols.size());
        std::vector<Symbol> symbols;
        for (size_t i = 0; i < order.size(); ++i) {
            map[size_t(order[i])] = int(i);
            symbols.push_back(g_.symbols[size_t(order[i])]);
        }
        g_.symbols = std::move(symbols);
        // The accept rule takes index 0 in g_.prods and the rule number 0. Its right side is the
        // start symbol alone, without the end token.
        Production accept;
        accept.lhs = map[size_t(by_name_.at("$accept"))];
        accept.rhs = {map[size_t(start)]};
        accept.number = 0;
        accept.line = start_line_ > 0 ? start_line_ : raw_prods_.front().line;
        g_.prods.push_back(accept);
        for (Production& p : raw_prods_) {
            p.lhs = map[size_t(p.lhs)];
            for (int& s : p.rhs)
                s = map[size_t(s)];
            if (p.prec_symbol >= 0)
                p.prec_symbol = map[size_t(p.prec_symbol)];
            g_.prods.push_back(std::move(p));
        }
        g_.start = map[size_t(start)];
        g_.error_symbol = map[size_t(by_token_.at(error_token))];
    }

    void check_productive() {
        const size_t n = g_.symbols.size();
        // A symbol is productive once one of its rules consists of productive symbols only; tokens
        // are from the start, and an empty rule qualifies at once. Passes repeat until one adds
        // nothing. If "a : a X" is the only rule of a, it waits for itself and is reported.
        std::vector<bool> productive(n, false);
        for (int t = 0; t < g_.terminal_count; ++t)
            productive[size_t(t)] = true;
        bool changed = true;
        while (changed) {
            changed = false;
            for (const Production& p : g_.prods) {
                if (productive[size_t(p.lhs)])
                    continue;
                bool all = std::all_of(p.rhs.begin(), p.rhs.end(),
                                       [&](int s) { return productive[size_t(s)]; });
                if (all)
                    productive[size_t(p.lhs)] = changed = true;
            }
        }
        // The + 1 skips $accept, the first nonterminal, which is not written in the file and so
        // has no line to report.
        for (size_t s = size_t(g_.terminal_count) + 1; s < n; ++s)
            if (!productive[s])
                fail(g_.symbols[s].line,
                     "'" + g_.symbols[s].name + "' derives no input (its rules never end)");

        // Walks from the start symbol along the right sides of the rules. A symbol is marked when
        // it is pushed, so it enters work once at most and recursive rules do not keep the walk
        // going.
        std::vector<bool> reachable(n, false);
        std::vector<int> work = {g_.start};
        reachable[size_t(g_.start)] = true;
        while (!work.empty()) {
            int s = work.back();
            work.pop_back();
            for (const Production& p : g_.prods)
                if (p.lhs == s)
                    for (int r : p.rhs)
                        if (!reachable[size_t(r)]) {
                            reachable[size_t(r)] = true;
                            work.push_back(r);
                        }
        }
        // Unlike a symbol that derives nothing, an unreachable one does not stop the run; the
        // message is handed over with the grammar.
        for (size_t s = size_t(g_.terminal_count) + 1; s < n; ++s)
            if (!reachable[s])
                g_.warnings.push_back(g_.file + ":" + std::to_string(g_.symbols[s].line) +
                                      ": warning: '" + g_.symbols[s].name +
                                      "' cannot be reached from the start symbol");
    }

    // Ties the rule of a marker to the rule it was written in. marker and enclosing are indices
    // into raw_prods_, position is the number of symbols in front of the marker, and enclosing is
    // -1 until that rule is stored.
    struct MarkerPosition {
        int marker;
        int position;
        int enclosing = -1;
    };

    Lexer lex_;
    Grammar g_;
    Lexeme peek_;
    bool has_peek_ = false;
    std::map<std::string, int> by_name_;
    std::map<std::string, int> by_alias_;
    std::map<int, int> by_token_;
    // Tokens without a number, in order of declaration, which is the order in which finish()
    // numbers them.
    std::vector<int> pending_tokens_;
    // A multimap, so that each use of a kind keeps a line of its own for the message.
    std::multimap<std::string, int> tag_lines_;
    std::set<std::string> union_members_;
    std::vector<DestructorDecl> destructor_decls_;
    // Raw indices of the symbols that have rules, markers included.
    std::set<int> defined_;
    std::vector<Production> raw_prods_;
    std::vector<MarkerPosition> marker_positions_;
    int marker_count_ = 0;
    int prec_level_ = 0;
    // -1 means that no %start was given; first_lhs_ uses it in the same way for no rule yet.
    int start_ = -1;
    int start_line_ = 0;
    int first_lhs_ = -1;
    std::string wanted_name_;
    int name_line_ = 1;
};

}  // namespace

// With an empty name the file's own %name decides. The reader lives only for this call, so it may
// refer to text without copying it.
Grammar parse_grammar(const std::string& text, const std::string& file, const std::string& name) {
    return Reader(text, file, name).run();
}

}  // namespace lalrgen

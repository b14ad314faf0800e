/*
 * Turns the text of a rule file into a RuleSet in one forward pass, throwing RuleError at the
 * first thing it rejects. A Reader splits the text into lines and moves one cursor, at_, over
 * them: definitions() runs up to the first %%, and rules() continues on the line after it. That
 * order matters, because rule patterns look up names in defs_ and rules refer to start conditions
 * by their position in set_.conds. Multi-line blocks leave the cursor on their last line, so the
 * calling loop's own increment moves on to fresh input.
 */
#include "rulefile.h"

#include "diag.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace scangen {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and tabs at both ends only. The second loop stops at b, so a string of nothing but
// blanks gives an empty result.
std::string trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The cast matters: the <cctype> functions have undefined behaviour for negative values, which a
// plain char above 127 can have.
bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool is_identifier(const std::string& s) {
    if (s.empty() || !is_ident_start(s[0])) return false;
    return std::all_of(s.begin(), s.end(), is_ident_char);
}

// Splits at line ends; a CR before an LF belongs to the line end.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A last line without a line end still counts, while a text that ends in a line end gets no
    // extra empty line: "a\n" and "a" both give one line.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// compare() clamps the length to the string, so an empty or one-character line is simply unequal
// and needs no size test.
bool is_comment(const std::string& trimmed) { return trimmed.compare(0, 2, "//") == 0; }

// Words after a directive, separated by blanks.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        std::size_t b = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        // Trailing blanks leave i equal to b at the end of the string, and this test keeps them
        // from adding an empty word.
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

class Reader {
public:
    explicit Reader(const std::string& text) : lines_(split_lines(text)) {}

    RuleSet read() {
        // INITIAL must go in before anything is parsed, so that it gets number 0 and a later %s or
        // %x INITIAL is caught as a duplicate. conds and exclusive are parallel and must grow
        // together.
        set_.conds.push_back("INITIAL");
        set_.exclusive.push_back(false);
        definitions();
        rules();
        // Moves the result out of the member, so a Reader is good for one read() only.
        return std::move(set_);
    }

private:
    [[noreturn]] static void fail(int line, const std::string& message) {
        throw RuleError(line, message);
    }

    int line_no() const { return static_cast<int>(at_) + 1; }

    // Copies lines up to a line "%}"; `open` is the line of "%{".
    CodeBlock code_block(int open) {
        CodeBlock block;
        // The text starts on the line below "%{", and both numbers count from 1.
        block.line = open + 1;
        for (++at_; at_ < lines_.size(); ++at_) {
            if (trim(lines_[at_]) == "%}") return block;
            block.text += lines_[at_];
            block.text += '\n';
        }
        fail(open, "missing %} after %{");
    }

    // "%blanks" class [condition]
    void blanks_directive(const std::string& line) {
        const int n = line_no();
        if (set_.blank_line != 0) fail(n, "%blanks given twice");
        // Seven is the length of "%blanks". The line comes in trimmed and its first word has
        // already been compared, so what follows here is a blank or the end.
        std::size_t pos = 7;
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos == line.size()) fail(n, "%blanks needs a character class");
        std::size_t used = 0;
        Pattern p = parse_rule_pattern(line.substr(pos), defs_, n, used);
        // Only a bare, non-empty character class passes: a line anchor, a trailing context or a
        // longer pattern such as ab is refused.
        if (p.bol || p.tail || p.head->kind != Node::chars || p.head->set.none())
            fail(n, "%blanks needs a character class");
        set_.blanks = p.head->set;
        set_.blank_line = n;
        // Whatever follows the class is the condition: for "%blanks [ ] c" the class starts at 8
        // and takes 3 characters, which leaves "c" after trimming.
        set_.blank_guard = CodeBlock{n, trim(line.substr(pos + used))};
    }

    void directive(const std::string& line) {
        std::vector<std::string> w = words(line);
        // The caller passes a trimmed line starting with '%', so there is at least one word.
        const std::string& d = w[0];
        int n = line_no();
        if (d == "%blanks") {
            blanks_directive(line);
            return;
        }
        if (d == "%name" || d == "%base") {
            if (w.size() != 2) fail(n, d + " needs exactly one name");
            if (d == "%name") {
                if (!is_identifier(w[1])) fail(n, "bad scanner name '" + w[1] + "'");
                set_.name = w[1];
            } else {
                set_.base = w[1];
            }
        } else if (d == "%include") {
            if (w.size() != 2) fail(n, "%include needs exactly one header");
            const std::string& h = w[1];
            // A size above 2 demands at least one character between the delimiters, so "" and <>
            // are refused.
            bool quoted = h.size() > 2 && h.front() == '"' && h.back() == '"';
            bool angled = h.size() > 2 && h.front() == '<' && h.back() == '>';
            if (!quoted && !angled) fail(n, "%include needs \"header\" or <header>");
            set_.includes.push_back(h);
        } else if (d == "%s" || d == "%x") {
            if (w.size() < 2) fail(n, d + " needs at least one start condition");
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (!is_identifier(w[i])) fail(n, "bad start condition name '" + w[i] + "'");
                if (std::find(set_.conds.begin(), set_.conds.end(), w[i]) != set_.conds.end())
                    fail(n, "start condition " + w[i] + " declared twice");
                set_.conds.push_back(w[i]);
                // The flag lands at the same index as the name, and that index is the condition's
                // number from here on.
                set_.exclusive.push_back(d == "%x");
            }
        } else {
            fail(n, "unknown directive " + d);
        }
    }

    void definitions() {
        for (; at_ < lines_.size(); ++at_) {
            std::string t = trim(lines_[at_]);
            if (t.empty() || is_comment(t)) continue;
            // The %% and %{ tests must come before the general '%' test below, which would hand
            // both to directive() and have them rejected as unknown.
            if (t == "%%") {
                ++at_;
                return;
            }
            if (t == "%{") {
                set_.prologue.push_back(code_block(line_no()));
                continue;
            }
            if (t[0] == '%') {
                directive(t);
                continue;
            }
            // A name may contain '-' but not start with it, and a blank or the end of the line has
            // to follow it.
            std::size_t i = 0;
            while (i < t.size() && (is_ident_char(t[i]) || t[i] == '-')) ++i;
            std::string name = t.substr(0, i);
            if (name.empty() || !is_ident_start(name[0]) || (i < t.size() && !is_blank(t[i])))
                fail(line_no(), "expected a definition, a directive or %%");
            std::string pattern = trim(t.substr(i));
            if (pattern.empty()) fail(line_no(), "definition of " + name + " has no pattern");
            if (defs_.count(name)) fail(line_no(), name + " is defined twice");
            // The parser receives the table as filled so far, so a definition can build on the
            // names above it but not on those further down.
            defs_[name] = parse_definition(pattern, defs_, line_no());
        }
        fail(static_cast<int>(std::max<std::size_t>(lines_.size(), 1)),
             "missing %% before the rules");
    }

    // Expects pos at the '<' and moves it just past the '>'. The result is sorted and free of
    // duplicates.
    std::vector<int> conditions(const std::string& line, std::size_t& pos) {
        std::vector<int> out;
        std::size_t close = line.find('>', pos);
        if (close == std::string::npos) fail(line_no(), "missing '>' after start conditions");
        std::string list = line.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (trim(list) == "*") {
            // "<*>" covers the exclusive conditions as well, unlike a rule written without any
            // list.
            for (std::size_t c = 0; c < set_.conds.size(); ++c) out.push_back(static_cast<int>(c));
            return out;
        }
        std::size_t b = 0;
        for (;;) {
            std::size_t e = list.find(',', b);
            // The last name has no comma after it, so npos is passed on as the length and takes
            // the rest. An empty list or a trailing comma yields an empty name, which is refused
            // below.
            std::string name = trim(list.substr(b, e == std::string::npos ? e : e - b));
            if (name.empty()) fail(line_no(), "missing start condition name");
            auto it = std::find(set_.conds.begin(), set_.conds.end(), name);
            if (it == set_.conds.end()) fail(line_no(), "undefined start condition " + name);
            out.push_back(static_cast<int>(it - set_.conds.begin()));
            if (e == std::string::npos) break;
            b = e + 1;
        }
        // With A as condition 1, <A,INITIAL,A> collects 1, 0, 1 and ends up as 0, 1.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Reads a braced action starting at column `pos` of the current line; leaves at_ on its
    // last line. Strings, character literals and comments may hold braces.
    std::string braced_action(std::size_t pos) {
        // Remembered because at_ has run past the end of the file by the time a missing brace is
        // noticed, and the error should name the line where the action began.
        int open_line = line_no();
        std::string code;
        int depth = 0;
        enum { code_text, str, chr, line_cmt, block_cmt } mode = code_text;
        for (;;) {
            const std::string& l = lines_[at_];
            for (std::size_t i = pos; i < l.size(); ++i) {
                char c = l[i];
                code += c;
                switch (mode) {
                case code_text:
                    if (c == '{') {
                        ++depth;
                    } else if (c == '}') {
                        // The caller starts this at a '{', so depth is at least 1 here and reaches
                        // 0 only at the brace matching that first one.
                        if (--depth == 0) {
                            std::string rest = trim(l.substr(i + 1));
                            if (!rest.empty() && !is_comment(rest))
                                fail(line_no(), "unexpected text after the action");
                            return code;
                        }
                    } else if (c == '"') {
                        mode = str;
                    } else if (c == '\'') {
                        mode = chr;
                    } else if (c == '/' && i + 1 < l.size() && l[i + 1] == '/') {
                        mode = line_cmt;
                    } else if (c == '/' && i + 1 < l.size() && l[i + 1] == '*') {
                        code += l[++i];
                        mode = block_cmt;
                    }
                    break;
                case str:
                case chr:
                    // The character after a backslash is copied unseen, which keeps \" and \' from
                    // ending the literal.
                    if (c == '\\' && i + 1 < l.size()) {
                        code += l[++i];
                    } else if (c == (mode == str ? '"' : '\'')) {
                        mode = code_text;
                    }
                    break;
                case line_cmt:
                    break;
                case block_cmt:
                    if (c == '*' && i + 1 < l.size() && l[i + 1] == '/') {
                        code += l[++i];
                        mode = code_text;
                    }
                    break;
                }
            }
            // Only a block comment carries over to the next line. Resetting the other modes keeps
            // a stray quote from swallowing the braces of the following lines.
            if (mode == line_cmt || mode == str || mode == chr) mode = code_text;
            code += '\n';
            pos = 0;
            if (++at_ >= lines_.size()) fail(open_line, "unterminated action: missing '}'");
        }
    }

    void rules() {
        std::vector<std::size_t> waiting;  // rules whose action is that of the next rule
        int empty_action = -1;
        // at_ is already past the %%, so one less is the line of the %% itself, used when no rule
        // follows.
        int rules_line = line_no() - 1;
        for (; at_ < lines_.size(); ++at_) {
            const std::string& l = lines_[at_];
            std::string t = trim(l);
            if (t.empty() || is_comment(t)) continue;
            if (t == "%%") {
                set_.epilogue.line = line_no() + 1;
                // Everything after the second %% is copied as it stands, including blank lines and
                // comments, and moves at_ to the end of the file.
                for (++at_; at_ < lines_.size(); ++at_) set_.epilogue.text += lines_[at_] + "\n";
                break;
            }
            Rule rule;
            rule.line = line_no();
            std::size_t pos = 0;
            while (is_blank(l[pos])) ++pos;
            if (l[pos] == '<') {
                rule.conds = conditions(l, pos);
            } else {
                // Without a list the rule applies in INITIAL and the inclusive conditions; an
                // exclusive one has to be named or covered by "<*>".
                for (std::size_t c = 0; c < set_.conds.size(); ++c)
                    if (!set_.exclusive[c]) rule.conds.push_back(static_cast<int>(c));
            }
            // The pattern must follow the '>' directly: in "<A> x" the blank counts as a missing
            // pattern.
            if (pos >= l.size() || is_blank(l[pos])) fail(line_no(), "missing pattern");
            std::size_t used = 0;
            rule.pattern = parse_rule_pattern(l.substr(pos), defs_, line_no(), used);
            pos += used;
            while (pos < l.size() && is_blank(l[pos])) ++pos;

            std::size_t index = set_.rules.size();
            set_.rules.push_back(std::move(rule));
            if (pos < l.size() && l[pos] == '{') {
                CodeBlock a;
                // Must be read before braced_action(), which moves at_ to the action's last line.
                a.line = line_no();
                a.text = braced_action(pos);
                give_action(index, waiting, std::move(a));
            } else {
                std::string action = trim(l.substr(pos));
                if (action == "|") {
                    waiting.push_back(index);
                } else if (action.empty() || is_comment(action)) {
                    // All rules without an action share one empty entry, created when the first of
                    // them turns up, so they take up a single action number.
                    if (empty_action < 0) {
                        empty_action = static_cast<int>(set_.actions.size());
                        set_.actions.push_back(CodeBlock{});
                    }
                    set_.rules[index].action = empty_action;
                    for (std::size_t w : waiting) set_.rules[w].action = empty_action;
                    waiting.clear();
                } else {
                    give_action(index, waiting, CodeBlock{line_no(), action + "\n"});
                }
            }
        }
        // Several rules may wait in a row; the last of them is the one reported, since it lacks a
        // successor.
        if (!waiting.empty())
            fail(set_.rules[waiting.back()].line, "'|' action without a following rule");
        if (set_.rules.empty()) fail(rules_line, "no rules after %%");
    }

    // Appends the action and assigns its number to the rule and to all those waiting for it. For
    // "a |", "b |", "c x;" all three rules get the same number. Equal texts are not merged, so
    // each call uses up a new number.
    void give_action(std::size_t index, std::vector<std::size_t>& waiting, CodeBlock a) {
        int number = static_cast<int>(set_.actions.size());
        set_.actions.push_back(std::move(a));
        set_.rules[index].action = number;
        for (std::size_t w : waiting) set_.rules[w].action = number;
        waiting.clear();
    }

    std::vector<std::string> lines_;
    // Index from 0 of the line being read; line_no() adds one for messages and stored positions.
    std::size_t at_ = 0;
    Definitions defs_;
    RuleSet set_;
};

}  // namespace

RuleSet read_rules(const std::string& text) { return Reader(text).read(); }

}  // namespace scangen

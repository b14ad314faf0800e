/*
 * Parses the text of one pattern or named definition into a tree of nodes by recursive descent.
 * Alternatives call sequence, which reads atoms and wraps each in its suffixes, and a
 * parenthesised atom starts again at alternatives one level deeper. All of them advance one shared
 * position and stop at the first blank outside quotes and classes, so a caller can read on from
 * there. Any error throws a RuleError with the rule's line. Two further functions walk a finished
 * tree to tell whether it can match nothing and whether all its matches have one length.
 */
#include "pattern.h"

#include "diag.h"
#include "escape.h"

#include <cctype>

namespace scangen {
namespace {

constexpr int max_repeat = 1000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

NodePtr make_chars(const CharSet& set) {
    auto n = std::make_shared<Node>();
    n->kind = Node::chars;
    n->set = set;
    return n;
}

NodePtr make_char(unsigned char c) {
    CharSet s;
    s.set(c);
    return make_chars(s);
}

NodePtr make_empty() { return std::make_shared<Node>(); }

NodePtr make_list(Node::Kind kind, std::vector<NodePtr> kids) {
    // A list of one is the item itself, so lists built here have at least two kids. The callers
    // never pass an empty list.
    if (kids.size() == 1) return kids.front();
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->kids = std::move(kids);
    return n;
}

NodePtr make_unary(Node::Kind kind, NodePtr kid, int min = 0, int max = 0) {
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->kids.push_back(std::move(kid));
    n->min = min;
    n->max = max;
    return n;
}

std::string show(char c) {
    // The unsigned value keeps the shift and the mask within the digit table: byte 0xe9 is shown
    // as \xe9 even where char is signed.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) {
        static const char hex[] = "0123456789abcdef";
        return std::string("\\x") + hex[u >> 4] + hex[u & 15];
    }
    return std::string(1, c);
}

class Parser {
public:
    // Text and definitions are held by reference and must outlive the parser.
    Parser(const std::string& text, const Definitions& defs, int line, bool in_rule)
        : text_(text), defs_(defs), line_(line), in_rule_(in_rule) {}

    Pattern rule() {
        Pattern p;
        // Empty text needs no test of its own: a const string yields a zero byte at its size, and
        // the sequence below then fails with "missing pattern".
        if (peek() == '^') {
            p.bol = true;
            ++pos_;
        }
        // The head takes in all alternatives before the slash, so a|b/c means a or b, followed by
        // c.
        p.head = alternatives(0);
        if (!at_end() && peek() == '/') {
            ++pos_;
            if (at_end()) fail("missing trailing context after '/'");
            p.tail = alternatives(0);
            if (!at_end() && peek() == '/') fail("a pattern can have only one trailing context");
        } else if (!at_end() && peek() == '$') {
            ++pos_;
            // The anchor is stored as a trailing context of one newline, so ab$ and ab/\n give
            // equal trees.
            p.tail = make_char('\n');
        }
        // Also refuses a '$' after an explicit trailing context: in a/b$ the tail stops before the
        // '$', which nobody then consumes.
        if (!at_end()) fail("unexpected '" + show(peek()) + "' in pattern");
        return p;
    }

    NodePtr definition() {
        NodePtr n = alternatives(0);
        if (!at_end()) {
            if (peek() == '/') fail("trailing context is not allowed in a definition");
            fail("unexpected '" + show(peek()) + "' in definition");
        }
        return n;
    }

    std::size_t used() const { return pos_; }

private:
    [[noreturn]] void fail(const std::string& message) const { throw RuleError(line_, message); }

    // An unquoted blank ends the pattern just as the end of the text does. Quotes, classes and
    // counts test more() instead, since a blank there is an ordinary character or an error.
    bool at_end() const { return pos_ >= text_.size() || is_blank(text_[pos_]); }
    char peek() const { return text_[pos_]; }
    bool more() const { return pos_ < text_.size(); }

    NodePtr alternatives(int depth) {
        std::vector<NodePtr> alts;
        alts.push_back(sequence(depth));
        while (!at_end() && peek() == '|') {
            ++pos_;
            alts.push_back(sequence(depth));
        }
        return make_list(Node::alt, std::move(alts));
    }

    // A '$' ends a rule's pattern only as its last character.
    bool at_eol_anchor(int depth) const {
        // Elsewhere '$' is a literal character: in a$b, inside parentheses and in definitions.
        return in_rule_ && depth == 0 && peek() == '$' &&
               (pos_ + 1 >= text_.size() || is_blank(text_[pos_ + 1]));
    }

    NodePtr sequence(int depth) {
        std::vector<NodePtr> items;
        while (!at_end()) {
            char c = peek();
            if (c == '|') break;
            if (c == ')') {
                // At depth 0 no parenthesis is open. Deeper down the ')' is left for atom(), which
                // consumes it.
                if (depth == 0) fail("unmatched ')' in pattern");
                break;
            }
            if (c == '/') {
                if (depth > 0) fail("trailing context inside parentheses");
                break;
            }
            if (at_eol_anchor(depth)) break;
            items.push_back(postfix(atom(depth)));
        }
        // Reached for inputs such as a lone '$', "||" or "()". Empty alternatives are refused; the
        // empty pattern has to be written as "".
        if (items.empty()) {
            if (!at_end() && peek() == '|') fail("missing pattern before '|'");
            if (at_end() && more() && depth > 0) fail("missing ')' in pattern");
            fail("missing pattern");
        }
        return make_list(Node::cat, std::move(items));
    }

    NodePtr postfix(NodePtr n) {
        // Each suffix wraps everything built so far, so a+? is an optional a+ and not a lazy
        // match. A '{' without a digit after it is left alone, as it starts a {name} that forms
        // the next atom.
        while (!at_end()) {
            char c = peek();
            if (c == '*') {
                ++pos_;
                n = make_unary(Node::star, n);
            } else if (c == '+') {
                ++pos_;
                n = make_unary(Node::plus, n);
            } else if (c == '?') {
                ++pos_;
                n = make_unary(Node::opt, n);
            } else if (c == '{' && pos_ + 1 < text_.size() &&
                       std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
                n = repetition(n);
            } else {
                break;
            }
        }
        return n;
    }

    int number() {
        int v = 0;
        bool any = false;
        while (more() && std::isdigit(static_cast<unsigned char>(peek()))) {
            v = v * 10 + (peek() - '0');
            // Testing after every digit keeps v at 1000 or less before the next multiplication, so
            // even a very long number cannot overflow.
            if (v > max_repeat) fail("repetition count above " + std::to_string(max_repeat));
            ++pos_;
            any = true;
        }
        if (!any) fail("missing number in repetition");
        return v;
    }

    NodePtr repetition(NodePtr n) {
        ++pos_;  // '{'
        int lo = number();
        int hi = lo;
        if (more() && peek() == ',') {
            ++pos_;
            // {2} gives 2 and 2, {2,4} gives 2 and 4, and {2,} gives 2 and -1, where -1 means no
            // upper limit. The range test below therefore looks at hi only when it is not
            // negative.
            hi = (more() && peek() == '}') ? -1 : number();
        }
        if (!more() || peek() != '}') fail("missing '}' in repetition");
        ++pos_;
        if (hi >= 0 && hi < lo) fail("bad repetition {" + std::to_string(lo) + "," +
                                     std::to_string(hi) + "}");
        // {0,} passes, because its hi is -1.
        if (lo == 0 && hi == 0) fail("repetition {0} matches nothing");
        return make_unary(Node::repeat, n, lo, hi);
    }

    NodePtr atom(int depth) {
        char c = peek();
        switch (c) {
        case '(': {
            ++pos_;
            NodePtr n = alternatives(depth + 1);
            // A blank inside the parentheses ends the pattern for at_end(), so (a b) fails here;
            // the blank has to be quoted or escaped.
            if (at_end() || peek() != ')') fail("missing ')' in pattern");
            ++pos_;
            return n;
        }
        case '"':
            return quoted();
        case '[':
            return char_class();
        case '.': {
            ++pos_;
            CharSet s;
            s.set();
            s.reset('\n');
            return make_chars(s);
        }
        case '{':
            return named();
        case '*':
        case '+':
        case '?':
            // fail() does not return, so control cannot run on into the next case.
            fail(std::string("'") + c + "' without a pattern before it");
        case '\\':
            ++pos_;
            return make_char(escape());
        default:
            ++pos_;
            return make_char(static_cast<unsigned char>(c));
        }
    }

    unsigned char escape() {
        if (!more()) fail("pattern ends with a backslash");
        const qltools::Escape e = qltools::decode_escape(text_, pos_);
        // An unknown escape is no error; its value is used like that of a known one. The position
        // must already be behind the backslash.
        switch (e.fault) {
        case qltools::EscapeFault::none:
        case qltools::EscapeFault::unknown:
            break;
        case qltools::EscapeFault::no_hex_digits:
            fail("missing hexadecimal digits after \\x");
        case qltools::EscapeFault::octal_too_large:
            fail("octal escape above \\377");
        }
        return static_cast<unsigned char>(e.value);
    }

    NodePtr quoted() {
        ++pos_;  // opening quote
        std::vector<NodePtr> chars;
        for (;;) {
            // A string may not span lines, but blanks in it are kept. It forms a single atom, so a
            // suffix after the closing quote applies to the whole string.
            if (!more() || peek() == '\n') fail("unterminated string in pattern");
            char c = text_[pos_++];
            if (c == '"') break;
            chars.push_back(make_char(c == '\\' ? escape() : static_cast<unsigned char>(c)));
        }
        if (chars.empty()) return make_empty();
        return make_list(Node::cat, std::move(chars));
    }

    unsigned char class_char() {
        char c = text_[pos_++];
        return c == '\\' ? escape() : static_cast<unsigned char>(c);
    }

    NodePtr char_class() {
        ++pos_;  // '['
        bool negate = false;
        if (more() && peek() == '^') {
            negate = true;
            ++pos_;
        }
        CharSet s;
        bool first = true;
        for (;;) {
            if (!more() || peek() == '\n') fail("unterminated character class");
            // A ']' in first place is a member and not the end: []a] holds ']' and 'a', and [^]]
            // holds every byte except ']'. It also follows that [] alone is unterminated.
            if (peek() == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            unsigned char lo = class_char();
            // A '-' right before the closing bracket is a literal, so [a-] holds 'a' and '-',
            // while [a-c] sets the three bytes from 'a' to 'c'.
            if (pos_ + 1 < text_.size() && peek() == '-' && text_[pos_ + 1] != ']') {
                ++pos_;
                unsigned char hi = class_char();
                if (hi < lo) fail("bad range " + show(static_cast<char>(lo)) + "-" +
                                  show(static_cast<char>(hi)) + " in character class");
                // The counter is an int because an unsigned char could never exceed a hi of 255,
                // and the loop would not end.
                for (int c = lo; c <= hi; ++c) s.set(c);
            } else {
                s.set(lo);
            }
        }
        // The flip covers all 256 bytes, so [^a] matches a newline, which '.' does not.
        if (negate) s.flip();
        return make_chars(s);
    }

    NodePtr named() {
        std::size_t open = pos_++;
        if (more() && std::isdigit(static_cast<unsigned char>(peek())))
            fail("repetition without a pattern before it");
        std::string name;
        while (more() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_' ||
                          peek() == '-'))
            name += text_[pos_++];
        if (!more() || peek() != '}') {
            pos_ = open;
            if (name.empty()) fail("'{' without a name or a repetition count");
            fail("missing '}' after {" + name);
        }
        ++pos_;
        if (name.empty()) fail("empty name {}");
        auto it = defs_.find(name);
        if (it == defs_.end()) fail("undefined name {" + name + "}");
        // The definition's own node is returned and not a copy. Every use of the name shares it,
        // so the tree must not be changed through one of them. Being one node, it also takes a
        // suffix as a whole.
        return it->second;
    }

    const std::string& text_;
    const Definitions& defs_;
    int line_;
    bool in_rule_;
    std::size_t pos_ = 0;
};

}  // namespace

Pattern parse_rule_pattern(const std::string& text, const Definitions& defs, int line,
                           std::size_t& used) {
    Parser p(text, defs, line, true);
    Pattern result = p.rule();
    // Set only on success: when parsing throws, the caller's value stays as it was.
    used = p.used();
    return result;
}

NodePtr parse_definition(const std::string& text, const Definitions& defs, int line) {
    Parser p(text, defs, line, false);
    return p.definition();
}

bool nullable(const Node& n) {
    switch (n.kind) {
    case Node::chars:
        return false;
    case Node::empty:
    case Node::star:
    case Node::opt:
        return true;
    case Node::plus:
        return nullable(*n.kids[0]);
    case Node::repeat:
        // A lower limit of 0 allows no round at all, as in a{0,3}; otherwise the repeated part
        // itself must be able to match nothing.
        return n.min == 0 || nullable(*n.kids[0]);
    case Node::cat:
        for (const NodePtr& k : n.kids)
            if (!nullable(*k)) return false;
        return true;
    case Node::alt:
        for (const NodePtr& k : n.kids)
            if (nullable(*k)) return true;
        return false;
    }
    return false;
}

// The result is -1 when the length varies, and a kid with -1 makes its parent -1 unless nothing
// else is possible.
int fixed_length(const Node& n) {
    switch (n.kind) {
    case Node::chars:
        return 1;
    case Node::empty:
        return 0;
    case Node::star:
    case Node::opt:
        // Repeating something of length 0 still gives 0; anything longer varies with the number of
        // rounds.
        return fixed_length(*n.kids[0]) == 0 ? 0 : -1;
    case Node::plus:
        return fixed_length(*n.kids[0]) == 0 ? 0 : -1;
    case Node::repeat: {
        const int each = fixed_length(*n.kids[0]);
        if (each == 0) return 0;
        // An open upper limit is -1 and never equals min, so it lands here too. For (ab){3} the
        // result is 3 * 2 = 6.
        if (each < 0 || n.min != n.max) return -1;
        return n.min * each;
    }
    case Node::cat: {
        int sum = 0;
        for (const NodePtr& k : n.kids) {
            const int len = fixed_length(*k);
            if (len < 0) return -1;
            sum += len;
        }
        return sum;
    }
    case Node::alt: {
        int len = -1;
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
            const int each = fixed_length(*n.kids[i]);
            // All alternatives must agree: ab|cd gives 2 and a|bc gives -1. The first has nothing
            // to be compared with, hence the test on i.
            if (each < 0 || (i > 0 && each != len)) return -1;
            len = each;
        }
        return len;
    }
    }
    return -1;
}

}  // namespace scangen

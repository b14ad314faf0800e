// The run-time part shared by every table-driven scanner. A generated scanner is
//
//   class x_scan : public gScanSkel<x_scan, x_scan_base, x_scan_tables>
//
// where x_scan_base (hand-written, on gScanBase) holds the scanner's own state and helpers,
// x_scan_tables holds the generated tables, and x_scan::run_action(act) runs the action code
// of the rule file: it returns a token, scan_continue when the match is consumed without one,
// or reject() to let the next rule (then a shorter match) have the text.
#pragma once

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "baslen/gexception.h"
#include "baslen/gstring.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/parse.h"

template <class Derived, class Base, class Tables>
class gScanSkel : public Base {
public:
    using state_type = typename Tables::state_type;

    explicit gScanSkel(int size);
    gScanSkel(const gScanSkel&) = delete;
    gScanSkel& operator=(const gScanSkel&) = delete;
    ~gScanSkel() override;

    int lex() override;
    // The next character after the current token (0 to 255), or EOF.
    int input() override;
    // Pushes c back in front of the remaining input.
    void unput(char c) override;
    char* text() override { return buf; }
    // Starts the scanner afresh for the next file; the files stay as they are.
    void reset() override;

    // Pushes text back so that it is read next in its order; null pushes nothing.
    void unput_string(const char* s);

protected:
    // Values of run_action besides tokens.
    static constexpr int scan_continue = INT_MIN;
    static constexpr int scan_reject = INT_MIN + 1;
    static constexpr int reject() { return scan_reject; }

    // The next byte of the input (0 to 255) or EOF; a CR right before an LF is dropped.
    virtual int read_char();
    // Reports an unmatched character c (a signed 8-bit value).
    virtual void lexical_error(int c);
    virtual void echo_text();

    void begin(int cond) { start = 2 * cond; }
    int condition() const { return start / 2; }
    // Keeps the first n characters of the match; the rest is scanned again.
    void less(int n);
    // Gives back the whole match, to be scanned again (usually in another condition).
    void give_back() { less(0); }

    char* buf;             // the token, NUL-terminated, then characters read ahead
    int leng;              // length of the token
    state_type* state_buf; // automaton state after each character of the match
    int buf_size;
    int owns_bufs;
    int avail;             // characters held in buf: the token and those read ahead
    int start;             // start condition times two
    int prev_char;         // last character of the previous token, as a signed 8-bit value
    char hold_char;        // the character the token's NUL displaced

private:
    // A small automaton also gets its moves as one full table (built once from the packed
    // tables), so that a move is a single look-up.
    static constexpr bool full_moves =
        (Tables::jam + 1) * 256 * sizeof(state_type) <= 64 * 1024;
    struct MoveTable {
        state_type to[full_moves ? Tables::jam + 1 : 1][256];
    };
    static const MoveTable& move_table();

    static int packed_move(int s, int c);
    bool in_tc_set(int set, int s) const {
        return (Tables::tc_sets[set * Tables::tc_bytes + s / 8] >> (s % 8)) & 1;
    }
    void consume();
    [[noreturn]] static void overflow(const gString& what) { throw gExcFatalErr(what, gString()); }
};

template <class Derived, class Base, class Tables>
gScanSkel<Derived, Base, Tables>::gScanSkel(int size)
    : buf(nullptr),
      leng(0),
      state_buf(nullptr),
      buf_size(size),
      owns_bufs(0),
      avail(0),
      start(0),
      prev_char('\n'),
      hold_char(0) {
    if (size >= 0) {
        buf = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
        state_buf = new (std::nothrow) state_type[static_cast<std::size_t>(size) + 1];
    }
    if (buf == nullptr || state_buf == nullptr) {
        delete[] buf;
        delete[] state_buf;
        throw gExcInternalErr("ASSERT_ failed: ",
                              gString(Tables::prefix) + "text != NULL && state != NULL",
                              gString(__FILE__ "(") + std::to_string(__LINE__) + ")");
    }
    owns_bufs = 1;
    buf[0] = 0;
}

template <class Derived, class Base, class Tables>
gScanSkel<Derived, Base, Tables>::~gScanSkel() {
    if (owns_bufs) {
        delete[] buf;
        delete[] state_buf;
    }
}

template <class Derived, class Base, class Tables>
inline int gScanSkel<Derived, Base, Tables>::packed_move(int s, int c) {
    // The slot tables run one row past the last slot, owned by jam and leading to jam: no
    // bounds test is needed, and jam (its row lies there) leads only to itself.
    for (;;) {
        int slot = Tables::state_base[s] + c;
        if (Tables::check_state[slot] == s) return Tables::next_state[slot];
        s = Tables::default_state[s];
    }
}

template <class Derived, class Base, class Tables>
const typename gScanSkel<Derived, Base, Tables>::MoveTable&
gScanSkel<Derived, Base, Tables>::move_table() {
    static const MoveTable table = [] {
        MoveTable t{};
        if constexpr (full_moves) {
            for (int s = 0; s <= Tables::jam; ++s)
                for (int c = 0; c < 256; ++c)
                    t.to[s][c] = static_cast<state_type>(packed_move(s, c));
        }
        return t;
    }();
    return table;
}

template <class Derived, class Base, class Tables>
inline void gScanSkel<Derived, Base, Tables>::consume() {
    if (leng > 0) {
        prev_char = static_cast<signed char>(buf[leng - 1]);
        for (const char* p = buf; p != buf + leng; ++p)
            if (*p == '\n') ++this->line_;
        avail -= leng;
        std::memmove(buf, buf + leng, static_cast<std::size_t>(avail));
        leng = 0;
    }
}

template <class Derived, class Base, class Tables>
int gScanSkel<Derived, Base, Tables>::lex() {
    [[maybe_unused]] const MoveTable& moves = move_table();
    buf[leng] = hold_char;
    bool exhausted = false;  // read_char gave EOF during this call
    for (;;) {
        consume();
        int s = Tables::start_states[start + (prev_char == '\n' ? 1 : 0)];
        state_buf[0] = static_cast<state_type>(s);
        int i = 0;
        int k = 0;
        bool at_end = false;
        for (;;) {
            if (i >= buf_size) {
                hold_char = buf[0];  // a later call finds the buffer as it is
                overflow(Baslen::txt_token_overflow);
            }
            int c;
            if (i < avail) {
                c = static_cast<unsigned char>(buf[i]);
            } else if (exhausted || (c = read_char()) == EOF) {
                at_end = true;
                break;
            } else {
                buf[i] = static_cast<char>(c);
                avail = i + 1;
            }
            if constexpr (full_moves)
                s = moves.to[s][c];
            else
                s = packed_move(s, c);
            state_buf[++i] = static_cast<state_type>(s);
            // The generator numbers the dead ends (no moves: beyond every slot, default jam)
            // from first_dead up to jam, so one comparison finds both.
            if (s >= Tables::first_dead) {
                k = s == Tables::jam ? i - 1 : i;
                break;
            }
        }
        if (at_end) {
            if (i == 0) {
                exhausted = false;
                if (this->wrap()) {
                    hold_char = buf[0];
                    buf[0] = 0;
                    return 0;
                }
                continue;  // the input may have been switched
            }
            exhausted = true;
            k = i;
        }

        // The longest accepting prefix; on rejection the next rule, then shorter prefixes.
        for (;;) {
            while (k > 0 && Tables::accept_index[state_buf[k]] ==
                                Tables::accept_index[state_buf[k] + 1])
                --k;
            if (k == 0) {
                hold_char = buf[0];  // the report may throw (error maximum)
                lexical_error(static_cast<signed char>(buf[0]));
                leng = 1;
                break;
            }
            int st = state_buf[k];
            int p = Tables::accept_index[st];
            int r = scan_reject;
            for (; p < Tables::accept_index[st + 1]; ++p) {
                int word = Tables::accept_rules[p];
                int len = k;
                if (int set = word >> 9) {
                    for (int j = k - 1; j >= 0; --j)
                        if (in_tc_set(set - 1, state_buf[j])) {
                            len = j;
                            break;
                        }
                }
                leng = len;
                hold_char = buf[len];
                buf[len] = 0;
                r = static_cast<Derived*>(this)->run_action(word & 511);
                buf[leng] = hold_char;
                if (r != scan_reject) break;
            }
            if (r == scan_reject) {
                --k;
                continue;
            }
            if (r == scan_continue) break;
            buf[leng] = 0;
            return r;
        }
    }
}

template <class Derived, class Base, class Tables>
int gScanSkel<Derived, Base, Tables>::input() {
    int c;
    if (avail > leng) {
        c = static_cast<unsigned char>(hold_char);
        std::memmove(buf + leng, buf + leng + 1, static_cast<std::size_t>(avail - leng - 1));
        --avail;
        hold_char = buf[leng];
        buf[leng] = 0;
    } else {
        c = read_char();
    }
    prev_char = c == EOF ? EOF : static_cast<signed char>(c);
    if (c == '\n') ++this->line_;
    return c;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::unput(char c) {
    if (avail >= buf_size) overflow(Baslen::txt_pushback_overflow);
    if (avail > leng) {
        buf[leng] = hold_char;
        std::memmove(buf + leng + 1, buf + leng, static_cast<std::size_t>(avail - leng));
        buf[leng] = 0;
    }
    ++avail;
    hold_char = c;
    if (c == '\n') --this->line_;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::unput_string(const char* s) {
    if (s == nullptr) return;
    for (std::size_t n = std::strlen(s); n > 0; --n) unput(s[n - 1]);
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::less(int n) {
    assert(n >= 0 && n <= leng && "less keeps part of the match");
    buf[leng] = hold_char;
    leng = n;
    hold_char = buf[n];
    buf[n] = 0;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::reset() {
    Base::reset();
    prev_char = '\n';
    start = 0;
    avail = 0;
    leng = 0;
    hold_char = 0;
    buf[0] = 0;
    this->line_ = 1;
}

template <class Derived, class Base, class Tables>
int gScanSkel<Derived, Base, Tables>::read_char() {
    FILE* in = this->instream();
    if (in == nullptr) return EOF;
    // One thread reads a scanner's stream, so the unlocked getc is safe and much faster.
    int c = getc_unlocked(in);
    if (c == '\r') {
        int next = getc_unlocked(in);
        if (next == '\n') return next;
        if (next != EOF) ungetc(next, in);
    }
    return c;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::lexical_error(int c) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(c));
    gString text("'");
    if (c == '\n')
        text += "\\n";
    else
        text += static_cast<char>(c);
    text += "' (";
    text += code;
    text += ")";
    this->error(Msg::error, Baslen::msg_lex_error, text);
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::echo_text() {
    FILE* out = this->outstream();
    if (!out) return;
    // Most matches are one byte; the stream is the scanner's own unless it is standard.
    if (out == stdout || out == stderr)
        std::fputs(buf, out);
    else if (leng == 1 && buf[0] != 0)
        putc_unlocked(buf[0], out);
    else
        fputs_unlocked(buf, out);
}

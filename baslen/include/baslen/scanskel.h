// The run-time part shared by every table-driven scanner. A generated scanner is
//
//   class x_scan : public gScanSkel<x_scan, x_scan_base, x_scan_tables>
//
// where x_scan_base (hand-written, on gScanBase) holds the scanner's own state and helpers,
// x_scan_tables holds the generated tables, and x_scan::run_action(act) runs the action code
// of the rule file: it returns a token, scan_continue when the match is consumed without one,
// or reject() to let the next rule (then a shorter match) have the text.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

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

    // A scanner takes tokens (and pushed-back text) of any length up to max_token_size: its
    // buffer grows as a long one needs. Off, a token longer than the size given at
    // construction is a fatal error.
    void grow_tokens(bool on) { grows_ = on; }
    static constexpr int max_token_size = 1 << 26;

    // Everything written goes out in its order: echoed tokens wait to be written together.
    void ECHO(char c) override {
        flush_echo();
        Base::ECHO(c);
    }
    void ECHO(const char* s) override {
        flush_echo();
        Base::ECHO(s);
    }
    void ECHO(const std::string& s) override {
        flush_echo();
        Base::ECHO(s);
    }

protected:
    // Values of run_action besides tokens.
    static constexpr int scan_continue = INT_MIN;
    static constexpr int scan_reject = INT_MIN + 1;
    // Flags of the generated rule words besides the action (low 9 bits) and the trailing
    // context set (next 7 bits).
    static constexpr int one_char_trail = 1 << 16;    // the head ends before the last character
    static constexpr int rejecting_action = 1 << 17;  // the action may reject
    static constexpr int reject() { return scan_reject; }

    // The next byte of the input (0 to 255) or EOF; a CR right before an LF is dropped.
    // A scanner of exactly the generated class reads its stream in blocks instead, with the
    // same result; a class derived from it gets every character through this function.
    virtual int read_char();
    // Appends up to room (at least 1) bytes of input at to: their count, 0 at the end. One
    // character of read_char unless a derived scanner hands out more at once (a text in
    // memory), which it may: the automaton still looks no further than it needs.
    virtual std::size_t read_chars(char* to, std::size_t room);
    // Whether the stream is read in blocks, bypassing read_char. A derived class that leaves
    // read_char alone says so here, to keep block reading.
    virtual bool block_input() const { return typeid(*this) == typeid(Derived); }
    // Reports an unmatched character c (a signed 8-bit value).
    virtual void lexical_error(int c);
    virtual void echo_text();

    void begin(int cond) { start = 2 * cond; }
    int condition() const { return start / 2; }
    // Keeps the first n characters of the match; the rest is scanned again.
    void less(int n);
    // Gives back the whole match, to be scanned again (usually in another condition).
    void give_back() { less(0); }

    char* buf;             // the token, NUL-terminated, inside the input held in memory
    int leng;              // length of the token
    // Automaton state after each character of the match; for an automaton without rules that
    // reject or look further ahead than a character, filled only to back up.
    state_type* state_buf;
    int buf_size;          // longest token; also bounds the characters pushed back
    int start;             // start condition times two
    int prev_char;         // last character of the previous token, as a signed 8-bit value
    char hold_char;        // the character the token's NUL displaced

private:
    // An automaton of up to some hundred states also gets its moves as one full table (made
    // by the generator from the packed tables), so that a move is a single look-up.
    static constexpr bool full_moves = Tables::full_moves;
    using MoveTable = typename Tables::move_rows;
    static const MoveTable& move_table() { return Tables::moves; }
    // The states that a match reaches only after a line break (a NUL byte): a token that
    // ends in any other state holds none, so its lines need no counting (it is echoed whole).
    using BreakStates = typename Tables::state_flags;
    // For each state the rule it accepts first when that rule needs nothing beyond its end
    // and its action never rejects (the later ones then never run), so that most tokens skip
    // the accept list; no_rule for a state that accepts nothing, more_rules for the others.
    static constexpr int no_rule = -1;
    static constexpr int more_rules = -2;
    using SoleRules = typename Tables::state_rules;
    // Bytes read from a stream at a time.
    static constexpr int block = 32 * 1024;

    static int packed_move(int s, int c);
    static bool accepting(int s) {
        return Tables::accept_index[s] != Tables::accept_index[s + 1];
    }
    // Fills state_buf for the first n characters of the match, from start state s.
    void trace(int s, int n) {
        state_type* const states = state_buf;  // a store of an 8-bit state may alias any member
        const unsigned char* const text = reinterpret_cast<const unsigned char*>(buf);
        states[0] = static_cast<state_type>(s);
        if constexpr (full_moves) {
            const MoveTable& moves = move_table();
            for (int j = 0; j < n; ++j)
                states[j + 1] = moves.to[states[j]][text[j]];
        } else {
            for (int j = 0; j < n; ++j)
                states[j + 1] = static_cast<state_type>(packed_move(states[j], text[j]));
        }
    }
    bool in_tc_set(int set, int s) const {
        return (Tables::tc_sets[set * Tables::tc_bytes + s / 8] >> (s % 8)) & 1;
    }
    void consume(const BreakStates& breaks);
    // Moves the automaton from state s over the text from p on, up to stop or until it
    // stops (true); then prev is the state before s.
    static bool advance(const MoveTable& moves, int& s, int& prev, const unsigned char*& p,
                        const unsigned char* stop);
    // Steps over a run of the rule file's %blanks as the match of their rule would, when its
    // action does nothing now: only a run that ends within the automaton's reach.
    void skip_blanks();
    // The body of lex, compiled into it: one call less for every token asked for.
    [[gnu::always_inline]] inline int scan();
    // Writes the echoed tokens that wait; they lie unchanged in the store before buf.
    void flush_echo() {
        if (echo_to_ != echo_from_) {
            this->write_echoed(echo_from_, static_cast<std::size_t>(echo_to_ - echo_from_));
            echo_from_ = echo_to_ = nullptr;
        }
    }
    // Appends input at lim_, moving what is kept to the front of the store first when room
    // is short; false at the end of the input.
    bool fill();
    // Input taken from a stream that is no longer the scanner's is forgotten unless the
    // automaton has looked at it, as if it had been read a character at a time.
    void sync_input() {
        if (serial_ != this->input_serial()) {
            serial_ = this->input_serial();
            lim_ = seen_;
        }
    }
    void allocate(std::size_t chunk);
    // Doubles the longest token when the scanner may grow: false when it may not, or no
    // memory is left.
    bool grow();
    [[noreturn]] static void overflow(const gString& what) { throw gExcFatalErr(what, gString()); }

    // The store holds buf_size bytes of room for pushed-back characters, then the input:
    // from buf on to lim_ is unread input, up to seen_ what the automaton has looked at.
    char* store_ = nullptr;
    std::size_t store_size_ = 0;
    char* lim_ = nullptr;
    char* seen_ = nullptr;
    unsigned serial_ = 0;
    char* echo_from_ = nullptr;
    char* echo_to_ = nullptr;
    // The state in which the match ended: any break inside the token comes before it, so a
    // state that no break leads to spares the search (also for a token shortened later).
    int end_state_ = Tables::jam;
    // The shared tables, looked up once per scanner rather than at every token.
    const MoveTable& moves_ = move_table();
    const BreakStates& line_breaks_ = Tables::line_break_states;
    const BreakStates& nul_breaks_ = Tables::nul_break_states;
    const SoleRules& sole_ = Tables::sole_rules;
    bool grows_ = true;
};

template <class Derived, class Base, class Tables>
gScanSkel<Derived, Base, Tables>::gScanSkel(int size)
    : buf(nullptr),
      leng(0),
      state_buf(nullptr),
      buf_size(size),
      start(0),
      prev_char('\n'),
      hold_char(0) {
    if (size >= 0) {
        state_buf = new (std::nothrow) state_type[static_cast<std::size_t>(size) + 1];
        allocate(static_cast<std::size_t>(size));
    }
    if (store_ == nullptr || state_buf == nullptr) {
        delete[] store_;
        delete[] state_buf;
        throw gExcInternalErr("ASSERT_ failed: ",
                              gString(Tables::prefix) + "text != NULL && state != NULL",
                              gString(__FILE__ "(") + std::to_string(__LINE__) + ")");
    }
    serial_ = this->input_serial();
}

template <class Derived, class Base, class Tables>
gScanSkel<Derived, Base, Tables>::~gScanSkel() {
    delete[] store_;
    delete[] state_buf;
}

// A store with room for the push-back reserve, a whole token and chunk more bytes, plus the
// NUL after a token that ends the input; what is held moves along.
template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::allocate(std::size_t chunk) {
    const std::size_t reserve = static_cast<std::size_t>(buf_size);
    const std::size_t size = 2 * reserve + chunk + 1;
    char* store = new (std::nothrow) char[size];
    if (store == nullptr) return;
    flush_echo();
    char* to = store + reserve;
    if (store_ != nullptr) {
        const std::size_t held = static_cast<std::size_t>(lim_ - buf);
        std::memcpy(to, buf, held + 1);
        seen_ = to + (seen_ - buf);
        lim_ = to + held;
        delete[] store_;
    } else {
        lim_ = seen_ = to;
        to[0] = 0;
    }
    buf = to;
    store_ = store;
    store_size_ = size;
}

template <class Derived, class Base, class Tables>
bool gScanSkel<Derived, Base, Tables>::grow() {
    if (!grows_ || buf_size <= 0 || buf_size >= max_token_size) return false;
    const int old_size = buf_size;
    const int size = std::min(2 * old_size, static_cast<int>(max_token_size));
    state_type* states = new (std::nothrow) state_type[static_cast<std::size_t>(size) + 1];
    if (states == nullptr) return false;
    std::memcpy(states, state_buf, (static_cast<std::size_t>(old_size) + 1) * sizeof(state_type));
    // The room after the input stays as it was; the reserve and the token room double.
    const std::size_t chunk = store_size_ - 2 * static_cast<std::size_t>(old_size) - 1;
    const char* const before = store_;
    buf_size = size;
    allocate(chunk);
    if (store_ == before) {
        buf_size = old_size;
        delete[] states;
        return false;
    }
    delete[] state_buf;
    state_buf = states;
    return true;
}

template <class Derived, class Base, class Tables>
bool gScanSkel<Derived, Base, Tables>::fill() {
    // A file without a useful end (a link to /proc) is read no further than a break.
    this->check_break();
    sync_input();
    FILE* in = this->instream();
    const bool blocks = in != nullptr && in != stdin && block_input();
    // Without the larger store (no memory) a block is as much as there is room for.
    if (blocks && store_size_ < 2 * static_cast<std::size_t>(buf_size) + block + 1)
        allocate(block);
    const std::size_t held = static_cast<std::size_t>(lim_ - buf);
    char* const front = store_ + buf_size;
    char* const end = store_ + store_size_ - 1;  // the last byte is for a NUL
    if (lim_ == end || (blocks && buf != front)) {
        flush_echo();
        std::memmove(front, buf, held);
        seen_ = front + (seen_ - buf);
        buf = front;
        lim_ = front + held;
    }
    if (!blocks) {
        const std::size_t got = read_chars(lim_, static_cast<std::size_t>(end - lim_));
        if (got == 0) {
            if (in != nullptr && ferror(in)) this->read_failed(errno);
            return false;
        }
        lim_ += got;
        return true;
    }
    char* at = lim_;
    std::size_t got = fread_unlocked(at, 1, static_cast<std::size_t>(end - at), in);
    if (got == 0) {
        // A read error is no end of the file.
        if (ferror(in)) this->read_failed(errno);
        return false;
    }
    // A CR right before an LF is dropped, also across the end of the block.
    char* w = static_cast<char*>(std::memchr(at, '\r', got));
    if (w != nullptr) {
        const char* r = w;
        const char* const stop = at + got;
        for (; r != stop; ++r) {
            if (*r == '\r') {
                if (r + 1 == stop) {
                    int next = getc_unlocked(in);
                    if (next == '\n') {
                        *w++ = '\n';
                        continue;
                    }
                    if (next != EOF) ungetc(next, in);
                } else if (r[1] == '\n') {
                    continue;
                }
            }
            *w++ = *r;
        }
        got = static_cast<std::size_t>(w - at);
    }
    lim_ = at + got;
    return true;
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
inline void gScanSkel<Derived, Base, Tables>::consume(const BreakStates& breaks) {
    if (leng > 0) {
        prev_char = static_cast<signed char>(buf[leng - 1]);
        if (breaks.after[end_state_])
            this->line_ += static_cast<int>(std::count(buf, buf + leng, '\n'));
        buf += leng;
        leng = 0;
    }
}

template <class Derived, class Base, class Tables>
inline void gScanSkel<Derived, Base, Tables>::skip_blanks() {
    const auto blank = [](char c) { return Tables::blank_chars[static_cast<unsigned char>(c)]; };
    if (buf == lim_ || !blank(buf[0]) ||
        !Tables::blank_starts[start + (prev_char == '\n' ? 1 : 0)] ||
        !static_cast<const Derived*>(this)->blanks_idle())
        return;
    char* const end = lim_ - buf < buf_size ? lim_ : buf + buf_size;
    int lines = buf[0] == '\n' ? 1 : 0;
    char* p = buf + 1;
    for (; p < end && blank(*p); ++p)
        lines += *p == '\n' ? 1 : 0;
    if (p == end) return;  // the run may go on, or overflow the token: the automaton decides
    this->line_ += lines;
    prev_char = static_cast<signed char>(p[-1]);
    if (p >= seen_) seen_ = p + 1;  // the automaton looks at the character after the run
    buf = p;
}

template <class Derived, class Base, class Tables>
int gScanSkel<Derived, Base, Tables>::lex() {
    // What is echoed is written when the call ends, also when it throws.
    struct Flush {
        gScanSkel* s;
        ~Flush() { s->flush_echo(); }
    } flush{this};
    return scan();
}

template <class Derived, class Base, class Tables>
inline bool gScanSkel<Derived, Base, Tables>::advance(const MoveTable& moves, int& s, int& prev,
                                                      const unsigned char*& p,
                                                      const unsigned char* stop) {
    if constexpr (full_moves) {
        // A state is kept as its row of the table: a move is then a single load.
        const state_type* const table = &moves.to[0][0];
        constexpr unsigned first_dead = Tables::first_dead;
        const auto row = [table](unsigned state) { return table + (std::size_t{state} << 8); };
        const auto stopped = [&](const state_type* from, unsigned to) {
            prev = static_cast<int>((from - table) >> 8);
            s = static_cast<int>(to);
            return true;
        };
        // Four characters a round where there are that many: only a stop needs the state
        // before.
        const state_type* r = row(static_cast<unsigned>(s));
        while (stop - p >= 4) {
            const unsigned b = r[p[0]];
            if (b >= first_dead) {
                p += 1;
                return stopped(r, b);
            }
            const state_type* const rb = row(b);
            const unsigned c = rb[p[1]];
            if (c >= first_dead) {
                p += 2;
                return stopped(rb, c);
            }
            const state_type* const rc = row(c);
            const unsigned d = rc[p[2]];
            if (d >= first_dead) {
                p += 3;
                return stopped(rc, d);
            }
            const state_type* const rd = row(d);
            const unsigned e = rd[p[3]];
            p += 4;
            if (e >= first_dead)
                return stopped(rd, e);
            r = row(e);
        }
        while (p < stop) {
            const unsigned b = r[*p++];
            if (b >= first_dead)
                return stopped(r, b);
            r = row(b);
        }
        s = static_cast<int>((r - table) >> 8);
        return false;
    } else {
        int a = s;
        while (p < stop) {
            const int b = packed_move(a, *p++);
            if (b >= Tables::first_dead) {
                prev = a;
                s = b;
                return true;
            }
            a = b;
        }
        s = a;
        return false;
    }
}

template <class Derived, class Base, class Tables>
int gScanSkel<Derived, Base, Tables>::scan() {
    [[maybe_unused]] const MoveTable& moves = moves_;
    const BreakStates& breaks = line_breaks_;
    const SoleRules& sole = sole_;
    buf[leng] = hold_char;
    sync_input();
    bool exhausted = false;  // the input ended during this call
    for (;;) {
        consume(breaks);
        if constexpr (Tables::blank_runs) skip_blanks();
        const int s0 = Tables::start_states[start + (prev_char == '\n' ? 1 : 0)];
        if constexpr (Tables::history) state_buf[0] = static_cast<state_type>(s0);
        int s = s0;
        int i = 0;   // characters looked at
        int prev = s0;  // the state before s
        bool at_end = false;
        bool dead = false;
        for (;;) {
            // The characters at hand, as far as a token may reach.
            const std::ptrdiff_t have = std::min<std::ptrdiff_t>(lim_ - buf, buf_size);
            const unsigned char* const from = reinterpret_cast<const unsigned char*>(buf);
            const unsigned char* p = from + i;
            const unsigned char* const stop = from + have;
            // The generator numbers the dead ends (no moves: beyond every slot, default jam)
            // from first_dead up to jam, so one comparison finds both. An automaton whose
            // rules may reject or have a longer trailing context keeps the state after every
            // character; the others keep only the one before and back up by tracing again.
            if constexpr (Tables::history) {
                // In a local: a store of an 8-bit state may alias any member.
                state_type* const states = state_buf;
                while (p < stop) {
                    if constexpr (full_moves)
                        s = moves.to[s][*p++];
                    else
                        s = packed_move(s, *p++);
                    states[p - from] = static_cast<state_type>(s);
                    if (s >= Tables::first_dead) {
                        dead = true;
                        break;
                    }
                }
            } else {
                dead = advance(moves, s, prev, p, stop);
            }
            i = static_cast<int>(p - from);
            if (buf + i > seen_) seen_ = buf + i;
            if (dead) break;
            if (i >= buf_size) {
                if (!grow()) {
                    hold_char = buf[0];  // a later call finds the buffer as it is
                    overflow(Baslen::txt_token_overflow);
                }
                continue;  // input held beyond the old end comes first
            }
            if (exhausted || !fill()) {
                at_end = true;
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
        }
        int k = s == Tables::jam ? i - 1 : i;
        bool traced = Tables::history;
        int ks;  // the state after k characters
        if constexpr (Tables::history)
            ks = state_buf[k];
        else
            ks = s == Tables::jam ? prev : s;

        // Mostly the match ends right before the automaton stops; only else are the states
        // of the match traced to find its longest accepting prefix.
        if (k > 0 && sole.rule[ks] == no_rule) {
            if (!traced) {
                trace(s0, k);
                traced = true;
            }
            while (k > 0 && !accepting(state_buf[k]))
                --k;
            ks = state_buf[k];
        }
        // There, a state of one rule that wants nothing more has its action run at once.
        int tried = 0;  // rules of the accept list at k that rejected already
        if (k > 0) {
            const int rule = sole.rule[ks];
            if (rule >= 0) {
                leng = k;
                end_state_ = ks;
                hold_char = buf[k];
                buf[k] = 0;
                const int r = static_cast<Derived*>(this)->run_action(rule);
                buf[leng] = hold_char;
                if (r == scan_continue) continue;
                if (r != scan_reject) {
                    buf[leng] = 0;
                    return r;
                }
                if (!traced) {  // an action the generator did not see reject
                    trace(s0, k);
                    traced = true;
                }
                tried = 1;
            }
        }

        // The longest accepting prefix; on rejection the next rule, then shorter prefixes,
        // which need the states of the whole match.
        for (;;) {
            if (traced)
                while (k > 0 && !accepting(state_buf[k]))
                    --k;
            if (k == 0) {
                hold_char = buf[0];  // the report may throw (error maximum)
                end_state_ = Tables::jam;
                lexical_error(static_cast<signed char>(buf[0]));
                leng = 1;
                break;
            }
            const int st = traced ? state_buf[k] : ks;
            int p = Tables::accept_index[st] + tried;
            tried = 0;
            int r = scan_reject;
            for (; p < Tables::accept_index[st + 1]; ++p) {
                const int word = static_cast<int>(Tables::accept_rules[p]);
                int len = k;
                if (Tables::flagged && word >= 512) {
                    // The match needs more than its end: its states are traced first, on the
                    // text as matched, before an action that may reject changes anything.
                    const int set = (word >> 9) & 127;
                    if (!traced && (set != 0 || (word & rejecting_action))) {
                        trace(s0, k);
                        traced = true;
                    }
                    if (word & one_char_trail) {
                        len = k - 1;
                    } else if (set != 0) {
                        for (int j = k - 1; j >= 0; --j)
                            if (in_tc_set(set - 1, state_buf[j])) {
                                len = j;
                                break;
                            }
                    }
                }
                leng = len;
                end_state_ = st;
                hold_char = buf[len];
                buf[len] = 0;
                r = static_cast<Derived*>(this)->run_action(word & 511);
                buf[leng] = hold_char;
                if (r != scan_reject) break;
            }
            if (r == scan_reject) {
                if (!traced) {  // an action the generator did not see reject
                    trace(s0, k);
                    traced = true;
                }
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
    flush_echo();
    sync_input();
    int c = EOF;
    bool have = buf + leng < lim_;
    if (!have) {
        buf[leng] = hold_char;
        have = fill();
        hold_char = buf[leng];
        buf[leng] = 0;
    }
    if (have) {
        // The token moves up over the character taken.
        c = static_cast<unsigned char>(hold_char);
        std::memmove(buf + 1, buf, static_cast<std::size_t>(leng));
        ++buf;
        if (seen_ < buf + leng) seen_ = buf + leng;
        hold_char = buf[leng];
        buf[leng] = 0;
    }
    prev_char = c == EOF ? EOF : static_cast<signed char>(c);
    if (c == '\n') ++this->line_;
    return c;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::unput(char c) {
    flush_echo();
    sync_input();
    if (seen_ - buf >= buf_size && !grow()) overflow(Baslen::txt_pushback_overflow);
    // The token moves down into the reserve before the input: the character goes after it.
    buf[leng] = hold_char;
    std::memmove(buf - 1, buf, static_cast<std::size_t>(leng));
    --buf;
    buf[leng] = 0;
    hold_char = c;
    if (c == '\n') --this->line_;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::unput_string(const char* s) {
    if (s == nullptr) return;
    const std::size_t n = std::strlen(s);
    if (n == 0) return;
    flush_echo();
    sync_input();
    // A text that overflows goes a character at a time, up to where unput stops it.
    if (seen_ - buf + static_cast<std::ptrdiff_t>(n) - 1 >= buf_size) {
        for (std::size_t k = n; k > 0; --k) unput(s[k - 1]);
        return;
    }
    // As unput of the characters from the last to the first: the token moves down, the
    // text follows it.
    buf[leng] = hold_char;
    std::memmove(buf - n, buf, static_cast<std::size_t>(leng));
    buf -= n;
    std::memcpy(buf + leng, s, n);
    hold_char = buf[leng];
    buf[leng] = 0;
    this->line_ -= static_cast<int>(std::count(s, s + n, '\n'));
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::less(int n) {
    assert(n >= 0 && n <= leng && "less keeps part of the match");
    if (echo_to_ > buf + n) flush_echo();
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
    buf = lim_ = seen_ = store_ + buf_size;
    echo_from_ = echo_to_ = nullptr;
    leng = 0;
    hold_char = 0;
    buf[0] = 0;
    serial_ = this->input_serial();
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
std::size_t gScanSkel<Derived, Base, Tables>::read_chars(char* to, std::size_t) {
    const int c = read_char();
    if (c == EOF) return 0;
    *to = static_cast<char>(c);
    return 1;
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::lexical_error(int c) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(c));
    gString text("'");
    if (c == '\n')
        text += "\\n";
    else if (c == '\0')
        text += "\\0";
    else
        text += static_cast<char>(c);
    text += "' (";
    text += code;
    text += ")";
    this->count_lexical_error();
    this->error(Msg::error, Baslen::msg_lex_error, text);
}

template <class Derived, class Base, class Tables>
void gScanSkel<Derived, Base, Tables>::echo_text() {
    FILE* out = this->outstream();
    if (!out) return;
    bool whole = true;
    if (nul_breaks_.after[end_state_])
        whole = std::memchr(buf, 0, static_cast<std::size_t>(leng)) == nullptr;
    // A token that follows the waiting ones in the input joins them; the standard streams
    // and a token with a NUL byte (written up to it) go out at once.
    if (whole && out != stdout && out != stderr) {
        if (buf != echo_to_) {
            flush_echo();
            echo_from_ = buf;
        }
        echo_to_ = buf + leng;
        return;
    }
    flush_echo();
    Base::ECHO(static_cast<const char*>(buf));
}

// A text in memory as a scanner's input, handed out in blocks with every CR right before an
// LF dropped, as read_char drops it from a stream.
class gTextInput {
public:
    void set(const std::string& text) {
        text_ = text;
        at_ = 0;
    }
    std::size_t read(char* to, std::size_t room) {
        const char* p = text_.data() + at_;
        const char* const stop = text_.data() + text_.size();
        char* w = to;
        char* const full = to + room;
        // Runs without a CR are copied whole.
        while (w != full && p != stop) {
            const std::size_t n = std::min(static_cast<std::size_t>(stop - p),
                                           static_cast<std::size_t>(full - w));
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
            const std::size_t run = cr ? static_cast<std::size_t>(cr - p) : n;
            std::memcpy(w, p, run);
            w += run;
            p += run;
            if (!cr)
                break;
            ++p;
            if (p != stop && *p == '\n')
                continue;
            *w++ = '\r';
        }
        at_ = static_cast<std::size_t>(p - text_.data());
        return static_cast<std::size_t>(w - to);
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

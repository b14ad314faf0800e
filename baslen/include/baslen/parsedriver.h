// The LALR(1) driver that every generated parser shares. A generated parser is
//
//   class x_parse : public gParseDriver<x_parse, x_parse_base, x_scan, x_value>
//
// where x_parse_base (hand-written, on gParseBase or gQLParseBase) holds the grammar's
// working state, x_scan is the grammar's scanner and x_value its pointer-sized semantic
// value. The generated class supplies, for the driver only:
//   static const gParseTables& tables();
//   static x_value& token_word();             the word the scanner leaves token values in
//   static constexpr bool owns_values;        whether any symbol has a destructor
//   static const rule_action rule_actions[];  by rule: the member function with the rule's
//                                             code (void (x_parse::*)()), or null
//   void destroy_value(int state, x_value&);  releases the value of a stack entry
//   void destroy_token(int token, x_value&);  releases the value of a discarded token
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "baslen/gexception.h"
#include "baslen/gstring.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/parse.h"

// The tables of one grammar. States below shift_limit decide by the look-ahead; a state s
// from shift_limit on reduces whatever it is, by rule s - reduce_state_base. A decision is a
// shift target (>= 0) or ~rule; rule 0 accepts, rule 1 is a syntax error.
// Decisions and gotos are row-displaced: the entry of row r for column c is the pair
// (c, value) at base[r] + c when r lists c, else the row's default applies. Every base plus
// every column is inside the entries.
struct gParseTables {
    const std::int32_t* action_base;     // by state; -1: decided without a look-ahead
    const std::int16_t* action_default;  // by state
    const std::int16_t* action_entries;  // columns are tokens 0 to max_token
    const std::int32_t* goto_base;       // by rule
    const std::int16_t* goto_default;    // by rule
    const std::int16_t* goto_entries;    // columns are the states the rule's left side leaves
    const std::int16_t* rule_length;
    std::int16_t max_token;
    std::int16_t shift_limit;
    std::int16_t reduce_state_base;
    std::int16_t start_state;
};

template <class Derived, class Base, class Scanner, class Value>
class gParseDriver : public Base {
    static_assert(std::is_base_of_v<gParseBase, Base>, "a parser base derives from gParseBase");
    static_assert(std::is_base_of_v<gScanBase, Scanner>, "a parser's scanner is a gScanBase");
    static_assert(std::is_trivially_copyable_v<Value> && sizeof(Value) <= sizeof(void*),
                  "semantic values are pointer-sized words");

public:
    // Allocates both stacks with size + 1 entries; throws gExcFatalErr "Not enough space
    // for parser stacks" when it cannot.
    explicit gParseDriver(int size);
    // Works on the caller's stacks of size + 1 entries each, which it never frees.
    gParseDriver(int size, std::int16_t* states, Value* values);
    gParseDriver(const gParseDriver&) = delete;
    gParseDriver& operator=(const gParseDriver&) = delete;
    ~gParseDriver() override;

    // 0 when the input was accepted, 1 when the parse was abandoned.
    int parse() override;
    // Closes the scanner's current input and opens file's path for reading.
    void set_infile(const gSrcFile& file) override;
    void reset() override;
    gScanBase* scanner() override { return scanner_ptr; }
    const gSrcFile& infile() const override { return scanner_ptr->infile(); }
    int line() const override { return scanner_ptr->line(); }
    bool recovering() const override { return error_flag != 0; }

    // Reads from another scanner of the grammar's kind; null returns to the own one.
    void use_scanner(Scanner* other) { scanner_ptr = other ? other : &scanner_member; }
    Scanner& own_scanner() { return scanner_member; }

protected:
    // Ends error recovery at once, so the next error is reported again.
    void errok() { error_flag = 0; }
    // Makes parse return 1 as soon as the current action has returned.
    void abort_parse() { abort_requested = true; }
    // The syntax error message naming the look-ahead token.
    void report_syntax_error();

    bool owns_stacks;
    int stack_size;
    bool restart;
    std::int16_t rule;
    std::int16_t state;
    std::int16_t* state_stack;   // entry 0 is never used
    Value* value_stack;
    std::int16_t* state_top;
    Value* value_top;
    Value token_value;           // value of the look-ahead token
    Value result_value;          // value of the left-hand side being built
    Value* rhs_top;              // value_top before the right-hand side was popped
    int error_flag;              // 3 right after an error; each shift lowers it
    int error_count;             // syntax errors since the last restart
    bool abort_requested;        // set by an action through abort_parse
    Scanner* scanner_ptr;
    Scanner scanner_member;

private:
    static constexpr int scanner_buffer = 1024;
    static constexpr int error_token = 256;

    gParseDriver(int size, std::int16_t* states, Value* values, bool own);

    // The look-ahead token, read only when none is held. False: the scanner asked to stop.
    bool fetch();
    // Releases the value of the last token read unless a shift took it over.
    void drop_token_value() noexcept;
    int shift_target(int s, int token) const;
    // What the stacks and the look-ahead still own when a parse ends, by any way.
    void release_values() noexcept;

    struct ReleaseOnExit {
        gParseDriver& d;
        ~ReleaseOnExit() { d.release_values(); }
    };

    // The token whose value token_value holds, 0 when it holds none. The value stays the
    // driver's also when an action or a report drops the look-ahead with clearin.
    int value_owner_ = 0;
};

template <class Derived, class Base, class Scanner, class Value>
gParseDriver<Derived, Base, Scanner, Value>::gParseDriver(int size, std::int16_t* states,
                                                          Value* values, bool own)
    : owns_stacks(own),
      stack_size(size),
      restart(true),
      rule(0),
      state(0),
      state_stack(states),
      value_stack(values),
      state_top(states),
      value_top(values),
      token_value{},
      result_value{},
      rhs_top(nullptr),
      error_flag(0),
      error_count(0),
      abort_requested(false),
      scanner_ptr(&scanner_member),
      scanner_member(scanner_buffer) {}

// The stacks are allocated once the object is whole, so the destructor frees whatever was
// allocated when the second allocation fails.
template <class Derived, class Base, class Scanner, class Value>
gParseDriver<Derived, Base, Scanner, Value>::gParseDriver(int size)
    : gParseDriver(size, nullptr, nullptr, true) {
    if (size >= 0) {
        state_stack = new (std::nothrow) std::int16_t[std::size_t(size) + 1];
        value_stack = new (std::nothrow) Value[std::size_t(size) + 1];
    }
    if (!state_stack || !value_stack)
        throw gExcFatalErr("Not enough space for parser stacks", gString());
    state_top = state_stack;
    value_top = value_stack;
}

template <class Derived, class Base, class Scanner, class Value>
gParseDriver<Derived, Base, Scanner, Value>::gParseDriver(int size, std::int16_t* states,
                                                          Value* values)
    : gParseDriver(size, states, values, false) {
    if (size < 20 || states == nullptr || values == nullptr)
        throw gExcInternalErr("Bad state/stack given", "",
                              __FILE__ "(" QL_ASSERT_STR(__LINE__) ")");
}

template <class Derived, class Base, class Scanner, class Value>
gParseDriver<Derived, Base, Scanner, Value>::~gParseDriver() {
    if (owns_stacks) {
        delete[] state_stack;
        delete[] value_stack;
    }
}

template <class Derived, class Base, class Scanner, class Value>
void gParseDriver<Derived, Base, Scanner, Value>::set_infile(const gSrcFile& file) {
    scanner_ptr->set_infile(file);
}

template <class Derived, class Base, class Scanner, class Value>
void gParseDriver<Derived, Base, Scanner, Value>::reset() {
    Base::reset();
    restart = true;
}

template <class Derived, class Base, class Scanner, class Value>
inline bool gParseDriver<Derived, Base, Scanner, Value>::fetch() {
    drop_token_value();
    int t = scanner_ptr->lex();
    if (t < 0) {
        if (t == -2)
            return false;
        t = 0;
    }
    this->lookahead_ = t;
    // The word is cleared so that a token without a value never repeats an older one.
    Value& word = Derived::token_word();
    token_value = word;
    word = Value{};
    value_owner_ = t;
    return true;
}

template <class Derived, class Base, class Scanner, class Value>
inline void gParseDriver<Derived, Base, Scanner, Value>::drop_token_value() noexcept {
    if constexpr (Derived::owns_values) {
        if (value_owner_ > 0)
            static_cast<Derived&>(*this).destroy_token(value_owner_, token_value);
    }
    token_value = Value{};
    value_owner_ = 0;
}

template <class Derived, class Base, class Scanner, class Value>
inline int gParseDriver<Derived, Base, Scanner, Value>::shift_target(int s, int token) const {
    const gParseTables& t = Derived::tables();
    std::int32_t base = t.action_base[s];
    if (base < 0 || unsigned(token) > unsigned(t.max_token))
        return -1;
    const std::int16_t* e = t.action_entries + 2 * std::size_t(base + token);
    return e[0] == token && e[1] >= 0 ? e[1] : -1;
}

template <class Derived, class Base, class Scanner, class Value>
void gParseDriver<Derived, Base, Scanner, Value>::report_syntax_error() {
    const int token = this->lookahead_;
    // The token's number first, as the message has always read; then what the user wrote.
    gString text("#");
    text += std::to_string(token);
    text += ' ';
    text += this->syntax_error_token(token, token != 0 ? scanner_ptr->text() : nullptr);
    this->error(Msg::error, Baslen::msg_syntax_error, text);
}

template <class Derived, class Base, class Scanner, class Value>
void gParseDriver<Derived, Base, Scanner, Value>::release_values() noexcept {
    if constexpr (Derived::owns_values) {
        Derived& self = static_cast<Derived&>(*this);
        for (Value* v = value_stack + 1; v <= value_top; ++v) {
            self.destroy_value(state_stack[v - value_stack], *v);
            *v = Value{};
        }
    }
    drop_token_value();
}

// The steps are numbered as the driver is described: start, push, reduce-only states, shift,
// choice of a reduction, reduction, syntax error; the look-ahead is read only where a
// decision needs it.
template <class Derived, class Base, class Scanner, class Value>
int gParseDriver<Derived, Base, Scanner, Value>::parse() {
    const gParseTables& t = Derived::tables();
    Derived& self = static_cast<Derived&>(*this);
    int& T = this->lookahead_;

    // 1. Start.
    if (restart) {
        state_top = state_stack;
        value_top = value_stack;
        error_count = 0;
        error_flag = 0;
        state = t.start_state;
        T = -1;
        drop_token_value();
        result_value = Value{};
        restart = false;
    }
    ReleaseOnExit release{*this};
    const std::int16_t* const stack_end = state_stack + stack_size;

    // The stack tops, the state and the left side's value are kept in locals, which the
    // compiler can hold in registers across the steps; the members get them before anything
    // that may read them, throw or return.
    std::int16_t* top = state_top;
    Value* values = value_top;
    int current = state;
    Value lhs = result_value;
    int r = 0;
    auto save = [&] {
        state_top = top;
        value_top = values;
        state = std::int16_t(current);
        result_value = lhs;
    };
    auto load = [&] {
        top = state_top;
        values = value_top;
        current = state;
        lhs = result_value;
    };
    auto goto_target = [&t](int rule_number, int from) -> int {
        const std::int16_t* e =
            t.goto_entries + 2 * std::size_t(t.goto_base[rule_number] + from);
        return e[0] == from ? e[1] : t.goto_default[rule_number];
    };

push:
    // 2. Push.
    if (top >= stack_end) {
        save();
        if constexpr (Derived::owns_values) {
            self.destroy_value(state, result_value);
            result_value = Value{};
        }
        throw gExcFatalErr(Baslen::txt_stack_overflow, gString());
    }
    *++top = std::int16_t(current);
    *++values = lhs;

decide:
    // 3. Reduce-only states.
    if (current >= t.shift_limit) {
        r = current - t.reduce_state_base;
        goto reduce;
    }
    // 4. and 5. Shift, or choose a reduction; a state without listed tokens reads none.
    {
        int action = t.action_default[current];
        std::int32_t base = t.action_base[current];
        if (base >= 0) {
            if (T < 0) {
                save();
                if (!fetch())
                    return 1;
            }
            if (unsigned(T) <= unsigned(t.max_token)) {
                const std::int16_t* e = t.action_entries + 2 * std::size_t(base + T);
                if (e[0] == T)
                    action = e[1];
            }
        }
        if (action >= 0) {
            current = action;
            lhs = token_value;
            token_value = Value{};
            value_owner_ = 0;
            T = -1;
            if (error_flag > 0)
                --error_flag;
            goto push;
        }
        r = ~action;
    }

reduce:
    // 6. Reduce.
    {
        Value* rhs = values;
        int n = t.rule_length[r];
        top -= n;
        values -= n;
        // An empty rule starts from a zero value, never from a stale one.
        lhs = n > 0 ? values[1] : Value{};
        if (r <= 1) {
            rule = std::int16_t(r);
            rhs_top = rhs;
            save();
            if (r == 1)
                goto syntax_error;
            if constexpr (Derived::owns_values) {
                for (int k = 1; k <= n; ++k) {
                    self.destroy_value(state_top[k], value_top[k]);
                    value_top[k] = Value{};
                }
                result_value = Value{};
            }
            return 0;
        }
        if (auto code = Derived::rule_actions[r]) {
            rule = std::int16_t(r);
            rhs_top = rhs;
            abort_requested = false;
            save();
            (self.*code)();
            load();
            if (abort_requested) {
                // The left side's value was never pushed; the stacks go on exit.
                abort_requested = false;
                current = goto_target(r, *top);
                save();
                if constexpr (Derived::owns_values)
                    self.destroy_value(state, result_value);
                result_value = Value{};
                return 1;
            }
        }
        current = goto_target(r, *top);
        goto push;
    }

syntax_error:
    // 7. Syntax error, on the members. A state that detects it without a look-ahead reads
    // one, so that the report names a token and discarding tokens moves the input on.
    if (T < 0 && !fetch())
        return 1;
    switch (error_flag) {
    case 0: {
        ++error_count;
        int before = T;
        report_syntax_error();
        if (T != before) {
            ++error_flag;
            load();
            goto decide;
        }
        [[fallthrough]];
    }
    case 1:
    case 2:
        error_flag = 3;
        while (state_top > state_stack) {
            int s = *state_top;
            if (s < t.shift_limit) {
                int target = shift_target(s, error_token);
                if (target >= 0) {
                    state = std::int16_t(target);
                    // The error token carries no value.
                    result_value = Value{};
                    load();
                    goto push;
                }
            }
            if constexpr (Derived::owns_values) {
                self.destroy_value(s, *value_top);
                *value_top = Value{};
            }
            --state_top;
            --value_top;
        }
        return 1;
    case 3:
        if (T == 0)
            return 1;
        drop_token_value();
        this->clearin();
        load();
        goto decide;
    default:
        return 1;
    }
}

/*
 * Turns matched pieces of text into tokens and puts their values in ri_token_value, where strings
 * and entries are newly allocated. A result of 0 means that there is no token. Parentheses depend
 * on earlier calls: meta_call() announces a parameter list, open_paren() swallows its opening and
 * close_paren() ends it.
 */
#include "rubrel/riscan.h"

#include <mutex>
#include <set>
#include <string>

#include "ri_tokens.h"
#include "rubrel/rtfsdentry.h"
#include "rubrel/rubrelmsg.h"
#include "rubrel/symtables.h"

namespace {

// Guards the set below, which all scanners share.
std::mutex reported_mutex;
std::set<std::string>& reported() {
    static std::set<std::string> texts;
    return texts;
}

// Once per text and run.
void report_unsupported(const char* text) {
    {
        // The lock covers the set only and is released before the message is logged.
        std::lock_guard<std::mutex> lock(reported_mutex);
        if (!reported().insert(text).second)
            return;
    }
    Msg::log(Msg::warning, RTF::msg_unsupported_keyword, gString(text));
}

}  // namespace

namespace RTF {
// After this, keywords already reported are reported again.
void reset_unsupported_keywords() {
    std::lock_guard<std::mutex> lock(reported_mutex);
    reported().clear();
}
}  // namespace RTF

void ri_scan_base::reset() {
    gScanBase::reset();
    param_depth_ = 0;
    after_meta_call_ = false;
}

int ri_scan_base::control_symbol(const char* text) {
    int n = RTF::symbols().lookup_control_word(text);
    if (n == 0) {
        report_unsupported(text);
        return 0;
    }
    ri_token_value.num = n;
    return ri_tokens::CONTROL_SYMBOL;
}

int ri_scan_base::hex_char(const char* text) {
    // Skips the two characters of the \' mark: "\'e4" keeps "e4".
    ri_token_value.entry = new gRtfCSEntry(RTF::cw_hex, gString(text + 2));
    return ri_tokens::HEX_CHAR;
}

int ri_scan_base::control_word(const char* text) {
    int n = RTF::symbols().lookup_control_word(text);
    if (n == 0) {
        report_unsupported(text);
        return 0;
    }
    ri_token_value.num = n;
    return ri_tokens::CONTROL_WORD;
}

int ri_scan_base::control_word_param(const char* text) {
    int n = RTF::symbols().lookup_control_word(text);
    // Unlike control_word(), an unknown word still gives a token with the number 0. The parser can
    // then take its parameter along and drop both, and the parameter does not end up as text.
    if (n == 0)
        report_unsupported(text);
    ri_token_value.num = n;
    return ri_tokens::CONTROL_WORD_PARAM;
}

int ri_scan_base::number(const char* text) {
    ri_token_value.str = new gString(text);
    return ri_tokens::NUMBER;
}

int ri_scan_base::text_token(const char* text) {
    ri_token_value.str = new gString(text);
    return ri_tokens::TEXT;
}

int ri_scan_base::meta(const char* text) {
    int n = RTF::symbols().lookup_meta_symbol(text);
    if (n == RTF::no_meta_symbol) {
        error(Msg::error, RTF::msg_unknown_meta, gString(text));
        return 0;
    }
    ri_token_value.num = n;
    return ri_tokens::META;
}

int ri_scan_base::meta_call(const char* text) {
    int n = RTF::symbols().lookup_meta_symbol(text);
    if (n == RTF::no_meta_symbol) {
        error(Msg::error, RTF::msg_unknown_meta, gString(text));
        return 0;
    }
    // Set for the parenthesis that comes next, while the depth stays raised until the matching
    // close.
    after_meta_call_ = true;
    ++param_depth_;
    ri_token_value.num = n;
    return ri_tokens::META_CALL;
}

int ri_scan_base::open_paren() {
    // Only the parenthesis straight after a meta call is swallowed; others are text.
    if (after_meta_call_) {
        after_meta_call_ = false;
        return 0;
    }
    return text_token("(");
}

int ri_scan_base::close_paren() {
    // Inside a parameter list any ")" closes the innermost call, even after a "(" that was taken
    // as text. Outside of one, as in "a (b)", it is text.
    if (param_depth_ >= 1) {
        --param_depth_;
        ri_token_value.num = 0;
        return ri_tokens::PARAM_CLOSE;
    }
    return text_token(")");
}

int ri_scan_base::unrecognized(const char* text) {
    error(Msg::error, RTF::msg_unrecognized_input, gString(text));
    // The input is reported but kept as text, so nothing is lost.
    return text_token(text);
}

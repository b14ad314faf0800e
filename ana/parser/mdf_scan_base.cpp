/*
 * Turns the text matched by the script scanner's rules into token numbers and values, and tracks
 * where nested constructs return to. The word helpers end in word_token, which leaves the text in
 * value_ until take_value moves it out, so the parser must take it before the next word replaces
 * it. Return codes pushed by one rule are popped by another through pop_code, and reset must empty
 * that stack before another run.
 */
#include "mdf_scan_base.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ana/anamsg.h"
#include "ana/keywords.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/messages.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"

void mdf_scan_base::reset() {
    gScanBase::reset();
    states_.clear();
    warn_linebreak_ = true;
}

int mdf_scan_base::pop_code(int rule_line, bool need_text) {
    int code = -1;
    if (!states_.empty()) {
        code = states_.back();
        states_.pop_back();
    }
    // A refused code is already off the stack; an empty stack takes the same path with code -1.
    if (code == ret_text || (code == ret_initial && !need_text))
        return code;
    Msg::log() << Baslen::txt_internal_error_head << "ana/parser/mdf_l(" << rule_line << ")"
               << " Unexpected return state: " << code << std::endl;
    return -1;
}

int mdf_scan_base::word_token(const gString& text) {
    value_ = cRef<gPString>(new gPString(text));
    return MDF_WORD;
}

int mdf_scan_base::param_token(const gString& text) {
    word_token(text);
    return MDF_PWORD;
}

int mdf_scan_base::variable(const char* text) {
    if (!gDocVars.contains(text))
        error(Msg::warning, Ana::msg_not_variable, text);
    return word_token(text);
}

bool mdf_scan_base::is_subentry(const gString& name) {
    cRef<cObj> subs = setting_member(Qapp::options / "ana", "srcpat_subentry");
    return static_cast<bool>(setting_member(subs, name));
}

int mdf_scan_base::keyword(const gString& word) {
    cRef<gKwd> kwd;
    return gQlkCommands.find(word, kwd) && kwd ? kwd->token : 0;
}

int mdf_scan_base::escaped_word(const gString& word, const gMessage* warning) {
    if (warning)
        error(Msg::warning, *warning, word);
    return word_token("\\" + word);
}

int mdf_scan_base::atx_word(const char* text) {
    gString s(text);
    s.wsp_trim();
    return word_token(atx_code_escape(s));
}

int mdf_scan_base::line_break_word(const gMessage& warning) {
    if (warn_linebreak_) {
        error(Msg::warning, warning, gString());
        warn_linebreak_ = false;
    }
    return word_token(" ");
}

void mdf_scan_base::line_marker(const char* text, int length) {
    // This test comes first because strstr and strchr stop at a NUL byte and could answer null,
    // which the pointer arithmetic below cannot take.
    if (std::memchr(text, '\0', static_cast<std::size_t>(length))) {
        std::string shown = shown_nul(text, static_cast<std::size_t>(length));
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
            shown.pop_back();
        error(Msg::error, Baslen::msg_syntax_error, gString(shown));
        return;
    }
    const char* p = std::strstr(text, "#line") + 5;
    long number = std::strtol(p, nullptr, 10);
    const char* open = std::strchr(p, '"');
    const char* close = std::strchr(open + 1, '"');
    infile_ = gSrcFile(gPathstring(std::string(open + 1, close)), gPathstring(), 0);
    // The marker's own line break is counted after this action.
    if (number < 1)
        number = 1;
    if (number > INT_MAX)
        number = INT_MAX;
    line_ = static_cast<int>(number - 1);
}

/*
 * Turns text matched in a help map into name, URL and number tokens, leaving the value in
 * hm_token_value. The string of a name or URL belongs to the scanner and lasts until the next such
 * token, the end of input or the scanner's destruction, so whoever needs it longer must copy it.
 */
#include "outbase/hmscan.h"

#include <cstdint>

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "hm_tokens.h"

hm_scan_base::~hm_scan_base() {
    drop_value();
}

void hm_scan_base::reset() {
    gScanBase::reset();
    conditions_.clear();
}

int hm_scan_base::wrap() {
    drop_value();
    return 1;
}

void hm_scan_base::drop_value() {
    // Only the string tokens carry an owned value; the word is cleared for the others.
    if (hm_token_value.str && last_owned_) {
        delete hm_token_value.str;
    }
    hm_token_value.str = nullptr;
    last_owned_ = false;
}

int hm_scan_base::pop_condition() {
    if (conditions_.empty())
        return 0;
    int c = conditions_.back();
    conditions_.pop_back();
    return c;
}

// Trailing white space is cut off, but a newline stops the trimming and stays in the name.
int hm_scan_base::name_token(const char* text, int length) {
    while (length > 0 && text[length - 1] != '\n' && gString::is_wsp(text[length - 1]))
        --length;
    drop_value();
    hm_token_value.str = new gString(text, static_cast<unsigned>(length));
    last_owned_ = true;
    return hm_tokens::HM_NAME;
}

int hm_scan_base::url_token(const char* text) {
    drop_value();
    hm_token_value.str = new gString(text);
    last_owned_ = true;
    return hm_tokens::HM_URL;
}

int hm_scan_base::number_token(const char* text) {
    drop_value();
    hm_token_value.num = number_value(text);
    return hm_tokens::HM_NUMBER;
}

// The prefix sets the base: "0x1F" gives 31, "017" gives 15 and "-10" gives -10. Reading stops at
// the first character that is no digit of the base, so "089" gives 0.
int hm_scan_base::number_value(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Beyond 32 bits the value wraps as an unsigned 32-bit number would.
    std::uint32_t v = 0;
    for (;; ++p) {
        unsigned d;
        if (*p >= '0' && *p <= '9')
            d = static_cast<unsigned>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            d = static_cast<unsigned>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            d = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        if (d >= base)
            break;
        v = v * base + d;
    }
    if (negative)
        v = 0u - v;
    return static_cast<int>(v);
}


#include "outbase/ssscan.h"

#include "baslen/gexception.h"
#include "baslen/messages.h"
#include "ss_tokens.h"

ss_scan_base::~ss_scan_base() {
    wrap();
}

int ss_scan_base::wrap() {
    // The parser clears the word when it takes a value, so a string left there is unclaimed.
    if (owns_word_)
        delete ss_token_value.str;
    ss_token_value.str = nullptr;
    owns_word_ = false;
    return 1;
}

int ss_scan_base::deliver(int t, const gString& value) {
    // A value that no parser took (the scanner runs on its own) is dropped here.
    wrap();
    ss_token_value.str = new gString(value);
    owns_word_ = true;
    return t;
}

int ss_scan_base::deliver_flag(int t, bool value) {
    wrap();
    ss_token_value.flag = value ? 1 : 0;
    return t;
}

gString ss_scan_base::context_value(const char* text, int length) {
    gString value;
    for (int i = 1; i < length - 1; ++i)
        if (text[i] != ' ')
            value += text[i];
    return value;
}

gString ss_scan_base::string_value(const char* text, int length) {
    gString value;
    for (int i = 1; i < length - 1; ++i) {
        if (text[i] == '\\' && i + 1 < length - 1 && text[i + 1] == '"')
            ++i;
        value += text[i];
    }
    return value;
}

int ss_scan_base::single(char c) {
    return static_cast<unsigned char>(c);
}

void ss_scan_base::fit(int length, int size) {
    if (length >= size)
        throw gExcFatalErr(Baslen::txt_token_overflow, gString());
}

#include "outbase/ssscan.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

int ss_scan_base::deliver(int t, gString&& value) {
    // A value that no parser took (the scanner runs on its own) is dropped here.
    wrap();
    ss_token_value.str = new gString(std::move(value));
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
    if (length < 2)
        return value;
    value.reserve(static_cast<std::size_t>(length - 2));
    const char* p = text + 1;
    const char* const end = text + length - 1;
    // Runs between white space are appended whole.
    while (p < end) {
        const char* stop = std::find_if(p, end, gString::is_wsp);
        value.append(p, static_cast<std::size_t>(stop - p));
        p = stop + 1;
    }
    return value;
}

gString ss_scan_base::string_value(const char* text, int length) {
    gString value;
    if (length < 2)
        return value;
    value.reserve(static_cast<std::size_t>(length - 2));
    const char* p = text + 1;
    const char* const end = text + length - 1;
    // An escaped quote loses its backslash; the runs between are appended whole.
    while (p < end) {
        const char* bs =
            static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
        if (!bs) {
            value.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        value.append(p, static_cast<std::size_t>(bs - p));
        if (bs + 1 < end && bs[1] == '"') {
            value += '"';
            p = bs + 2;
        } else {
            value += '\\';
            p = bs + 1;
        }
    }
    return value;
}

int ss_scan_base::single(char c) {
    return static_cast<unsigned char>(c);
}


#include "pas_scan_base.h"

#include <memory>
#include <string>

#include "ana/anaglobals.h"
#include "ana/paskw.h"

pas_scan_base::pas_scan_base() : cmt_first_line(0) {}

pas_scan_base::~pas_scan_base() = default;

void pas_scan_base::reset() {
    gScanBase::reset();
    cmt_first_line = 0;
    keywords_only_ = false;
    in_body = false;
    semicolon_line = 0;
    comments.forget();
    close_collection();
}

void pas_scan_base::set_word(const char* text) {
    delete pas_token_value.str;
    pas_token_value.str = nullptr;
    // Filled in place: no string is made first and moved in.
    std::unique_ptr<gPString> value(new gPString);
    value->assign(text);
    pas_token_value.str = value.release();
}

int pas_scan_base::value_token(const char* text, int token) {
    set_value(text);
    return token;
}

int pas_scan_base::text_token(const char* text, int token) {
    if (token == ';')
        semicolon_line = line();
    text_value(text);
    return token;
}

int pas_scan_base::word(const char* text, int len) {
    if (gPasKeywords.may_hold(text, static_cast<std::size_t>(len))) {
        // A word is ASCII letters, digits and underscores, the keys of the table lower
        // case. The key is built in a member, whose room outlives the call.
        lower_.assign(text, static_cast<std::size_t>(len));
        for (char& c : lower_)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        int keyword = 0;
        if (gPasKeywords.find(lower_, keyword) && keyword) {
            text_value(text);
            return keyword;
        }
    }
    set_value(text);
    return pas_tok::IDENT;
}

void pas_scan_base::comment_end() {
    comments.record(infile(), cmt_first_line, line(), in_body);
    if (in_body)
        comments.passed_over(infile().opath(), cmt_first_line);
}

#include "pas_scan_base.h"

#include <cctype>
#include <string>

#include "ana/anaglobals.h"
#include "ana/paskw.h"

pas_scan_base::pas_scan_base() : cmt_first_line(0) {}

pas_scan_base::~pas_scan_base() = default;

void pas_scan_base::reset() {
    gScanBase::reset();
    cmt_first_line = 0;
    close_collection();
}

void pas_scan_base::set_word(const char* text) {
    delete pas_token_value.str;
    pas_token_value.str = new gPString(text);
}

int pas_scan_base::word(const char* text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int keyword = 0;
    if (gPasKeywords.find(gString(lower), keyword) && keyword) {
        text_value(text);
        return keyword;
    }
    set_value(text);
    return pas_tok::IDENT;
}

void pas_scan_base::comment_end() { record_comment(infile(), cmt_first_line, line()); }

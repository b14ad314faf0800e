#include "pas_scan_base.h"

#include <cctype>
#include <string>

#include "ana/anaglobals.h"
#include "ana/paskw.h"

gPString* pas_token_value = nullptr;

pas_scan_base::pas_scan_base() : cmt_first_line(0) {}

pas_scan_base::~pas_scan_base() = default;

void pas_scan_base::reset() {
    gScanBase::reset();
    cmt_first_line = 0;
}

void pas_scan_base::set_value(const char* text) {
    delete pas_token_value;
    pas_token_value = new gPString(text);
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

void pas_scan_base::comment_end() {
    const int first = cmt_first_line;
    const int last = line();
    const gLoc from(infile(), first);
    const gLoc past(infile(), last + 1);
    cRef<gDocUnit> unit;
    if (g_text_units.find_between(from, past, unit, false) ||
        g_unnamed_text_units.find_between(from, past, unit, false))
        return;
    g_comments.add(from, cRef<gCmt>(new gCmt(infile(), first, last)));
}

/*
 * Turns matched text into tokens, each with a newly allocated string in hp_token_value that passes
 * to the receiver. Keys and texts are trimmed at both ends only.
 */
#include "rubrel/hpjscan.h"

#include "baslen/msg.h"
#include "hp_tokens.h"
#include "rubrel/rubrelmsg.h"

namespace {

gString trimmed(const char* text) {
    gString s(text);
    s.wsp_rmleft();
    s.wsp_rmright();
    return s;
}

}  // namespace

int hp_scan_base::section_token(const char* text) {
    gString name;
    // Blanks inside the name go too: "my files" becomes "MYFILES".
    for (const char* p = text; *p; ++p)
        if (!gString::is_wsp(*p))
            name += *p;
    name.toupper();
    hp_token_value.str = new gString(name);
    return hp_tokens::SECTION;
}

int hp_scan_base::key_token(const char* text) {
    hp_token_value.str = new gString(trimmed(text));
    return hp_tokens::KEY;
}

int hp_scan_base::text_token(const char* text) {
    hp_token_value.str = new gString(trimmed(text));
    return hp_tokens::TEXT;
}

void hp_scan_base::unrecognized(const char* text) {
    error(Msg::error, RTF::msg_hpj_unrecognized, gString(text));
}

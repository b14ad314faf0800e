/*
 * Validates a keyword and its separators when OK is pressed, reporting errors in message boxes and
 * naming the field to correct. Syntax is tested before uniqueness, on normalized copies of both
 * texts.
 */
#include "dialogs/keywords.h"

#include "core/cerr.h"
#include "core/cutil.h"
#include "cwin/modal.h"
#include "project/kwdcheck.h"

bool gKwdDialog::ok() {
    std::string k = keyword;
    std::string s = separators;
    cat::wsp_normalize(k);
    cat::wsp_normalize(s);
    cErr err;
    if (!check_kwd_syntax(k, s, err)) {
        keyword = k;
        separators = s;
        focus = err.code() == 1 ? kKwdKeywordField : kKwdSeparatorsField;
        cwin::message_box(err.text.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        return false;
    }
    std::vector<std::string> duplicates;
    if (check_unique)
        duplicates = check_unique(k, index);
    // Stored before duplicates are reported, so the field shows the normalized keyword.
    keyword = k;
    if (!duplicates.empty()) {
        for (const std::string& text : duplicates)
            cwin::message_box(text.c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        focus = kKwdKeywordField;
        return false;
    }
    return true;
}

// The dialog "Define Keyword" without its window: its fields and what OK decides. The
// Definition page of the source pattern sheet runs it to add or change one keyword.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Control ids of the two fields; the focus goes to one of them.
constexpr int kKwdKeywordField = 1144;
constexpr int kKwdSeparatorsField = 1145;

class gKwdDialog {
public:
    // Answers one message text for every other entry that holds the keyword; index is the
    // edited entry's position in its list, -1 for a new keyword.
    using UniqueCheck = std::function<std::vector<std::string>(const std::string& keyword,
                                                               int index)>;

    std::string caption = "Define Keyword";
    int initial_focus = kKwdKeywordField;
    int index = -1;
    std::string keyword;     // field 1144
    std::string separators;  // field 1145
    UniqueCheck check_unique;

    // Where a refused OK leaves the focus.
    int focus = kKwdKeywordField;

    // OK: normalises the blanks of the keyword, checks its syntax and that it is unique,
    // showing one message box per problem. True when the dialog may close: keyword then
    // holds the normalised keyword, separators the text as typed.
    bool ok();
};

// Runs the keyword dialog modally; true when it ended with OK.
using KwdDialogRunner = std::function<bool(gKwdDialog&)>;

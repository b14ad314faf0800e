// Page "Javadoc/Doc++" of the sheet "Source Patterns" without its window: the flags of the
// comment patterns "spt_2star" and "spt_3slash", and the subentry sets of Javadoc and Doc++.
#pragma once

#include <string>

#include "baslen/gstrlist.h"
#include "dialogs/cfgpage.h"

class cObj;
class gSpPage1;
class gSpPage3;

// The first entry of the keyword list whose keyword matches gets the separators; without
// one, [keyword, separators] is appended.
void set_keyword_entry(cObj& kwd_list, const std::string& keyword, const std::string& separators);
// Removes the first entry whose keyword matches; nothing without one.
void remove_keyword_entry(cObj& kwd_list, const std::string& keyword);
// The subentry order of the default unit template once a "+" added a set: 31 entries.
const gStrList& extended_subentry_order();

class gSpPageSpecial : public gPageModel {
public:
    enum class Set { javadoc, docpp };

    gSpPageSpecial(gSpPage1& definition, gSpPage3& subentries);

    bool flag_2star() const { return flag_2star_ != 0; }
    bool flag_3slash() const { return flag_3slash_ != 0; }
    // The check boxes 1054 and 1064.
    void set_2star(bool on);
    void set_3slash(bool on);

    // "+" and "-" of a set.
    void add_set(Set set);
    void remove_set(Set set);

    // save false loads the flags from the project; save true applies them, writing the
    // patterns they add or remove into the project on the same OK.
    bool apply(bool save);

private:
    void set_pattern(const char* name, bool on);

    gSpPage1& definition_;
    gSpPage3& subentries_;
    int flag_3slash_ = 0;
    int flag_2star_ = 0;
};

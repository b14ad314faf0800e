// Page "Definition" of the sheet "Source Patterns" without its window: working copies of the
// project's source patterns (ana/srcpat_unit) and subentries (ana/srcpat_subentry), the two
// selections with their keyword lists, and the operations of the page's buttons. The other
// pages of the sheet edit the same copies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/cmap.h"
#include "dialogs/cfgpage.h"
#include "dialogs/keywords.h"

class gSpPage2;
class gSpPage3;

// Runs the one-line text dialog: caption, label and text; check runs on OK, may normalise
// the text and answers false to keep the dialog open. True when it ended with OK.
using TextDialogRunner =
    std::function<bool(const std::string& caption, const std::string& label, std::string& text,
                       const std::function<bool(std::string&)>& check)>;

class gSpPage1 : public gPageModel {
public:
    struct KwdRow {
        std::string keyword;
        std::string separators;
    };

    gSpPage1();
    ~gSpPage1() override;
    gSpPage1(const gSpPage1&) = delete;
    gSpPage1& operator=(const gSpPage1&) = delete;

    // The sheet hands over its other pages; either may be null.
    void connect_pages(gSpPage2* properties, gSpPage3* subentries);
    TextDialogRunner run_text_dialog;
    KwdDialogRunner run_kwd_dialog;
    // The lists or labels changed: the window refills them.
    std::function<void()> on_changed;

    cMapObj& patterns() { return *patterns_; }
    cMapObj& subentries() { return *subentries_; }
    std::vector<std::string> pattern_names() const;
    std::vector<std::string> subentry_names() const;

    // "" when nothing is selected.
    const std::string& selected_pattern() const { return pattern_; }
    const std::string& selected_subentry() const { return subentry_; }
    // The selected pattern record; null when none or not a map.
    cMapObj* pattern_record() const;
    // Stores page Properties into the old selection first.
    void select_pattern(const std::string& name);
    void select_subentry(const std::string& name);

    std::vector<KwdRow> keywords(bool pattern) const;
    int selected_keyword(bool pattern) const { return pattern ? pattern_kwd_ : subentry_kwd_; }
    void select_keyword(bool pattern, int row);
    // The focus of the keyword dialog when Edit changes a keyword (1144 or 1145).
    void set_focus_field(bool pattern, int id) { (pattern ? pattern_focus_ : subentry_focus_) = id; }

    const std::string& pattern_label() const { return pattern_label_; }
    const std::string& subentry_label() const { return subentry_label_; }
    bool pattern_kwd_new_enabled() const { return pattern_kwd_new_; }
    // Edit and Delete beside a keyword list.
    bool kwd_edit_enabled(bool pattern) const;

    void new_pattern();
    void delete_pattern();
    void new_subentry();
    void delete_subentry();
    void new_keyword(bool pattern);
    void edit_keyword(bool pattern);
    void delete_keyword(bool pattern);

    // The message of every entry, other than entry index of the selected record, whose
    // keyword is k; pattern tells which kind of record is being edited.
    std::vector<std::string> check_kwd_unique(const std::string& k, int index, bool pattern) const;
    bool check_new_pattern_name(std::string& name) const;
    bool check_new_subentry_name(std::string& name) const;

    void show_pattern_keywords();
    void show_subentry_keywords();

    // Writes the pattern copy into the project when it differs; true when it did.
    bool store_patterns();
    bool apply();

private:
    void update_pattern_buttons();
    void changed();
    cMapObj* subentry_record() const;
    cObj* kwd_list(bool pattern) const;

    cRef<cMapObj> patterns_;
    cRef<cMapObj> subentries_;
    gSpPage2* properties_ = nullptr;
    gSpPage3* subentry_page_ = nullptr;
    std::string pattern_;
    std::string subentry_;
    int pattern_kwd_ = -1;
    int subentry_kwd_ = -1;
    int pattern_focus_ = kKwdKeywordField;
    int subentry_focus_ = kKwdKeywordField;
    std::string pattern_label_ = "Keywords of '@property'";
    std::string subentry_label_ = "Keywords of '@description'";
    bool pattern_kwd_new_ = false;
};

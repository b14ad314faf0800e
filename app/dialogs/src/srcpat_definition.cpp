#include "dialogs/srcpat_definition.h"

#include <algorithm>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/srcpat_properties.h"
#include "dialogs/srcpat_subentries.h"
#include "project/shell.h"
#include "project/srcpat.h"

namespace {

std::string with_name(const char* format, const std::string& name) {
    std::string text = format;
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, name);
}

// The working copy of ana/<key>: a deep copy of the project's map, or an empty map.
cRef<cMapObj> working_copy(const char* key) {
    cRef<cObj> ana = Qapp::options / "ana";
    cMapObj* stored = ana ? cfg::as_map(*ana / key) : nullptr;
    return stored ? cfg::deep_copy(*stored) : cRef<cMapObj>(new cMapObj());
}

// Writes copy into ana/<key> when they differ, so that the project shares nothing with it.
bool store_map(const char* key, const cMapObj& copy) {
    cMapObj& ana = Qapp::options.submap("ana");
    cMapObj* stored = cfg::as_map(ana / key);
    if (stored && stored->equal(copy))
        return false;
    if (!stored)
        stored = &ana.submap(key);
    stored->clear();
    stored->assign(*cfg::deep_copy(copy));
    set_project_modified();
    return true;
}

cVectorObj* as_vector(const cRef<cObj>& r) {
    return r && r->is_vector() ? dynamic_cast<cVectorObj*>(r.get()) : nullptr;
}

int vector_size(const cObj* v) {
    return v ? static_cast<const cMapObj*>(v)->size() : 0;
}

// The selection a list keeps after its choices changed: the same row when there is one, else
// the first, -1 for an empty list.
int kept_row(int row, int size) {
    if (size <= 0)
        return -1;
    return row >= 0 && row < size ? row : 0;
}

// The name to select after name was removed from a list: the one that took its place, else
// the new last one.
std::string neighbour(const std::vector<std::string>& before, const std::string& name,
                      const std::vector<std::string>& after) {
    if (after.empty())
        return "";
    const auto at = std::find(before.begin(), before.end(), name) - before.begin();
    return after[std::min<std::size_t>(static_cast<std::size_t>(at), after.size() - 1)];
}

// Changes the text at position i of a keyword entry only when it differs.
bool set_entry_text(cObj& entry, int i, const std::string& text) {
    cRef<cObj> stored = entry / i;
    if (std::string* s = cat::value_of<std::string>(stored)) {
        if (*s == text)
            return false;
        *s = text;
        stored->changed();
        return true;
    }
    entry[i] = cat::make_valobj(text);
    return true;
}

}  // namespace

gSpPage1::gSpPage1()
    : patterns_(working_copy("srcpat_unit")), subentries_(working_copy("srcpat_subentry")) {
    const std::vector<std::string> p = pattern_names();
    pattern_ = p.empty() ? "" : p.front();
    const std::vector<std::string> s = subentry_names();
    subentry_ = s.empty() ? "" : s.front();
    show_pattern_keywords();
    show_subentry_keywords();
}

gSpPage1::~gSpPage1() = default;

void gSpPage1::connect_pages(gSpPage2* properties, gSpPage3* subentries) {
    properties_ = properties;
    subentry_page_ = subentries;
    show_pattern_keywords();
}

std::vector<std::string> gSpPage1::pattern_names() const { return cfg::keys(patterns_.get()); }
std::vector<std::string> gSpPage1::subentry_names() const {
    return cfg::keys(subentries_.get());
}

cMapObj* gSpPage1::pattern_record() const {
    return pattern_.empty() ? nullptr : cfg::as_map(*patterns_ / pattern_);
}

cMapObj* gSpPage1::subentry_record() const {
    return subentry_.empty() ? nullptr : cfg::as_map(*subentries_ / subentry_);
}

cObj* gSpPage1::kwd_list(bool pattern) const {
    cMapObj* rec = pattern ? pattern_record() : subentry_record();
    return rec ? as_vector(*rec / "kwd") : nullptr;
}

void gSpPage1::select_pattern(const std::string& name) {
    if (properties_)
        properties_->store_pattern();
    pattern_ = name;
    show_pattern_keywords();
}

void gSpPage1::select_subentry(const std::string& name) {
    subentry_ = name;
    show_subentry_keywords();
}

std::vector<gSpPage1::KwdRow> gSpPage1::keywords(bool pattern) const {
    std::vector<KwdRow> rows;
    if (cObj* list = kwd_list(pattern))
        for (cIterObj it = list->begin(); it.valid(); ++it)
            rows.push_back({cat::as_string(it.value() / 0), cat::as_string(it.value() / 1)});
    return rows;
}

void gSpPage1::select_keyword(bool pattern, int row) {
    int& selected = pattern ? pattern_kwd_ : subentry_kwd_;
    const int size = vector_size(kwd_list(pattern));
    selected = row >= 0 && row < size ? row : -1;
    if (pattern)
        update_pattern_buttons();
    changed();
}

bool gSpPage1::kwd_edit_enabled(bool pattern) const {
    if (pattern)
        return pattern_kwd_new_ && pattern_kwd_ >= 0;
    return subentry_kwd_ >= 0;
}

void gSpPage1::show_pattern_keywords() {
    if (properties_)
        properties_->load_pattern();
    if (cMapObj* rec = pattern_record()) {
        if (!as_vector(*rec / "kwd"))
            (*rec)["kwd"] = cRef<cObj>(new cVectorObj());
        pattern_kwd_ = kept_row(pattern_kwd_, vector_size(kwd_list(true)));
    } else {
        pattern_kwd_ = -1;
    }
    update_pattern_buttons();
    changed();
}

void gSpPage1::show_subentry_keywords() {
    subentry_label_ = with_name("Keywords of %s", subentry_);
    if (cMapObj* rec = subentry_record()) {
        if (!as_vector(*rec / "kwd"))
            (*rec)["kwd"] = cRef<cObj>(new cVectorObj());
        subentry_kwd_ = kept_row(subentry_kwd_, vector_size(kwd_list(false)));
    } else {
        subentry_kwd_ = -1;
    }
    changed();
}

void gSpPage1::update_pattern_buttons() {
    if (pattern_.empty()) {
        pattern_kwd_new_ = false;
    } else if (pattern_ == "spt_3slash") {
        pattern_label_ = "/// - no keywords";
        pattern_kwd_new_ = false;
    } else if (pattern_ == "spt_2star") {
        pattern_label_ = "/** - no keywords";
        pattern_kwd_new_ = false;
    } else {
        pattern_label_ = with_name("Keywords of %s", pattern_);
        pattern_kwd_new_ = true;
    }
}

void gSpPage1::changed() {
    if (on_changed)
        on_changed();
}

namespace {

// A new name of a container: an identifier that the container does not hold yet; each
// refusal is shown in its own box.
bool check_new_name(std::string& name, const cMapObj& container, const char* exists) {
    cat::wsp_normalize(name);
    if (name.empty())
        return false;
    if (!cat::is_ident(name)) {
        cwin::message_box(with_name("'%s' is not a valid identifier.", name).c_str(),
                          cwin::MB_OK | cwin::MB_ICONSTOP);
        return false;
    }
    if (!cat::is_void(container / name)) {
        cwin::message_box(with_name(exists, name).c_str(), cwin::MB_OK | cwin::MB_ICONSTOP);
        return false;
    }
    return true;
}

}  // namespace

bool gSpPage1::check_new_pattern_name(std::string& name) const {
    return check_new_name(name, *patterns_, "Source pattern %s already exists.");
}

// Names of new subentries are identifiers; the stored standard names with their "@" stay
// as they are.
bool gSpPage1::check_new_subentry_name(std::string& name) const {
    return check_new_name(name, *subentries_, "Subentry %s already esists.");
}

void gSpPage1::new_pattern() {
    if (!run_text_dialog)
        return;
    std::string name;
    if (!run_text_dialog("New Source Pattern", "Name", name,
                         [this](std::string& n) { return check_new_pattern_name(n); }))
        return;
    cRef<cMapObj> record(new cMapObj());
    init_srcpat_fields(*record, 0);
    (*patterns_)[name] = cRef<cObj>(record);
    // The Properties page's edits belong to the pattern selected so far.
    select_pattern(name);
    set_modified();
}

void gSpPage1::delete_pattern() {
    if (pattern_.empty())
        return;
    const std::string question = with_name("Delete source pattern %s?", pattern_);
    if (cwin::message_box(question.c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | kMbDefButton2) != cwin::IDYES)
        return;
    const std::vector<std::string> before = pattern_names();
    patterns_->datamap().delitem(cat::make_valobj(pattern_));
    pattern_ = neighbour(before, pattern_, pattern_names());
    show_pattern_keywords();
    set_modified();
}

void gSpPage1::new_subentry() {
    if (!run_text_dialog)
        return;
    std::string name;
    if (!run_text_dialog("New Subentry", "Name", name,
                         [this](std::string& n) { return check_new_subentry_name(n); }))
        return;
    cRef<cMapObj> record(new cMapObj());
    init_kwd_list(*record);
    (*subentries_)[name] = cRef<cObj>(record);
    subentry_ = name;
    show_subentry_keywords();
    if (subentry_page_)
        subentry_page_->refresh_subentries();
    set_modified();
}

void gSpPage1::delete_subentry() {
    if (subentry_.empty())
        return;
    if (is_std_subentry(subentry_)) {
        cwin::message_box(with_name("Cannot delete predefined subentry: %s.", subentry_).c_str(),
                          cwin::MB_OK | cwin::MB_ICONSTOP);
        return;
    }
    const std::string question = with_name("Delete subentry %s?", subentry_);
    if (cwin::message_box(question.c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | kMbDefButton2) != cwin::IDYES)
        return;
    const std::string removed = subentry_;
    const std::vector<std::string> before = subentry_names();
    subentries_->datamap().delitem(cat::make_valobj(removed));
    subentry_ = neighbour(before, removed, subentry_names());
    show_subentry_keywords();
    if (subentry_page_ && !subentry_page_->remove_from_all_unittypes(removed))
        subentry_page_->refresh_subentries();
    set_modified();
}

std::vector<std::string> gSpPage1::check_kwd_unique(const std::string& k, int index,
                                                    bool pattern) const {
    const cMapObj& own = pattern ? *patterns_ : *subentries_;
    const cMapObj& other = pattern ? *subentries_ : *patterns_;
    const std::string& current = pattern ? pattern_ : subentry_;
    std::vector<std::string> out;
    auto scan = [&](const cMapObj& map, bool skip_edited) {
        for (cIterObj r = map.begin(); r.valid(); ++r) {
            const std::string name = cat::as_string(r.key());
            cRef<cObj> kwd = r.value() / "kwd";
            if (!as_vector(kwd))
                continue;
            int p = 0;
            for (cIterObj e = kwd->begin(); e.valid(); ++e, ++p) {
                if (cat::as_string(e.value() / 0) != k)
                    continue;
                if (skip_edited && p == index && name == current)
                    continue;
                out.push_back(with_name("Keyword already exists for %s.", name));
            }
        }
    };
    scan(own, true);
    scan(other, false);
    return out;
}

void gSpPage1::new_keyword(bool pattern) {
    cMapObj* rec = pattern ? pattern_record() : subentry_record();
    if (!rec || !run_kwd_dialog || (pattern && !pattern_kwd_new_))
        return;
    gKwdDialog dialog;
    dialog.caption = with_name("New Keyword for %s", pattern ? pattern_ : subentry_);
    dialog.initial_focus = kKwdKeywordField;
    dialog.index = -1;
    dialog.check_unique = [this, pattern](const std::string& k, int i) {
        return check_kwd_unique(k, i, pattern);
    };
    if (!run_kwd_dialog(dialog))
        return;
    cObj* list = kwd_list(pattern);
    if (!list)
        return;
    add_kwd_entry(*list, dialog.keyword, dialog.separators);
    (pattern ? pattern_kwd_ : subentry_kwd_) = vector_size(list) - 1;
    if (pattern)
        update_pattern_buttons();
    changed();
    set_modified();
}

void gSpPage1::edit_keyword(bool pattern) {
    cObj* list = kwd_list(pattern);
    const int row = selected_keyword(pattern);
    if (!list || row < 0 || (pattern && !pattern_kwd_new_))
        return;
    cRef<cObj> entry = *list / row;
    if (cat::is_void(entry) || !run_kwd_dialog)
        return;
    gKwdDialog dialog;
    dialog.caption = with_name("Change Keyword for %s", pattern ? pattern_ : subentry_);
    dialog.keyword = cat::as_string(*entry / 0);
    dialog.separators = cat::as_string(*entry / 1);
    dialog.index = row;
    dialog.initial_focus = pattern ? pattern_focus_ : subentry_focus_;
    dialog.check_unique = [this, pattern](const std::string& k, int i) {
        return check_kwd_unique(k, i, pattern);
    };
    if (!run_kwd_dialog(dialog))
        return;
    const bool k = set_entry_text(*entry, 0, dialog.keyword);
    const bool s = set_entry_text(*entry, 1, dialog.separators);
    if (k || s) {
        changed();
        set_modified();
    }
}

void gSpPage1::delete_keyword(bool pattern) {
    cVectorObj* list = dynamic_cast<cVectorObj*>(kwd_list(pattern));
    int& row = pattern ? pattern_kwd_ : subentry_kwd_;
    if (!list || row < 0 || (pattern && !pattern_kwd_new_))
        return;
    list->erase(row, 1);
    row = kept_row(std::min(row, list->size() - 1), list->size());
    if (pattern)
        update_pattern_buttons();
    changed();
    set_modified();
}

bool gSpPage1::store_patterns() { return store_map("srcpat_unit", *patterns_); }

bool gSpPage1::apply() {
    if (properties_) {
        if (!properties_->check_fields())
            return false;
        properties_->store_pattern();
    }
    store_map("srcpat_unit", *patterns_);
    store_map("srcpat_subentry", *subentries_);
    return true;
}

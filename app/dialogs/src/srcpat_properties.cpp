#include "dialogs/srcpat_properties.h"

#include <cstdio>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cerr.h"
#include "core/citer.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/attrs.h"
#include "dialogs/srcpat_definition.h"
#include "project/kwdcheck.h"

namespace {

bool defined(const cRef<cObj>& r) { return !cat::is_void(r); }

// True when the project's attribute definitions hold the attribute and that value.
bool assignment_allowed(const cRef<cObj>& attribute, const cRef<cObj>& value) {
    cRef<cObj> defs = Qapp::options / "attr";
    if (!defined(defs))
        return false;
    cRef<cObj> def = defs->getattr(attribute);
    if (!defined(def))
        return false;
    cRef<cObj> values = *def / "val";
    return defined(values) && defined(*values / cat::as_string(value));
}

}  // namespace

int purge_pattern_assignments(cMapObj& patterns) {
    int removed = 0;
    for (cIterObj p = patterns.begin(); p.valid(); ++p) {
        cMapObj* attrs = cfg::as_map(p.value() / "attr");
        if (!attrs)
            continue;
        std::vector<cRef<cObj>> stale;
        for (cIterObj a = attrs->begin(); a.valid(); ++a)
            if (!assignment_allowed(a.key(), a.valref()))
                stale.push_back(a.key());
        for (const cRef<cObj>& key : stale)
            attrs->datamap().delitem(key);
        removed += static_cast<int>(stale.size());
    }
    return removed;
}

gSpPage2::gSpPage2(gSpPage1& definition)
    : definition_(definition), attr_slot_(this, &gSpPage2::attributes_changed) {
    attr_defs_changed.connect(attr_slot_);
}

gSpPage2::Enabled gSpPage2::enabled() const {
    Enabled e;
    if (!definition_.pattern_record())
        return e;
    e.exists = e.idspec = e.assigned = true;
    e.max_lines = sl_exists_;
    e.separator = sl_exists_ && idspec_ != 0;
    return e;
}

void gSpPage2::exchanged() {
    if (sl_exists_ && max_lines_ < 1)
        max_lines_ = 1;
}

void gSpPage2::click_idspec(int kind) {
    if (kind == idspec_)
        return;
    idspec_ = kind;
    set_modified();
}

void gSpPage2::set_sl_exists(bool on) {
    sl_exists_ = on;
    lines_bad_ = false;  // the field shows the number again
    exchanged();
    set_modified();
}

void gSpPage2::set_max_lines(int lines) {
    max_lines_ = lines;
    lines_bad_ = false;
    exchanged();
    set_modified();
}

void gSpPage2::set_max_lines_text(const std::string& text) {
    int lines = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d %c", &lines, &rest) == 1) {
        set_max_lines(lines);
        return;
    }
    lines_bad_ = true;
    set_modified();
}

bool gSpPage2::check_fields() {
    if (lines_bad_ && sl_exists_) {
        goto_page();
        focus_ = kSpMaxLinesField;
        cwin::message_box("Bad syntax of value", cwin::MB_OK | cwin::MB_ICONSTOP);
        return false;
    }
    return check_separator();
}

void gSpPage2::set_separator(const std::string& text) {
    separator_ = text;
    check_separator();
    set_modified();
}

bool gSpPage2::choose_pattern(const std::string& name) {
    if (!check_fields())
        return false;
    definition_.select_pattern(name);
    return true;
}

void gSpPage2::load_pattern() {
    cMapObj* rec = definition_.pattern_record();
    if (!rec)
        return;
    idspec_ = cfg::get_int(*rec / "idspec", idspec_);
    max_lines_ = cfg::get_int(*rec / "slspec", max_lines_);
    separator_ = cfg::get_text(*rec / "slsep", separator_);
    sl_exists_ = max_lines_ != 0;
    lines_bad_ = false;
}

void gSpPage2::store_pattern() {
    cMapObj* rec = definition_.pattern_record();
    if (!rec)
        return;
    if (!sl_exists_)
        max_lines_ = 0;
    cfg::put_int(*rec, "idspec", idspec_);
    cfg::put_int(*rec, "slspec", max_lines_);
    cfg::put_text(*rec, "slsep", separator_);
}

bool gSpPage2::check_separator() {
    cat::wsp_normalize(separator_);
    cErr err;
    const char* refusal = nullptr;
    if (!check_slsep_chars(separator_, err))
        refusal = err.text.c_str();
    else if (idspec_ == 2 && sl_exists_ && separator_.empty())
        refusal = "Please specify a separator.";
    if (!refusal)
        return true;
    goto_page();
    focus_ = kSpSeparatorField;
    cwin::message_box(refusal, cwin::MB_OK | cwin::MB_ICONSTOP);
    return false;
}

std::vector<gSpPage2::Assignment> gSpPage2::assignments() const {
    std::vector<Assignment> rows;
    cMapObj* rec = definition_.pattern_record();
    cMapObj* attrs = rec ? cfg::as_map(*rec / "attr") : nullptr;
    if (attrs)
        for (cIterObj a = attrs->begin(); a.valid(); ++a)
            rows.push_back({cat::as_string(a.key()), cat::as_string(a.valref())});
    return rows;
}

std::vector<std::string> gSpPage2::defined_attributes() const {
    return cfg::keys(cfg::as_map(Qapp::options / "attr"));
}

std::vector<std::string> gSpPage2::attribute_values(const std::string& attribute) const {
    cRef<cObj> defs = Qapp::options / "attr";
    cRef<cObj> def = defined(defs) ? *defs / attribute : cRef<cObj>();
    return cfg::keys(defined(def) ? cfg::as_map(*def / "val") : nullptr);
}

void gSpPage2::assign(const std::string& attribute, const std::string& value) {
    cMapObj* rec = definition_.pattern_record();
    if (!rec || attribute.empty())
        return;
    cMapObj& attrs = rec->submap("attr");
    attrs[attribute] = cat::make_valobj(value);
    set_modified();
}

void gSpPage2::remove_assignment(int row) {
    cMapObj* rec = definition_.pattern_record();
    cMapObj* attrs = rec ? cfg::as_map(*rec / "attr") : nullptr;
    if (!attrs || row < 0 || row >= attrs->size())
        return;
    cIterObj it = attrs->begin();
    it.setpos(row);
    const cRef<cObj> key = it.key();
    attrs->datamap().delitem(key);
    set_modified();
}

void gSpPage2::attributes_changed() {
    if (purge_pattern_assignments(definition_.patterns()) > 0)
        cwin::message_box("Some attributes used in the source pattern dialog\ngot deleted.",
                          cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
    if (on_attributes_changed)
        on_attributes_changed();
}

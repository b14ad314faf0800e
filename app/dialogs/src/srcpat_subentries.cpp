/*
 * Keeps, for one unit type at a time, the table of permitted subentries with their three flags.
 * The constructor takes a deep copy of the project's unitconfig, edits go into that copy, and
 * apply() writes it back if it differs. shown_ refers to the current unit type's map inside the
 * copy, so a change made through it is a change of the copy. Row numbers follow the iteration
 * order of shown_; select_row() brings them into range and reports the change. The subentry names
 * on offer come from the Definition page's model.
 */
#include "dialogs/srcpat_subentries.h"

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "dialogs/srcpat_definition.h"
#include "project/shell.h"
#include "project/srcpat.h"

namespace {

const char* const msg_sline_verbatim =
    "The verbatim format cannot be chosen for subentry @sline.\nThe subject line always gets "
    "a special formatting.";
const char* const msg_only_auto =
    "Only the following subentries can be filled automatically:\n\n@declaration "
    "(Deklaration)\n@heritage (direkte Basisklassen)\n@description (Default-Untereintrag).";
const char* const msg_heritage_class =
    "Subentry @heritage can only be filled\nautomatically for unit type 'class'.";
const char* const msg_description_default =
    "Subentry @description is always used as\nthe default subentry (for text not\nintroduced "
    "by a subentry keyword).";
const char* const msg_text_unit =
    "Unit type 'text' cannot be configured\n(i.e. has no subentries). It is used\nfor the "
    "incorporation of continuous\ntext in the documentation.";

void exclaim(const char* text) {
    cwin::message_box(text, cwin::MB_OK | cwin::MB_ICONEXCLAMATION);
}

}  // namespace

gSpPage3::gSpPage3(gSpPage1& definition) : definition_(definition) {
    cMapObj* stored = cfg::as_map(Qapp::options / "unitconfig");
    config_ = stored ? cfg::deep_copy(*stored) : cRef<cMapObj>(new cMapObj());
    cRef<cObj> attrs = Qapp::options / "attr";
    cRef<cObj> unittype = cat::is_void(attrs) ? cRef<cObj>() : *attrs / "UNITTYPE";
    if (!cat::is_void(unittype))
        for (const std::string& t : cfg::keys(cfg::as_map(*unittype / "val")))
            if (t != "undefined")
                unit_types_.push_back(t);
    unit_type_ = unit_types_.empty() ? "" : unit_types_.front();
    const std::vector<std::string> defined = defined_subentries();
    subentry_ = defined.empty() ? "" : defined.front();
    show_unittype();
}

void gSpPage3::select_unit_type(const std::string& name) {
    unit_type_ = name;
    show_unittype();
}

std::string gSpPage3::group_caption() const { return "Subentries of " + unit_type_; }

void gSpPage3::show_unittype() {
    cMapObj* stored = unit_type_.empty() ? nullptr : cfg::as_map(*config_ / unit_type_);
    // A unit type without a stored map gets an empty one that is not part of config_; add() puts a
    // real one in its place.
    shown_ = stored ? cRef<cMapObj>(*stored) : cRef<cMapObj>(new cMapObj());
    // Passing 0 for a negative row picks the first row; select_row() would turn -1 into the last.
    select_row(row_ < 0 ? 0 : row_);
}

std::vector<gSpPage3::Row> gSpPage3::rows() const {
    std::vector<Row> out;
    for (cIterObj it = shown_->begin(); it.valid(); ++it) {
        Row row;
        row.name = cat::as_string(it.key());
        // The decimal digits are three flags: hundreds for required, tens for automatic, ones for
        // verbatim. So 101 shows Required and Yes and leaves the Automatic column blank.
        if (const int* flags = cat::value_of<int>(it.valref())) {
            if (*flags / 100 != 0)
                row.fill_out = "Required";
            if (*flags % 100 / 10 != 0)
                row.automatic = row.name == "@description" ? "Default" : "Quillory";
            if (*flags % 10 != 0)
                row.verbatim = "Yes";
        } else {
            row.fill_out = row.automatic = row.verbatim = "bad data";
        }
        out.push_back(row);
    }
    return out;
}

void gSpPage3::select_row(int row) {
    const int size = shown_->size();
    // With three rows, 1 stays 1, while 3 or -1 becomes 2; an empty table gives -1.
    row_ = size == 0 ? -1 : (row >= 0 && row < size ? row : size - 1);
    changed();
}

std::vector<std::string> gSpPage3::defined_subentries() const {
    return definition_.subentry_names();
}

void gSpPage3::toggle(int weight) {
    if (row_ < 0)
        return;
    cIterObj it = shown_->begin();
    if (!it.setpos(row_) || !it.valid())
        return;
    const std::string name = cat::as_string(it.key());
    const int* flags = cat::value_of<int>(it.valref());
    if (!flags)
        return;
    // A digit other than 0 counts as set. With weight 10, 110 has digit 1 and becomes 100, while
    // 100 has digit 0 and becomes 110.
    const int digit = *flags / weight % 10;
    const bool on = digit == 0;
    // The refusals come before the value is written, so a refused toggle leaves neither a change
    // nor a modified mark.
    if (weight == 1 && on && name == "@sline")
        return exclaim(msg_sline_verbatim);
    if (weight == 10 && on && !is_auto_subentry(name))
        return exclaim(msg_only_auto);
    if (weight == 10 && on && name == "@heritage" && unit_type_ != "class")
        return exclaim(msg_heritage_class);
    if (weight == 10 && !on && name == "@description")
        return exclaim(msg_description_default);
    const int value = *flags - digit * weight + (on ? weight : 0);
    (*shown_)[name] = cat::make_valobj(value);
    changed();
    set_modified();
}

void gSpPage3::add() {
    if (unit_type_.empty() || subentry_.empty())
        return;
    if (unit_type_ == "text")
        return exclaim(msg_text_unit);
    // Without this step the new entry would land in the detached map from show_unittype() and
    // never reach config_.
    if (!cfg::as_map(*config_ / unit_type_)) {
        cMapObj& created = config_->submap(unit_type_);
        shown_ = cRef<cMapObj>(created);
    }
    if (cat::is_void(*shown_ / subentry_)) {
        (*shown_)[subentry_] = cat::make_valobj(0);
        set_modified();
    }
    changed();
}

void gSpPage3::remove() {
    if (unit_type_.empty())
        return;
    if (row_ >= 0) {
        cIterObj it = shown_->begin();
        if (it.setpos(row_) && it.valid()) {
            const cRef<cObj> key = it.key();
            shown_->datamap().delitem(key);
            set_modified();
        }
    }
    // A unit type with no subentries left is dropped from the copy; shown_ goes on holding the
    // empty map until add() needs a new one.
    if (shown_->size() == 0)
        config_->datamap().delitem(cat::make_valobj(unit_type_));
    // The same row number now means the following entry, or the last one if the end of the table
    // was removed.
    select_row(row_);
}

bool gSpPage3::add_to_all_unittypes(const std::string& subentry) {
    bool added = false;
    // Only the inner maps change, so the outer iteration runs over a constant set of unit types. A
    // subentry that is already there keeps its flags.
    for (cIterObj t = config_->begin(); t.valid(); ++t) {
        cMapObj* types = cfg::as_map(t.valref());
        if (types && cat::is_void(*types / subentry)) {
            (*types)[subentry] = cat::make_valobj(0);
            added = true;
        }
    }
    if (added)
        refresh_subentries();
    return added;
}

bool gSpPage3::remove_from_all_unittypes(const std::string& subentry) {
    bool removed = false;
    for (cIterObj t = config_->begin(); t.valid(); ++t) {
        cMapObj* types = cfg::as_map(t.valref());
        if (types && !cat::is_void(*types / subentry)) {
            types->datamap().delitem(cat::make_valobj(subentry));
            removed = true;
        }
    }
    if (removed)
        refresh_subentries();
    return removed;
}

// The list of defined subentries is the Definition page's working copy, so nothing reaches
// the project before OK or Apply and Cancel leaves it as it was.
void gSpPage3::refresh_subentries() {
    const std::vector<std::string> defined = defined_subentries();
    bool still = false;
    for (const std::string& s : defined)
        still = still || s == subentry_;
    if (!still)
        subentry_ = defined.empty() ? "" : defined.front();
    select_row(row_);
}

void gSpPage3::changed() {
    if (on_changed)
        on_changed();
}

bool gSpPage3::apply() {
    cMapObj* stored = cfg::as_map(Qapp::options / "unitconfig");
    // Equal contents return early, so that pressing OK without a change does not mark the project
    // as modified.
    if (stored && stored->equal(*config_))
        return true;
    if (!stored)
        stored = &Qapp::options.submap("unitconfig");
    stored->clear();
    // The second deep copy keeps later edits of config_ out of the project if the sheet stays open
    // after this call.
    stored->assign(*cfg::deep_copy(*config_));
    set_project_modified();
    return true;
}

/*
 * Holds the editing logic for attribute definitions, apart from the dialog layout. cAttrEdit works
 * on work_, filled from the project's "attr" options: check methods report bad input through a
 * cErrSlot, editing methods alter work_ and set apply_enabled, and store() writes the result back.
 * A definition is a map with its comment under "com" and its values under "val"; values are also
 * filed under "valpre" if predefined or "valusr" if added by the user. Adding and changing do not
 * validate, so the matching check has to run first.
 */
#include "dialogs/attrs.h"

#include "baslen/gstrlist.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "project/kwdcheck.h"
#include "project/projfile.h"
#include "project/shell.h"

cSignal attr_defs_changed;

namespace {

cMapObj* map_of(const cRef<cObj>& r) {
    return r && r->is_map() ? static_cast<cMapObj*>(r.get()) : nullptr;
}

bool holds(cMapObj& m, const std::string& key) { return !cat::is_void(m / key); }

cRef<cObj> text_list(const std::string& text) {
    return cRef<cObj>(new cObjD<gStrList>(gStrList(gString(text))));
}

// Callers here pass handled = true, with an empty text, just for empty input; errors that carry a
// message are sent as unhandled.
void send(const cSSBase1<cErr&>& errors, unsigned code, const std::string& text, bool handled) {
    cErr e(code, text);
    e.set_handled(handled);
    errors(e);
}

bool is_predefined_attribute(const std::string& name) {
    return name == "UNITTYPE" || name == "VISIBILITY" || name == "VIRTUALITY";
}

void merge(cMapObj& attrs) {
    try {
        merge_attr_values(attrs);
    } catch (const cException&) {
        // A definition that is not a map stays as it is; the project reader reported it.
    }
}

}  // namespace

// Normalizes name in place, so the caller gets the normalized form back whether or not the check
// passes.
bool check_attr_ident(std::string& name, const cSSBase1<cErr&>& errors) {
    cat::wsp_normalize(name);
    if (name.empty()) {
        send(errors, 1, "", true);
        return false;
    }
    if (!cat::is_ident(name)) {
        send(errors, 1, fill_in("'%s' is not a valid identifier.", name), false);
        return false;
    }
    return true;
}

// Counts the source patterns whose "attr" map assigns this value to the attribute. names is
// appended to without being cleared, so pass it in empty.
int count_srcpat_using_attr_value(const cRef<cObj>& attribute, const std::string& value,
                                  std::string& names) {
    cRef<cObj> ana = Qapp::options / "ana";
    cMapObj* patterns = map_of(ana ? *ana / "srcpat_unit" : cRef<cObj>());
    if (!patterns || !attribute)
        return 0;
    int count = 0;
    for (cIterObj it = patterns->begin(); it.valid(); ++it) {
        cMapObj* attrs = map_of(it.value() / "attr");
        if (!attrs)
            continue;
        cRef<cObj> assigned = attrs->getattr(attribute);
        if (cat::is_void(assigned) || cat::as_string(assigned) != value)
            continue;
        // The separator depends on the count before the increment: matches a, b and c give "a, b,
        // c" and a result of 3.
        if (count++ > 0)
            names += ", ";
        names += cat::as_string(it.key());
    }
    return count;
}

cAttrEdit::cAttrEdit() {
    if (cMapObj* stored = map_of(Qapp::options / "attr"))
        work_.assign(*stored);
    // The copy goes through the same detach and merge steps that store() applies to the options,
    // so the two can be compared there.
    work_.detach(true);
    merge(work_);
}

// Null for an unknown attribute and also for a definition that is not a map; the methods below
// test for it.
cMapObj* cAttrEdit::definition(const std::string& attr) { return map_of(work_ / attr); }

std::vector<std::string> cAttrEdit::attributes() const {
    std::vector<std::string> out;
    for (cIterObj it = work_.begin(); it.valid(); ++it)
        out.push_back(cat::as_string(it.key()));
    return out;
}

std::vector<std::string> cAttrEdit::values(const std::string& attr) {
    std::vector<std::string> out;
    if (cMapObj* def = definition(attr))
        for (cIterObj it = def->submap("val").begin(); it.valid(); ++it)
            out.push_back(cat::as_string(it.key()));
    return out;
}

std::string cAttrEdit::comment(const std::string& attr) {
    std::string text;
    if (cMapObj* def = definition(attr))
        if (const std::string* s = cat::value_of<std::string>(*def / "com"))
            text = *s;
    return text;
}

std::string cAttrEdit::output_text(const std::string& attr, const std::string& value) {
    cMapObj* def = definition(attr);
    if (!def)
        return "";
    cRef<cObj> v = def->submap("val") / value;
    if (const gStrList* list = cat::value_of<gStrList>(v))
        return list->make_string("");
    return cat::is_void(v) ? "" : cat::as_string(v);
}

bool cAttrEdit::is_predefined(const std::string& attr, const std::string& value) {
    cMapObj* def = definition(attr);
    return def && holds(def->submap("valpre"), value);
}

// The result is read from slot, so an error left from an earlier attempt must be cleared first.
// The duplicate lookup runs only for a valid name, which is normalized by then.
bool cAttrEdit::check_new_attribute(std::string& name, std::string& comment, cErrSlot& slot) {
    slot.clear();
    cat::wsp_normalize(comment);
    if (check_attr_ident(name, slot) && holds(work_, name))
        send(slot, 1, fill_in("Attribute %s already defined.", name), false);
    return !slot.has_error();
}

// A new attribute starts with the single value "undefined" and an empty output text. Being entered
// in valpre as well as val, it counts as predefined and can be neither renamed nor deleted.
void cAttrEdit::add_attribute(const std::string& name, const std::string& comment) {
    cRef<cObj> def(new cMapObj());
    cMapObj& m = static_cast<cMapObj&>(*def);
    m["com"] = cat::make_valobj(comment);
    cRef<cObj> undefined = text_list("");
    m.submap("valpre")["undefined"] = undefined;
    m.submap("val")["undefined"] = undefined;
    work_[name] = def;
    apply_enabled = true;
}

// Predefined attributes and those used by a source pattern are refused before the user is asked,
// with No as the default answer. The entry is then cleared in work_ only.
bool cAttrEdit::delete_attribute(const std::string& name) {
    if (is_predefined_attribute(name)) {
        cwin::message_box(fill_in("Cannot delete a predefined attribute: %s.", name).c_str(),
                          cwin::MB_ICONSTOP);
        return false;
    }
    std::string names;
    if (count_srcpat_using_attr(cat::make_valobj(name), names) > 0) {
        cwin::message_box(
            fill_in("Cannot delete attribute %s.\nIt is being used by source pattern %s.", name,
                    names)
                .c_str(),
            cwin::MB_ICONSTOP);
        return false;
    }
    if (cwin::message_box(fill_in("Delete attribute %s?", name).c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) != cwin::IDYES)
        return false;
    work_[name] = cRef<cObj>();
    apply_enabled = true;
    return true;
}

bool cAttrEdit::edit_comment(const std::string& name, std::string text) {
    cMapObj* def = definition(name);
    if (!def)
        return false;
    cat::wsp_normalize(text);
    if (text == comment(name))
        return false;
    (*def)["com"] = cat::make_valobj(text);
    apply_enabled = true;
    return true;
}

// The else-if chain reports one problem at a time: empty, then forbidden characters, then
// duplicate. Normalizing first makes the duplicate test use the form that will be stored.
bool cAttrEdit::value_check(cMapObj& val, std::string& value, cErrSlot& slot) {
    cat::wsp_normalize(value);
    cErr chars;
    if (value.empty())
        send(slot, kAttvalValueField, "", true);
    else if (!check_attr_value_chars(value, chars))
        send(slot, kAttvalValueField,
             fill_in("Attribute values cannot contain the following characters:\n%s",
                     chars.text),
             false);
    else if (holds(val, value))
        send(slot, kAttvalValueField, fill_in("Attribute value '%s' already exists.", value),
             false);
    return !slot.has_error();
}

bool cAttrEdit::check_new_value(const std::string& attr, std::string& value, cErrSlot& slot) {
    slot.clear();
    cMapObj* def = definition(attr);
    if (!def)
        return false;
    return value_check(def->submap("val"), value, slot);
}

// Accepting an unchanged name early is what lets the output text of a predefined value be edited:
// "undefined" kept as it is passes, while renaming it to "open" sends an error.
bool cAttrEdit::check_changed_value(const std::string& attr, std::string& value,
                                    const std::string& old_value, cErrSlot& slot) {
    slot.clear();
    cMapObj* def = definition(attr);
    if (!def)
        return false;
    cat::wsp_normalize(value);
    // An unchanged name passes, but never an empty one (Edit with no value selected).
    if (value == old_value && !value.empty())
        return true;
    value_check(def->submap("val"), value, slot);
    if (is_predefined(attr, old_value))
        send(slot, kAttvalValueField, "Cannot change predefined attribute values.", false);
    return !slot.has_error();
}

void cAttrEdit::add_value(const std::string& attr, const std::string& value, std::string text) {
    cMapObj* def = definition(attr);
    if (!def)
        return;
    cat::wsp_normalize(text);
    cRef<cObj> list = text_list(text);
    def->submap("val")[value] = list;
    def->submap("valusr")[value] = list;
    apply_enabled = true;
}

bool cAttrEdit::change_value(const std::string& attr, const std::string& old_value,
                             const std::string& value, std::string text) {
    cMapObj* def = definition(attr);
    if (!def)
        return false;
    cat::wsp_normalize(text);
    const bool renamed = value != old_value;
    // Must be computed before the maps are written, because the old text is replaced or removed
    // below.
    const bool retexted = text != output_text(attr, old_value);
    // A rename is a removal plus an insertion: from "a" to "b", val and valusr lose "a" here and
    // gain "b" below. valpre is left alone because check_changed_value() refuses to rename
    // predefined values.
    if (renamed && !old_value.empty()) {
        def->submap("val")[old_value] = cRef<cObj>();
        def->submap("valusr")[old_value] = cRef<cObj>();
    }
    cRef<cObj> list = text_list(text);
    def->submap("val")[value] = list;
    // A predefined value with a new text is filed in valpre again, so it stays predefined and is
    // not entered as a user value.
    if (holds(def->submap("valpre"), value))
        def->submap("valpre")[value] = list;
    else
        def->submap("valusr")[value] = list;
    if (renamed || retexted)
        apply_enabled = true;
    return renamed || retexted;
}

bool cAttrEdit::delete_value(const std::string& attr, const std::string& value) {
    cMapObj* def = definition(attr);
    if (!def || !holds(def->submap("val"), value))
        return false;
    std::string names;
    std::string text;
    // The first obstacle found fills text; if it is still empty afterwards, only the user's
    // confirmation is needed.
    if (is_predefined(attr, value)) {
        text = fill_in("Cannot delete a predefined attribute value: '%s'.", value);
    } else if (count_srcpat_using_attr_value(cat::make_valobj(attr), value, names) > 0) {
        text = fill_in("Cannot delete attribute value %s.\nIt is being used by source pattern %s.",
                       value, names);
    } else if (attr == "UNITTYPE" && unittype_has_config(value)) {
        text = fill_in(
            "Cannot delete unit type '%s'.\nThere are subentries configured for this unit "
            "type.\n\nPlease remove these first from the unit type's configuration.",
            value);
    }
    if (!text.empty()) {
        cwin::message_box(text.c_str(), cwin::MB_ICONSTOP);
        return false;
    }
    if (cwin::message_box(fill_in("Delete attribute value '%s'?", value).c_str(),
                          cwin::MB_YESNO | cwin::MB_ICONQUESTION | cwin::MB_DEFBUTTON2) != cwin::IDYES)
        return false;
    def->submap("valusr")[value] = cRef<cObj>();
    def->submap("val")[value] = cRef<cObj>();
    apply_enabled = true;
    return true;
}

// Resets apply_enabled even if nothing differs. An edit that was later undone has set the flag,
// yet the maps may compare equal; then the project is not marked modified and no signal goes out.
bool cAttrEdit::store() {
    apply_enabled = false;
    cMapObj& stored = Qapp::options.submap("attr");
    if (stored.equal(work_))
        return false;
    stored.assign(work_);
    stored.detach(true);
    // Merging comes before the signal, so receivers find the finished definitions.
    merge(stored);
    set_project_modified();
    attr_defs_changed.emit();
    return true;
}

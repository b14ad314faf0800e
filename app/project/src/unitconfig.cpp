/*
 * Fills in the table of subentries for each unittype in Qapp::options and keeps it in step with
 * the definitions under ana/srcpat_subentry. init_unitconfig derives a missing table from the
 * predefined UNITTYPE values, then builds missing keyword tables, and runs check_unitconfig last.
 * That order matters: the check deletes subentries that have no definition, so with no definitions
 * it would delete them all.
 */
#include "project/unitconfig.h"

#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "project/shell.h"
#include "project/srcpat.h"
#include "treeutil.h"

namespace {

// The map under key, made when the key is missing; null when another value is there, which
// is left alone.
cMapObj* map_member(cMapObj& holder, const std::string& key) {
    cRef<cObj> value = holder / key;
    if (cat::is_void(value))
        return &holder.submap(key);
    return as_map(value);
}

}  // namespace

// Sets two entries for any unittype, a third for class, and four in all for function and method.
// Values already under these keys are overwritten.
void default_unit_subentries(cMapObj& unitconfig, const std::string& unittype) {
    cMapObj& type = unitconfig.submap(unittype);
    type["@description"] = cat::make_valobj(110);
    type["@declaration"] = cat::make_valobj(11);
    if (unittype == "class")
        type["@heritage"] = cat::make_valobj(11);
    if (unittype == "function" || unittype == "method") {
        type["@parameter"] = cat::make_valobj(0);
        type["@return"] = cat::make_valobj(0);
    }
}

void init_unitconfig() {
    cMapObj& o = Qapp::options;
    // Only a void entry is filled in. A unitconfig of another type stays, and check_unitconfig
    // then returns true without looking into it.
    if (cat::is_void(o / "unitconfig")) {
        cMapObj& unitconfig = o.submap("unitconfig");
        cMapObj* attr = map_member(o, "attr");
        cMapObj* unittype = attr ? map_member(*attr, "UNITTYPE") : nullptr;
        cMapObj* valpre = unittype ? map_member(*unittype, "valpre") : nullptr;
        if (valpre) {
            for (cIterObj it = valpre->begin(); it.valid(); ++it) {
                std::string name = cat::as_string(it.key());
                if (name != "undefined" && name != "text")
                    default_unit_subentries(unitconfig, name);
            }
        }
    }
    if (cMapObj* ana = map_member(o, "ana")) {
        if (!as_map(*ana / "srcpat_unit"))
            build_default_srcpat_unit(ana->submap("srcpat_unit"));
        if (!as_map(*ana / "srcpat_subentry"))
            build_default_srcpat_subentry(ana->submap("srcpat_subentry"));
    }
    check_unitconfig();
}

// Returns false when something was deleted. Each deletion is announced in its own box, but the
// project is marked as modified once, at the end.
bool check_unitconfig() {
    cMapObj* unitconfig = as_map(Qapp::options / "unitconfig");
    if (!unitconfig)
        return true;
    cRef<cObj> ana = Qapp::options / "ana";
    cMapObj* defined = as_map(ana ? *ana / "srcpat_subentry" : cRef<cObj>());
    bool removed = false;
    for (cIterObj t = unitconfig->begin(); t.valid(); ++t) {
        cMapObj* subentries = as_map(t.valref());
        if (!subentries)
            continue;
        // The keys are collected first and deleted after the loop, because deleting would change
        // the map while the iterator s walks over it.
        std::vector<cRef<cObj>> missing;
        for (cIterObj s = subentries->begin(); s.valid(); ++s)
            if (!defined || cat::is_void(defined->datamap().getitem(s.key())))
                missing.push_back(s.key());
        for (const cRef<cObj>& s : missing) {
            shell::message_box("Configuration of unittype " + cat::as_string(t.key()) +
                                   " has a subentry " + cat::as_string(s) +
                                   " \nthat does not exist! \nIt is deleted now.",
                               shell::Buttons::ok, shell::Icon::stop);
            subentries->datamap().delitem(s);
            removed = true;
        }
    }
    if (removed)
        set_project_modified();
    return !removed;
}

#include "ana/anamsg.h"
#include "ana/classhier.h"
#include "ana/docunit.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"

namespace {

bool alloc_option(const char* key) {
    bool on = true;
    setting_value(setting_member(setting_member(Qapp::options / "ana", "alloc"), key), on);
    return on;
}

}  // namespace

void gDocUnit::assoc_set_match(const cRef<gCodeElem>& elem, int priority) {
    code_element = elem;
    match_priority = priority > 0 ? priority : 1;
}

bool unittype_documents(const gString& stated, const gCodeElem& e) {
    const gString kind = unittype_name(e.kind());
    // A typedef that names a struct without a name declares the class: a unit that calls
    // it a type documents it as well.
    const bool typedef_class = kind == "class" && (e.spec_flags() & 256) != 0;
    // A field of a variable of a struct without a name ("v.x") is a variable, or a function
    // for a pointer to one: a unit that calls it a member or a method documents it as well.
    const bool variable_field = !e.name_parts().empty() && e.name_parts().back() &&
                                e.name_parts().back()->find('.') != std::string::npos &&
                                e.loc().file().type() == gSrcFile::cpp;
    return stated == kind || (stated == "function" && kind == "method") || (stated == "var" && kind == "member") ||
           (stated == "type" && typedef_class) ||
           (variable_field && ((stated == "member" && kind == "var") || (stated == "method" && kind == "function")));
}

void gDocUnit::check_association() {
    if (!code_element)
        return;
    const gCodeElem& e = *code_element;
    // An element's name parts never change: the unit shares them, as a generated unit does.
    name_parts = e.name_parts();
    set_bookmark(gBkmk(e.name_parts().make_string("")));
    separator = e.loc().file().name_sep();

    // The options are looked up only when a stated value differs from the code's.
    bool options_read = false;
    bool adopt = true;
    bool report = true;
    auto reconcile = [&](const char* attr, const gString& code, const gMessage& msg,
                         bool silent) {
        gString v = getattr(attr);
        if (v == "undefined" || silent) {
            v = code;
        } else if (v != code) {
            if (!options_read) {
                adopt = alloc_option("diffattr_code");
                report = alloc_option("diffattr_err");
                options_read = true;
            }
            if (report) {
                // The text unit's value: the line after it names the code element's.
                Msg::log(Msg::doc_error, msg, v, location.make_string());
                if (adopt)
                    Msg::log(Msg::error_detail, Ana::msg_adopting_value, code);
                else
                    Msg::log(Msg::error_detail, Ana::msg_retaining_value);
            }
            if (adopt)
                v = code;
        }
        setattr(attr, v);
    };
    const gString kind = unittype_name(e.kind());
    reconcile("UNITTYPE", kind, Ana::msg_unittype_differs, unittype_documents(getattr("UNITTYPE"), e));
    reconcile("VISIBILITY", e.visibility(), Ana::msg_visibility_differs, false);
    reconcile("VIRTUALITY",
              gString((e.spec_flags() & gCodeElem::spec_virtual) ? "virtual" : "nonvirtual"),
              Ana::msg_virtuality_differs, false);

    gString type = getattr("UNITTYPE");
    if (is_automatic_subentry(type, "@declaration"))
        set_subentry("@declaration", gStrList(atx_escape(e.decl_text())));
    if (is_automatic_subentry(type, "@heritage"))
        set_subentry("@heritage", gStrList(atx_escape(e.heritage())));
}

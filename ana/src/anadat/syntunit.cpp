#include "ana/syntunit.h"

#include <vector>

#include "ana/anamsg.h"
#include "ana/atxwrite.h"
#include "ana/classhier.h"
#include "ana/outctx.h"
#include "ana/qlattr.h"
#include "ana/names.h"
#include "ana/setting.h"
#include "baslen/gexception.h"
#include "baslen/msg.h"
#include "baslen/qapp.h"

namespace {

bool present(const cRef<cObj>& v) { return v && !cat::is_void(v); }

cRef<cObj> unit_template(const gString& name) {
    return kept_member(kept_member(gQLAttributes, "unittpl"), name);
}

bool flag_set(const cRef<cObj>& tpl, const char* key) {
    bool on = false;
    return setting_value(kept_member(tpl, key), on) && on;
}

}  // namespace

gSyntUnit::gSyntUnit(const gStrList& parts, const gString& sep, const gSrcFile& file, int line) {
    set_name(parts);
    separator = sep;
    location = gLoc(file, line);
}

cRef<gDocUnit> gSyntUnit::clone() const {
    cRef<gSyntUnit> copy(new gSyntUnit(*this));
    copy->resolve_markers();
    return copy;
}

void gSyntUnit::set_headline(const gStrList& lines) {
    if (!headline.empty())
        Msg::log(Msg::info, Ana::msg_overwriting_headline, gString(),
                 location.make_string());
    headline = lines;
    own_headline = true;
}

const std::string& gSyntUnit::template_name() const {
    static const std::string none;
    return template_ ? template_->name : none;
}

const cRef<cObj>& gSyntUnit::template_headline() const {
    static const cRef<cObj> none;
    return template_ ? template_->headline : none;
}

cRef<gSyntUnit::Template> gSyntUnit::shared_template(const std::string& name,
                                                     const cRef<cObj>& headline) {
    // A run has a few templates; a headline held here keeps its setting alive, so the same
    // pointer is the same setting. The list starts again when the templates keep changing.
    thread_local std::vector<cRef<Template>> made;
    for (const cRef<Template>& t : made)
        if (t->name == name && t->headline.get() == headline.get())
            return t;
    if (made.size() >= 64)
        made.clear();
    cRef<Template> t(new Template);
    t->name = name;
    t->headline = headline;
    made.push_back(t);
    return t;
}

void gSyntUnit::prepare(gOutContext& context) {
    gString type = getattr("UNITTYPE");
    std::string tpl_name = "UTPL_Default";
    cRef<cObj> stpl = kept_member(kept_member(gQLAttributes, "secttpl"), context.section_template);
    std::string chosen;
    if (setting_value(kept_member(kept_member(stpl, "utpl"), type), chosen))
        tpl_name = chosen;
    cRef<cObj> tpl = unit_template(tpl_name);
    if (flag_set(tpl, "nobook"))
        flags &= ~f_reftarget;
    if (flag_set(tpl, "noxe"))
        flags &= ~f_index;
    int up = -2, down = -2;
    if (hier_up == -2)
        setting_value(kept_member(tpl, "hierup"), up);
    if (hier_down == -2)
        setting_value(kept_member(tpl, "hierdown"), down);
    if (up != -2 || down != -2) {
        gSrcFile::file_type ft = source_location().file().type();
        if (type != "class")
            Msg::log(Msg::warning, Ana::msg_no_hierarchy_unittype, type, location.make_string());
        else if (ft != gSrcFile::cpp && ft != gSrcFile::pascal)
            Msg::log(Msg::warning, Ana::msg_no_hierarchy_filetype,
                     source_location().file().type_string(), location.make_string());
        else
            set_hierarchy(up == -2 ? hier_up : up, down == -2 ? hier_down : down);
    }
    gStrList more;
    if (setting_value(kept_member(tpl, "linkline"), more)) {
        more.append(link_lines());
        edit_link_lines() = more;
    }
    gStrList hdl;
    // The template's pieces are shared: the resolution replaces a piece and changes none.
    // A template headline without markers is the same for every unit: the unit keeps the
    // setting, and the list is made only while the unit is written (a list per placed unit
    // was a large part of a run's memory).
    cRef<cObj> from_template;
    if (headline.empty()) {
        cRef<cObj> setting = kept_member(tpl, "hdline");
        if (setting_value(setting, hdl)) {
            if (has_marker_lines(hdl))
                headline = std::move(hdl);
            else
                from_template = setting;
        }
    }
    template_ = shared_template(tpl_name, from_template);
    // The headline comes from the comment or the template, after the copy's own markers.
    resolve_marker_lines(headline);
    gDocUnit::prepare(context);
}

void gSyntUnit::write_atx(std::ostream& os) {
    if (Qapp::user_break)
        throw gExcUserBreak();
    resolve_text();
    gStrList from_template;
    const cRef<cObj>& headline_setting = template_headline();
    if (headline_setting)
        setting_value(headline_setting, from_template);
    gStrList& head_lines = headline_setting ? from_template : headline;
    for (auto pos = head_lines.begin(); pos != head_lines.end();)
        resolve_line(head_lines, pos, false);
    write_unit_head(os);
    cRef<cObj> tpl = unit_template(template_name());
    gStrList contents;
    gString type = getattr("UNITTYPE");
    const gVerbatimSubentries is_verbatim(type);
    // Whether the master is in running text (a subentry's or a text part's), where the
    // template's free items (notes, references, citations, attributes) may stand; the unit
    // level takes no text, so a text part is opened for them.
    bool in_text = false;
    auto open_text = [&] {
        if (!in_text)
            os << "@text\n";
        in_text = true;
    };
    // The resolution replaces pieces of this list and never changes the template's own.
    if (setting_value(kept_member(tpl, "contents"), contents)) {
        for (auto pos = contents.begin(); pos != contents.end();) {
            gString entry = *pos ? **pos : gString();
            if (entry == "@_qlsub") {
                ++pos;
                if (pos == contents.end())
                    break;
                gString sub = *pos ? **pos : gString();
                ++pos;
                // A subentry that the unit lacks reads as empty; none is made for it.
                static const gSubText no_text;
                const gSubentries& all = subentries;
                auto found = all.find(sub);
                const gSubText& lines = found == all.end() ? no_text : found->second;
                if (sub == "@sline") {
                    gSubText copy(lines);
                    copy.wsp_norm();
                    if (!copy.empty()) {
                        os << "@sline{" << copy.make_string("") << "}\n";
                        in_text = false;
                    }
                    continue;
                }
                gStrList title;
                setting_value(kept_member(tpl, sub), title);
                resolve_marker_lines(title);
                for (auto t = title.begin(); t != title.end();)
                    resolve_line(title, t, false);
                // Only the indentation strip changes pieces in place; it gets its own.
                gSubText copy(lines);
                if (is_verbatim(sub)) {
                    copy.deep_copy(lines);
                    copy.strip_indent(common_indent(copy));
                    // Blank lines alone are no text: a class without bases gets no box.
                    if (!copy.is_wsp()) {
                        os << "@subentry<1> @subtitle{" << title.make_string("") << "} "
                           << "@b_verbatim\n" << copy.make_string("") << "\n@e_verbatim\n";
                        in_text = true;
                    }
                } else {
                    copy.wsp_norm();
                    if (!copy.is_wsp()) {
                        os << "@subentry<1> @subtitle{" << title.make_string("") << "}\n"
                           << copy.make_string("") << "\n";
                        in_text = true;
                    }
                }
            } else if (entry == "@_qlhdl") {
                // A unit without a name has no heading of its template's, whatever words the
                // template writes around its "$qname", and so no line in the contents.
                const gString head = qname().empty() && !own_headline
                                         ? gString()
                                         : without_empty_headings(head_lines.make_string(""));
                if (!head.wsp_only()) {
                    os << head;
                    in_text = false;
                }
                ++pos;
            } else if (entry == "@_qlxe") {
                gString b = make_bookmark("xetplbkmk");
                open_text();
                os << "@bkmk<" << b << "> @xe<" << b << ">";
                ++pos;
            } else if (entry == "@_qlchier") {
                gSrcFile::file_type ft = source_location().file().type();
                const gClassHierarchy* h = ft == gSrcFile::cpp      ? &g_base_clauses
                                           : ft == gSrcFile::pascal ? &g_pas_base_clauses
                                                                    : nullptr;
                if (h) {
                    const gStrList lines = h->class_hierarchy(name(), numbers, hier_up, hier_down);
                    if (!lines.empty()) {
                        os << lines.make_string("");
                        in_text = false;
                    }
                }
                ++pos;
            } else if (entry == "@_qlll") {
                if (write_link_lines(os))
                    in_text = false;
                ++pos;
            } else {
                auto from = pos;
                resolve_line(contents, pos, false);
                for (auto it = from; it != pos; ++it) {
                    if (*it && (*it)->find_first_not_of(" \t\r\n") != std::string::npos)
                        open_text();
                    os << (*it ? static_cast<const std::string&>(**it) : std::string());
                }
            }
        }
    }
    os << "@end\n";
    for (const cRef<gDocNode>& child : children)
        child->write_atx(os);
}

// The message names the unit; one without a name by its kind, so that the sentence ends.
gString gSyntUnit::warned_name() const {
    if (!qname().empty())
        return qname();
    const gString type = getattr("UNITTYPE");
    if (type.empty() || type == "undefined")
        return gString("an unnamed unit");
    return gString("an unnamed ") + type + " unit";
}

void gSyntUnit::check_missing() {
    bool miss_warn = true;
    setting_value(kept_member(kept_member(kept_member(Qapp::options, "ana"), "alloc"), "miss_warn"),
                  miss_warn);
    // A unit whose keyword left it without a name is reported as such
    // (report_units_without_name).
    if (!code_element && !superseded && miss_warn && (!qname().empty() || !named_by_keyword))
        Msg::log(Msg::warning, Ana::msg_no_code_element, warned_name(), location.make_string());
    // Its sections are none the user wrote, and it stands in no manual.
    if (documents_nothing())
        return;
    gString type = getattr("UNITTYPE");
    cRef<cObj> config = kept_member(kept_member(Qapp::options, "unitconfig"), type);
    const gSubentries& all = subentries;
    for (const auto& entry : all)
        if (!present(kept_member(config, entry.first)))
            Msg::log(Msg::doc_error, Ana::msg_subentry_not_permitted, entry.first,
                     location.make_string());
    if (!config)
        return;
    std::vector<gString> required;
    for (cIterObj it = config->begin(); it.valid(); ++it) {
        int code = 0;
        if (setting_value(it.valref(), code) && code >= 100)
            required.push_back(gString(it.key_as_string()));
    }
    for (const gString& k : required) {
        auto found = all.find(k);
        if (found == all.end() || found->second.is_wsp())
            Msg::log(Msg::doc_error, Ana::msg_subentry_empty, k, location.make_string());
    }
}

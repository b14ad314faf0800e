#include "ana/outcmd.h"

#include "ana/anaglobals.h"
#include "ana/anamsg.h"
#include "ana/docmanager.h"
#include "ana/textunit.h"
#include "baslen/msg.h"

namespace {

gString current_class(const gOutContext& context) {
    return context.class_stack.empty() ? gString() : context.class_stack.back();
}

// The class filter of the level around a class command, given back when the command ends:
// levels nest, so the enclosing level selects as it did before.
class EnclosingClass {
public:
    explicit EnclosingClass(gDocFilter& filter)
        : filter_(filter),
          text_(filter.class_text),
          own_name_(filter.class_own_name),
          body_(filter.class_body),
          exact_(filter.class_exact) {}
    void restore() {
        filter_.class_text = text_;
        filter_.class_own_name = own_name_;
        filter_.class_body = body_;
        filter_.class_exact = exact_;
    }

private:
    gDocFilter& filter_;
    gString text_;
    gString own_name_;
    gString body_;
    bool exact_;
};

// name, or the current class for "$curclass" (warned about outside any class).
gString lookup_name(const gString& name, const gOutContext& context, const gLoc& where) {
    if (name != "$curclass")
        return name;
    if (context.class_stack.empty())
        Msg::log(Msg::warning, Ana::msg_curclass_empty, gString(), where.make_string());
    return current_class(context);
}

// The unit's full name: a unit that names its element by a shorter name inside a namespace
// or a Pascal unit ("@class CFoo" of ns::CFoo) takes the name its code element has, which
// the names of a class's members start with.
gString full_name(const cRef<gDocUnit>& unit) {
    const gString own = unit->qname();
    const cRef<gCodeElem>& e = unit->code_element;
    if (!e || e->name_parts().empty() || own.empty())
        return own;
    const gString full = e->qualified_name();
    if (full.size() <= own.size())
        return own;
    const std::size_t at = full.size() - own.size();
    const bool scoped = full[at - 1] == ':' || full[at - 1] == '.';
    return scoped && full.compare(at, own.size(), own) == 0 ? full : own;
}

// The unit of name, by the unit's own name or by its element's full name; nothing is
// reported.
cRef<gDocUnit> find_named_unit(const gString& name) {
    cRef<gDocUnit> unit;
    if (gUnitNames.find_first(name, unit, gString()) && unit)
        return unit;
    // "ns::CFoo" or "shapes.TPath": the units named by a shorter end of it.
    for (std::size_t scope = name.find_first_of(":."); scope != std::string::npos;
         scope = name.find_first_of(":.", scope + 1)) {
        const std::size_t from = name.find_first_not_of(":.", scope);
        if (from == std::string::npos)
            break;
        scope = from;
        for (bool more = gUnitNames.find_first(gString(name.substr(from)), unit, gString()); more;
             more = gUnitNames.find_next(unit))
            if (unit && full_name(unit) == name)
                return unit;
    }
    return cRef<gDocUnit>();
}

// A unit by its qualified name or its element's full name; reported when there is none.
cRef<gDocUnit> find_unit(const gString& name, const gLoc& where) {
    cRef<gDocUnit> unit = find_named_unit(name);
    if (!unit)
        Msg::log(Msg::doc_error, Ana::msg_unit_not_found, name, where.make_string());
    return unit;
}

// A class block whose name no unit has still selects by that name: said with the classes it
// selects, so that the error does not read as if nothing had been done.
void report_class_not_found(const gString& cls, bool full, const gLoc& where) {
    Msg::log(Msg::doc_error, Ana::msg_unit_not_found, cls, where.make_string());
    if (cls.empty())
        return;
    gString classes;
    const std::shared_ptr<const gClassUnits> groups = gDocFilter::group_by_class();
    for (const auto& [qname, units] : *groups) {
        if (units.empty() ||
            !(full ? units.front()->class_qname_is(cls) : units.front()->class_name_is(cls)))
            continue;
        if (!classes.empty())
            classes += ", ";
        classes += qname;
    }
    if (classes.empty())
        Msg::log(Msg::info_detail, Ana::msg_no_class_of_name);
    else
        Msg::log(Msg::info_detail, Ana::msg_selecting_class_members, classes);
}

cRef<gDocUnit> placed_copy(const cRef<gDocUnit>& unit, gOutContext& context) {
    cRef<gDocUnit> copy = unit->clone();
    copy->prepare(context);
    return copy;
}

// Opens a class level for unit under name, runs body inside it and closes it again.
void run_in_class(const cRef<gDocUnit>& unit, const gString& name, const cRef<gCmd>& body,
                  cRef<gOutContext>& context) {
    g_doc_manager.push_class(placed_copy(unit, *context));
    context->class_stack.push_back(name);
    if (body)
        body->execute(context);
    g_doc_manager.pop_class();
    context->class_stack.pop_back();
}

// The class body whose members a class unit lists.
gString class_body_of(const cRef<gDocUnit>& unit) {
    return unit && unit->code_element ? unit->code_element->class_body() : gString();
}

}  // namespace

void gOutUnitCmd::execute(cRef<gOutContext>& context) {
    gString lookup = lookup_name(name, *context, where);
    cRef<gDocUnit> unit = find_unit(lookup, where);
    if (unit)
        g_doc_manager.add_unit(placed_copy(unit, *context));
}

void gOutFilterCmd::execute(cRef<gOutContext>& context) {
    for (const cRef<gDocUnit>& unit : context->filter.select_units())
        g_doc_manager.add_unit(placed_copy(unit, *context));
}

void gOutClassCmd::execute(cRef<gOutContext>& context) {
    EnclosingClass enclosing(context->filter);
    gString cls = lookup_name(name, *context, where);
    cRef<gDocUnit> unit = find_named_unit(cls);
    // The class filter is the name as the script writes it: without a scope separator the
    // classes' own name ("Gear" selects the members of a::Gear and b::Gear), with one the full
    // name; "$curclass" names the enclosing class in full.
    context->filter.class_text = cls;
    context->filter.class_exact = name == "$curclass";
    context->filter.class_own_name = unit ? unit->qname() : gString();
    context->filter.class_body = class_body_of(unit);
    if (!unit)
        report_class_not_found(cls, context->filter.class_text_is_full(), where);
    if (unit) {
        run_in_class(unit, full_name(unit), body, context);
    } else if (body) {
        body->execute(context);
    }
    enclosing.restore();
}

void gOutClassFilterCmd::execute(cRef<gOutContext>& context) {
    EnclosingClass enclosing(context->filter);
    gAttrFilter classes;
    classes.values.insert("class");
    context->filter.merge({{gString("UNITTYPE"), classes}});
    // Every class asks for its members: one pass over the database serves them all, which
    // the block's commands do not change. It is the pass that selects the classes, where that
    // reads the whole database.
    std::shared_ptr<const gClassUnits> groups;
    std::vector<cRef<gDocUnit>> selected = context->filter.select_units(&groups);
    context->filter.attr_filter.erase("UNITTYPE");
    const std::shared_ptr<const gClassUnits> outer = context->filter.class_units;
    if (!selected.empty())
        context->filter.class_units = groups ? groups : gDocFilter::group_by_class();
    for (const cRef<gDocUnit>& unit : selected) {
        // The full name: another class of the same short name has members of its own.
        gString cls = full_name(unit);
        // A class without a name shows its text and has no members: an empty filter would
        // select everything.
        if (cls.empty()) {
            run_in_class(unit, cls, cRef<gCmd>(), context);
            continue;
        }
        context->filter.class_text = cls;
        context->filter.class_exact = true;
        context->filter.class_own_name = unit->qname();
        context->filter.class_body = class_body_of(unit);
        run_in_class(unit, cls, body, context);
    }
    context->filter.class_units = outer;
    enclosing.restore();
}

void gOutHdlCmd::execute(cRef<gOutContext>&) {
    cRef<gTextUnit> unit(new gTextUnit(gStrList(gString()), gString()));
    unit->location = where;
    unit->setattr("UNITTYPE", "text");
    unit->flags &= ~(gDocUnit::f_reftarget | gDocUnit::f_index);
    gStrList text;
    text << gString("@hdltoc{");
    text << toc_text;
    text << gString("}\n@hdline{");
    text << headline;
    text << gString("}\n");
    // The unit is placed as it is, not as a copy: its markers are resolved here.
    gDocUnit::resolve_marker_lines(text);
    unit->add_text(text);
    g_doc_manager.add_unit(cRef<gDocUnit>(unit));
}

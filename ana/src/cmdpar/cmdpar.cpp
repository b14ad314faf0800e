#include "ana/cmdpar.h"

#include "baslen/messages.h"
#include "baslen/msg.h"

gString par_kind_name(gParKind kind) {
    switch (kind) {
    case ParKind::simple: return "simple";
    case ParKind::list: return "list";
    case ParKind::predicate: return "predicate";
    case ParKind::text: return "text";
    default: break;
    }
    Msg::log() << Baslen::txt_internal_error_head << "ana/cmdpar(28)"
               << " Unknown parameter type: " << kind << std::endl;
    return gString();
}

void gActParList::set_option(const gOption& opt, const gSrcFile& file, int line) {
    gOption placed = opt;
    placed.place = gLoc(file, line);
    auto it = options.find(opt.name);
    if (it != options.end()) {
        Msg::log(Msg::info, gMessage("Redefining option: "), opt.name, placed.place.make_string());
        it->second = std::move(placed);
        return;
    }
    options.emplace(opt.name, std::move(placed));
}

gString gActParList::option(const gString& name) const {
    auto it = options.find(name);
    return it == options.end() ? gString() : it->second.value;
}

gLoc gActParList::option_place(const gString& name) const {
    auto it = options.find(name);
    return it == options.end() ? gLoc() : it->second.place;
}

gFParList& gFParList::add_option(const gFOption& opt) {
    options[opt.name] = opt;
    return *this;
}

bool gFParList::check_positional(gActParList& args, const gLoc& where) const {
    const gString location = where.make_string();
    for (std::size_t i = 0;; ++i) {
        const bool formal_left = i < positional.size();
        const bool actual_left = i < args.positional.size();
        if (!formal_left && !actual_left)
            return true;
        if (!formal_left) {
            Msg::log(Msg::error, gMessage("Too many parameters"), gString(), location);
            return false;
        }
        if (!actual_left) {
            if (positional[i].optional)
                return true;
            Msg::log(Msg::error, gMessage("Too few parameters"), gString(), location);
            return false;
        }
        const gFPar& formal = positional[i];
        gActPar& actual = args.positional[i];
        if (formal.kind == actual.kind)
            continue;
        if (formal.kind == ParKind::list && actual.kind == ParKind::simple) {
            actual.kind = ParKind::list;
            actual.values.push_back(actual.text);
            actual.text = gString();
            continue;
        }
        Msg::log(Msg::error, gMessage("Wrong parameter type: "), par_kind_name(actual.kind),
                 location);
        Msg::log(Msg::error_detail, gMessage("Expected type: "), par_kind_name(formal.kind));
        return false;
    }
}

// Every option of the call is checked, so that a second unknown option is reported too.
bool gFParList::check_options(const gActParList& args, const gLoc& where) const {
    bool ok = true;
    for (const auto& [name, given] : args.options) {
        auto it = options.find(name);
        if (it == options.end()) {
            Msg::log(Msg::error, gMessage("Invalid option: "), name, where.make_string());
            ok = false;
        } else if (!it->second.values.empty() && !it->second.values.count(given.value)) {
            Msg::log(Msg::error, gMessage("Invalid option value: "), given.value,
                     where.make_string());
            ok = false;
        }
    }
    return ok;
}

gFilterMap& filter_map_add(gFilterMap& map, const gString& name, const gStrList& values,
                           bool equal) {
    gFilterEntry entry;
    for (const cRef<gString>& v : values)
        entry.values.insert(v ? *v : gString());
    entry.include = equal;
    map[name] = entry;
    return map;
}

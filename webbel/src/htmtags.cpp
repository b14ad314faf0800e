/*
 * Keeps the table of HTML tag types and finds a type by its name in any letter case.
 * Htm::tag_types returns the one table, and get fills it from tag_rows through init and insert if
 * it does not yet hold "unknown". insert also records the name in upper case under the type's id,
 * which the tag output in htmsd.cpp prints. A name without a row gets the type "unknown", so
 * callers still receive a type for it.
 */
#include "webbel/htmtags.h"

namespace {

struct TagRow {
    const char* name;
    // Index into tag_names and compared with constants such as id_p, so it must be unique and
    // agree with them; "tr" has 72 whatever its place in the list.
    int id;
    int flags;
};

// In alphabetical order of the names.
const TagRow tag_rows[] = {
    {"a", 21, 0},          {"abbr", 19, 0},       {"acronym", 20, 0},    {"address", 61, 0},
    {"applet", 34, 4},     {"area", 32, 2},       {"b", 2, 0},           {"base", 82, 2},
    {"basefont", 35, 4},   {"bdo", 31, 0},        {"big", 3, 0},         {"blink", 9, 8},
    {"blockquote", 56, 0}, {"body", 88, 1},       {"br", 24, 2},         {"button", 40, 0},
    {"caption", 66, 0},    {"center", 80, 4},     {"cite", 18, 0},       {"code", 14, 0},
    {"col", 67, 2},        {"colgroup", 68, 2},   {"dd", 63, 2},         {"del", 90, 0},
    {"dfn", 13, 0},        {"dir", 75, 4},        {"div", 54, 0},        {"dl", 53, 0},
    {"dt", 62, 2},         {"em", 11, 0},         {"fieldset", 60, 0},   {"font", 8, 4},
    {"form", 57, 0},       {"h1", 44, 0},         {"h2", 45, 0},         {"h3", 46, 0},
    {"h4", 47, 0},         {"h5", 48, 0},         {"h6", 49, 0},         {"head", 87, 1},
    {"hr", 58, 2},         {"html", 86, 2},       {"i", 1, 0},           {"img", 22, 2},
    {"input", 36, 2},      {"ins", 89, 0},        {"kbd", 16, 0},        {"label", 39, 0},
    {"legend", 65, 0},     {"li", 64, 2},         {"link", 85, 2},       {"listing", 78, 4},
    {"map", 26, 0},        {"marquee", 10, 8},    {"menu", 76, 4},       {"meta", 84, 2},
    {"noscript", 55, 0},   {"object", 23, 0},     {"ol", 51, 0},         {"optgroup", 41, 0},
    {"option", 42, 2},     {"p", 43, 2},          {"param", 33, 2},      {"plaintext", 79, 4},
    {"pre", 52, 0},        {"q", 27, 0},          {"s", 7, 4},           {"samp", 15, 0},
    {"script", 25, 0},     {"select", 37, 0},     {"small", 4, 0},       {"span", 30, 0},
    {"strike", 6, 4},      {"strong", 12, 0},     {"style", 83, 0},      {"sub", 28, 0},
    {"sup", 29, 0},        {"table", 59, 0},      {"tbody", 71, 1},      {"td", 74, 2},
    {"textarea", 38, 0},   {"tfoot", 70, 2},      {"th", 73, 2},         {"thead", 69, 2},
    {"title", 81, 0},      {"tr", 72, 2},         {"tt", 0, 0},          {"u", 5, 4},
    {"ul", 50, 0},         {"unknown", 92, 0},    {"var", 17, 0},        {"xmp", 77, 4},
};

}  // namespace

gHtmTagTypes::gHtmTagTypes() : gHash<cRef<gHtmTagType>>(97) {}

bool gHtmTagTypes::insert(const gString& name, const cRef<gHtmTagType>& type) {
    // Keeps the write inside tag_names. A type with another id is still entered but prints without
    // a name.
    if (type && type->id >= 0 && type->id < id_count) {
        gString upper(name);
        tag_names[type->id] = upper.toupper();
    }
    return gHash<cRef<gHtmTagType>>::insert(name, type);
}

cRef<gHtmTagType> gHtmTagTypes::get(const gString& name) {
    // A look-up before start-up filled the table still finds every type; the table never
    // loses a type, so once it holds "unknown" it is not asked again.
    if (!filled_.load(std::memory_order_acquire)) {
        if (!contains("unknown"))
            init();
        // Pairs with the acquire load: a thread that reads true also sees the rows.
        filled_.store(true, std::memory_order_release);
    }
    gString key(name);
    key.tolower();
    cRef<gHtmTagType> type;
    // "TABLE" is found as "table"; "foo" has no row and falls back to "unknown".
    if (!find(key, type))
        find("unknown", type);
    return type;
}

void gHtmTagTypes::init() {
    for (const TagRow& row : tag_rows)
        insert(row.name, cRef<gHtmTagType>(new gHtmTagType(row.id, row.flags)));
}

gHtmTagTypes& Htm::tag_types() {
    // Made on the first call, so global objects of other files can use it whatever the order of
    // initialisation.
    static gHtmTagTypes table;
    return table;
}

namespace {
// Registered with the global objects when the library is loaded, so start-up fills it.
[[maybe_unused]] gHtmTagTypes& registered_tag_types = Htm::tag_types();
}  // namespace

/*
 * Writes the base clauses of C/C++ classes back as source text and keeps the latest clause for
 * each class name.
 */
#include "cppbase.h"

gBaseClauseTable g_base_clauses;

gString gBaseSpec::decl_text() const {
    std::string t;
    if (flags & 1)
        t += "public ";
    else if (flags & 2)
        t += "protected ";
    else if (flags & 4)
        t += "private ";
    // Independent of the access bits: flags 8 alone give "virtual B", with no access word.
    if (flags & 8)
        t += "virtual ";
    return gString(t + static_cast<const std::string&>(name));
}

gString gBaseClause::decl_text() const {
    std::string t;
    for (const auto& s : specs) {
        if (!t.empty())
            t += ", ";
        t += s->decl_text();
    }
    return gString(t);
}

void gBaseClauseTable::add_base_classes(const gString& class_name, const cRef<gBaseClause>& clause) {
    cRef<gBaseClause> old;
    if (find(class_name, old))
        remove(class_name);
    insert(class_name, clause);
}

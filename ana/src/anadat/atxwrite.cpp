#include "ana/atxwrite.h"

#include <string>

#include "baslen/pathstring.h"

void atx_cmd(std::ostream& os, const char* name, std::initializer_list<gString> params) {
    os << '@' << name;
    for (const gString& p : params)
        os << '<' << static_cast<const std::string&>(p) << '>';
}

void atx_block(std::ostream& os, const char* name, std::initializer_list<gString> params,
               const gString& text) {
    atx_cmd(os, name, params);
    os << '{' << static_cast<const std::string&>(text) << "}\n";
}

void atx_verinfo(std::ostream& os) {
    atx_cmd(os, "verinfo", {atx_version});
    os << '\n';
}

void atx_outfile(std::ostream& os, const gString& name, bool escape) {
    atx_cmd(os, "outfile", {escape ? atx_escape(name) : name});
    os << '\n';
}

void atx_index_entry(std::ostream& os, const gString& bookmark, const gString& text) {
    atx_cmd(os, "xe", {bookmark, "", atx_escape(text), "", "", ""});
    os << '\n';
}

bool stays_inside_folder(const gString& name) {
    if (name.empty() || gPathstring::is_sep(name[0]))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !gPathstring::is_sep(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

#include "ana/atxwrite.h"

#include <string>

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

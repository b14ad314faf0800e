// Edits of a project's text, shared by the whole-run tests and the benchmarks (no test
// framework here).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace wholerun {

// Each edit replaces the first occurrence of its first text.
using QlpEdits = std::vector<std::pair<std::string, std::string>>;

// Applies the edits in order; the first text that was not found, empty when all were.
inline std::string apply_qlp_edits(std::string& qlp, const QlpEdits& edits) {
    for (const auto& [from, to] : edits) {
        const std::size_t at = qlp.find(from);
        if (at == std::string::npos)
            return from;
        qlp.replace(at, from.size(), to);
    }
    return std::string();
}

// Several groups of edits as one.
inline QlpEdits qlp_edits(std::initializer_list<QlpEdits> groups) {
    QlpEdits all;
    for (const QlpEdits& g : groups)
        all.insert(all.end(), g.begin(), g.end());
    return all;
}

// "/**" comments read as text units of their own, as the Javadoc/Doc++ page sets them up.
inline const QlpEdits two_star_units = {
    {"spt_2star= false;", "spt_2star= true;"},
    {"      srcpat_unit= {\n",
     "      srcpat_unit= {\n          spt_2star= {\n              kwd= []; \n              attr= {\n"
     "              }; \n              idspec= 0; \n              slspec= 0; \n              slsep= \"\"; \n"
     "          }; \n"}};

// "///" comments read as text units of their own, in the same way.
inline const QlpEdits three_slash_units = {
    {"spt_3slash= false;", "spt_3slash= true;"},
    {"      srcpat_unit= {\n",
     "      srcpat_unit= {\n          spt_3slash= {\n              kwd= []; \n              attr= {\n"
     "              }; \n              idspec= 0; \n              slspec= 0; \n              slsep= \"\"; \n"
     "          }; \n"}};

// A member's comment after it on its line ("/**<" or "///<") is a plain comment: it reaches
// the member through the placement of a comment after its element, ranked (the placements
// are tried in order up to the first unranked one), with "<" a frame character so that it
// does not stand in the text.
inline const QlpEdits comment_after_ranked = {
    {"cpp_frame= \"/*|\";", "cpp_frame= \"/*|<\";"},
    {"order= [5, 6, 3, 4, 7, 8, 1, 2, ];", "order= [5, 6, 3, 4, 7, 8, 2, 1, ];"},
    {"prio= [4, 4, 3, 3, 2, 1, 0, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 0, ];"}};

}  // namespace wholerun

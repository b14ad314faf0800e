// Helpers of the plug-in's tests: log capture and a one-line dump of group trees.
#pragma once

#include <sstream>
#include <string>

#include "logcapture.h"
#include "rubrel/rtfparse.h"

namespace rubreltest {

using LogCapture = testsupport::LogCapture;

// A node: a group G(...), a destination mark *, a control word as its text with [kind]
// and =param, anything else as its quoted text; children in parentheses.
inline std::string dump(const rtf_tree& t) {
    std::string out;
    int depth = 0;
    for (auto it = t.begin(); it != t.end(); ++it) {
        int d = static_cast<int>(it.depth());
        while (depth > d) {
            out += ")";
            --depth;
        }
        if (!out.empty() && out.back() != '(')
            out += " ";
        const rtf_node& n = **it;
        if (n.kind == RTF::kind_group)
            out += "G";
        else if (n.kind == RTF::kind_destination)
            out += "*";
        else if (!n.text.empty() && n.text[0] == '\\' && n.text.size() > 1 &&
                 n.text[1] >= 'a' && n.text[1] <= 'z')
            out += n.text + "[" + std::to_string(n.kind) + "]" +
                   (n.has_param ? "=" + std::to_string(n.param) : "");
        else
            out += "\"" + n.text + "\"";
        if (it.has_children()) {
            out += "(";
            ++depth;
        }
    }
    while (depth-- > 0)
        out += ")";
    return out;
}

}  // namespace rubreltest

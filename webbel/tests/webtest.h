// Helpers of the HTML plug-in's tests: message capture and one-line dumps of definitions.
#pragma once

#include <sstream>
#include <string>

#include "logcapture.h"
#include "webbel/htmsd.h"

namespace webtest {

using LogCapture = testsupport::LogCapture;

// One element: its kind letter (G tag, C comment piece, T text, M meta) and its text.
inline std::string dump(const gHtmSDE& e) {
    const char* kind = dynamic_cast<const gHtmSDETag*>(&e)    ? "G"
                       : dynamic_cast<const gHtmSDECmt*>(&e)  ? "C"
                       : dynamic_cast<const gHtmSDEText*>(&e) ? "T"
                       : dynamic_cast<const gHtmSDEMeta*>(&e) ? "M"
                                                              : "?";
    return std::string(kind) + "[" + e.text() + "]";
}

inline std::string dump(const gHtmSD& sd) {
    std::string out;
    for (const cRef<gHtmSDE>& e : sd)
        out += (out.empty() ? "" : " ") + dump(*e);
    return out;
}

}  // namespace webtest

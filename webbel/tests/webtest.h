// Helpers of the HTML plug-in's tests: message capture and one-line dumps of definitions.
#pragma once

#include <sstream>
#include <string>

#include "baslen/msg.h"
#include "webbel/htmsd.h"

namespace webtest {

// Collects every line that Msg::log writes while it lives.
class LogCapture : public gLogSlot {
public:
    LogCapture() : gLogSlot("capture") {
        Msg::log.reset();
        Msg::log.err_max(0);
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.connect(*this);
    }
    ~LogCapture() override { Msg::log.disconnect(*this); }
    void output(const char* src) override { got += src; }

    // The non-empty lines joined by '|'.
    std::string lines() const {
        std::string out;
        std::istringstream in(got);
        for (std::string line; std::getline(in, line);) {
            if (line.empty())
                continue;
            out += (out.empty() ? "" : "|") + line;
        }
        return out;
    }

    std::string got;
};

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

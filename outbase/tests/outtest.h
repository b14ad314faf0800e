// Helpers of the output framework's tests: the message capture and a fake style definition.
#pragma once

#include <sstream>
#include <string>

#include "baslen/msg.h"
#include "core/cref.h"

namespace outtest {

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
    void clear() { got.clear(); }

    std::string got;
};

// A style definition that keeps its text.
struct FakeSD : cShared {
    FakeSD() = default;
    FakeSD(const gString& t, const gString&, int) : text(t) {}
    gString text;
};

}  // namespace outtest

// A test's view of the process-wide output: a sink on the output buffer's signal that keeps
// every piece and echoes it to the standard error file, connected before the first idle.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/ccout.h"

class OutSink {
public:
    OutSink() : slot_(this, &OutSink::take) { cOutSigStreambuf.sig_out.connect(slot_); }
    ~OutSink() { cOutSigStreambuf.sig_out.disconnect(slot_, true); }

    // Emits the first idle (once per process): the held-back text arrives as one piece.
    static void first_idle() { sig_idle(); }

    std::string all() const {
        std::string s;
        for (const std::string& p : pieces)
            s += p;
        return s;
    }
    void clear() { pieces.clear(); }

    std::vector<std::string> pieces;

private:
    void take(const char* s) {
        pieces.emplace_back(s);
        std::fputs(s, stderr);
    }
    cSlot1<OutSink, const char*> slot_;
};

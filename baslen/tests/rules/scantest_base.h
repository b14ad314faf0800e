// Hand-written base of the test scanners: input from a string, a trace of reported errors,
// and a few fields the rule actions use.
#pragma once

#include <cstdio>
#include <string>

#include "baslen/parse.h"

class scantest_base : public gScanBase {
public:
    scantest_base() = default;
    ~scantest_base() override { close_infile(); }

    // Makes text the input; the scanner's state is left as it is.
    void feed(const std::string& text) {
        close_infile();
        text_ = text;
        in_ = fmemopen(text_.data(), text_.size(), "r");
    }

    // What the next wrap switches to; empty: the input ends.
    std::string next_input;
    int wrap() override {
        if (next_input.empty()) return 1;
        feed(next_input);
        next_input.clear();
        return 0;
    }

    // The skeleton's tests scan long texts full of unmatched characters on purpose.
    void count_lexical_error() override {}

    void error(Msg::type t, const gMessage& msg, const gString& detail) const override {
        events += "!" + detail + " ";
        gScanBase::error(t, msg, detail);
    }

    mutable std::string events;  // errors reported since the last look
    int opt = 0;                 // tested by actions
    std::string value;           // set by actions

private:
    std::string text_;
};

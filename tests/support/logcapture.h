// What the message log shows, kept as text for the tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "baslen/msg.h"
#include "baslen/srcfile.h"
#include "testsupport.h"

// A display slot of the log that keeps every text it is handed.
class Capture : public gLogSlot {
public:
    Capture() : gLogSlot("capture") {}
    void output(const char* text) override { got += text; }
    std::string got;
};

// A fresh log without an error maximum, every level shown and captured; a temporary folder.
// An analysis run sets the class-wide source extension lists from the project: they are put
// back afterwards, so no test sees another's lists.
class CapturedLog : public ::testing::Test {
protected:
    void SetUp() override {
        Msg::log.reset();
        Msg::log.err_max(0);
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.connect(capture);
    }
    void TearDown() override {
        Msg::log.disconnect(capture);
        gSrcFile::s_extcpp = saved_cpp_ext_;
        gSrcFile::s_extpas = saved_pas_ext_;
    }

    testsupport::TempDir dir;
    Capture capture;

private:
    const gString saved_cpp_ext_ = gSrcFile::s_extcpp;
    const gString saved_pas_ext_ = gSrcFile::s_extpas;
};

namespace testsupport {

// Collects every line that Msg::log writes while it lives, with the log made fresh as above.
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

    // The non-empty lines, prefix cut from the start of those that begin with it, joined by '|'.
    std::string lines(const std::string& prefix = std::string()) const {
        std::string out;
        std::istringstream in(got);
        for (std::string line; std::getline(in, line);) {
            if (line.empty())
                continue;
            if (!prefix.empty() && line.compare(0, prefix.size(), prefix) == 0)
                line.erase(0, prefix.size());
            out += (out.empty() ? "" : "|") + line;
        }
        return out;
    }
    void clear() { got.clear(); }

    std::string got;
};

}  // namespace testsupport

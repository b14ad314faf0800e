// What the message log shows, kept as text for the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "baslen/msg.h"
#include "testsupport.h"

// A display slot of the log that keeps every text it is handed.
class Capture : public gLogSlot {
public:
    Capture() : gLogSlot("capture") {}
    void output(const char* text) override { got += text; }
    std::string got;
};

// A fresh log without an error maximum, every level shown and captured; a temporary folder.
class CapturedLog : public ::testing::Test {
protected:
    void SetUp() override {
        Msg::log.reset();
        Msg::log.err_max(0);
        Msg::log.minlvl_disp(Msg::plain);
        Msg::log.connect(capture);
    }
    void TearDown() override { Msg::log.disconnect(capture); }

    testsupport::TempDir dir;
    Capture capture;
};

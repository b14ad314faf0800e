// Helpers of the output framework's tests: the message capture and a fake style definition.
#pragma once

#include <sstream>
#include <string>

#include "logcapture.h"
#include "core/cref.h"

namespace outtest {

using LogCapture = testsupport::LogCapture;

// A style definition that keeps its text.
struct FakeSD : cShared {
    FakeSD() = default;
    FakeSD(const gString& t, const gString&, int) : text(t) {}
    gString text;
};

}  // namespace outtest

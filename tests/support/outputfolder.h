// An output folder opened as a run opens it.
#pragma once

#include <string>

#include "platform/outputdir.h"

namespace testsupport {

// The folder opened as a run opens it, by the one walk from "/".
inline bool open_output(platform::OutputDir& dir, const std::string& path) {
    platform::OutputDir::Reached how;
    return dir.open_from(path, "", false, how);
}

}  // namespace testsupport

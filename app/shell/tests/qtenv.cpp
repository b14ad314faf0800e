// The program's own application object, for the whole test binary.
#include "qttest.h"
#include "shell/qapp.h"

namespace {
[[maybe_unused]] ::testing::Environment* const qt_env =
    ::testing::AddGlobalTestEnvironment(new qttest::OffscreenApp<gQtApplication>);
}  // namespace

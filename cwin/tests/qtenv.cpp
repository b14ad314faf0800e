#include "qttest.h"

namespace {
[[maybe_unused]] ::testing::Environment* const qt_env =
    ::testing::AddGlobalTestEnvironment(new qttest::OffscreenApp<>);
}  // namespace

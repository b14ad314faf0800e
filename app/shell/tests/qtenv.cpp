// One application object of the program for the whole test binary, made offscreen.
#include <gtest/gtest.h>

#include <memory>

#include "shell/qapp.h"

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quillory";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<gQtApplication>(argc, argv);
        app_->setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<gQtApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const qt_env =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// One application object for the whole test binary, made offscreen, unless another part of
// the binary made one already.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class DialogQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "dialogs_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        app_->setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const dialog_qt_env =
    ::testing::AddGlobalTestEnvironment(new DialogQtEnvironment);

}  // namespace

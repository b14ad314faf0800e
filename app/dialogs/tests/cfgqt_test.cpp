// One QApplication for the test binary, made offscreen, unless another part made it.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class DialogsQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qApp)
            return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "dialogs_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const dialogs_qt_env =
    ::testing::AddGlobalTestEnvironment(new DialogsQtEnvironment);

}  // namespace

// A lazily created QApplication for tests.
#include "support_qtapp.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

QApplication* g_app = nullptr;
int g_argc = 1;
char g_arg0[] = "kardeno_test";
char* g_argv[] = {g_arg0, nullptr};

// Deletes the application after the last test, before static destruction.
class TQtAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete g_app;
        g_app = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TQtAppEnvironment);

} // namespace

void kardeno_test_EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(g_argc, g_argv);
}

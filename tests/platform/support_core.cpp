/*
 * Gives the core tests one QApplication for the whole process and, for each test, its own services
 * behind process-wide settings. SetUp points the crash log, clock and dialog service at the
 * fixture's members and then resets Application; TearDown undoes this. CrashLogLines reads back
 * what a test has logged.
 */
#include "support_core.h"

#include "platform/application.h"
#include "platform/crashlog.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

void kardeno_test_EnsureCoreApp() {
    if (QCoreApplication::instance()) return;
    // Both variables must be set before the QApplication below is constructed; values already in
    // the environment win.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    static int argc = 1;
    static char name[] = "kardeno-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv); // lives for the process
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
}

namespace kardeno::test {

void CoreFixture::SetUp() {
    kardeno_test_EnsureCoreApp();
    char tmpl[] = "/tmp/kardeno-core-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    TempDir = tmpl;
    CrashLog = TempDir + "/state/crash.log";
    SetCrashLogPath(CrashLog);
    Clock.Install();
    SetDialogService(&Dialogs);
    Application.ResetForTesting();
}

// Application is reset and its messages processed while the clock, dialogs and log are still in
// place; these are detached before the fixture's members are destroyed.
void CoreFixture::TearDown() {
    Application.ResetForTesting();
    Application.ProcessMessages();
    SetDialogService(nullptr);
    SetTimeSource(nullptr);
    SetCrashLogPath("");
    std::error_code ec;
    std::filesystem::remove_all(TempDir, ec);
}

std::vector<std::string> CoreFixture::CrashLogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(CrashLog);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ShotPath(const std::string& name) {
    const char* dir = std::getenv("KARDENO_SHOT_DIR");
    // With KARDENO_SHOT_DIR=/tmp/s, "a.png" gives /tmp/s/a.png.
    const std::filesystem::path base =
        dir ? std::filesystem::path(dir)
            : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (base / name).string();
}

} // namespace kardeno::test

// Sanitizer builds: system libraries keep caches for the process's life
// (fontconfig's, D-Bus's under X11); they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

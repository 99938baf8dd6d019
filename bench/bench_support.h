// What the benchmarks that make widgets share: the offscreen Qt application,
// made once for the process.
#pragma once

#include <QApplication>

namespace kardeno::bench {

inline void EnsureApplication() {
    static int argc = 1;
    static char arg0[] = "kardeno-bench";
    static char* argv[] = {arg0, nullptr};
    if (QCoreApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

} // namespace kardeno::bench

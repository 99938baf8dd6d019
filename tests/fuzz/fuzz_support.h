// What the fuzz targets share: a check that stops the run with its reason,
// the Qt application, dialogs that answer at once, and a private folder for
// readers that take a file name.
#pragma once

#include "platform/crashlog.h"
#include "platform/dialogs.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kardeno::fuzz {

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// A folder of this process, made on the first call.
inline const std::string& TempDir() {
    static const std::string dir = [] {
        char name[] = "/tmp/kardeno-fuzz-XXXXXX";
        Check(mkdtemp(name) != nullptr, "no temporary folder");
        return std::string(name);
    }();
    return dir;
}

inline std::string WriteTempFile(const std::string& name, std::string_view bytes) {
    const std::string path = TempDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The offscreen Qt application and a dialog service that answers every box
// with its default; it lives for the process and forgets each input's calls.
inline TRecordingDialogService& EnsureApp() {
    static TRecordingDialogService* dialogs = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "kardeno-fuzz";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        SetCrashLogPath(TempDir() + "/crash.log");
        auto* service = new TRecordingDialogService;
        SetDialogService(service);
        return service;
    }();
    dialogs->Clear();
    return *dialogs;
}

} // namespace kardeno::fuzz

// What the fuzz targets share: a check that stops the run with its reason,
// the Qt application, dialogs that answer at once, and a private folder for
// readers that take a file name.
#pragma once

#include "platform/crashlog.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A folder of this process, made on the first call and removed at exit. It
// lies in memory when the system has such a folder: the writers sync every
// file they write, which on a disk costs more than all the rest of an input.
inline const std::string& TempDir() {
    static const std::string dir = [] {
        char inMemory[] = "/dev/shm/kardeno-fuzz-XXXXXX";
        char onDisk[] = "/tmp/kardeno-fuzz-XXXXXX";
        const char* made = mkdtemp(inMemory);
        if (made == nullptr) made = mkdtemp(onDisk);
        Check(made != nullptr, "no temporary folder");
        static const std::string path = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return path;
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

// A cleaned section prefix is never empty, holds no control character, "[",
// "]" or "=", and its sections can be written.
inline void CheckSectionPrefix(const std::string& prefix) {
    Check(!prefix.empty(), "empty prefix");
    for (char c : prefix) {
        const auto u = static_cast<unsigned char>(c);
        Check(u >= 32 && u != 127 && c != '[' && c != ']' && c != '=', "character kept");
    }
    TMemIniFile out("");
    out.WriteString(prefix + "Common", "Left", "0"); // must not raise
}

// What a section reader returned, written and read back, settles after one
// round: the second written section equals the third. write(ini, record)
// writes one section, read(ini) reads it. A record the writer refuses (a font
// name the file may not hold) is passed over.
template <class Record, class Write, class Read>
void CheckSectionSettles(const Record& record, Write write, Read read) {
    auto written = [&](const Record& r) {
        TMemIniFile out("");
        write(out, r);
        return out.ToBytes();
    };
    auto back = [&](const std::string& bytes) {
        TMemIniFile in("");
        in.LoadFromBytes(bytes);
        return read(in);
    };
    std::string first;
    try {
        first = written(record);
    } catch (const EIniFileException&) {
        return;
    }
    const std::string second = written(back(first));
    Check(second == written(back(second)), "a written section reads back otherwise");
}

} // namespace kardeno::fuzz

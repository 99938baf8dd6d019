// Child processes for the tests that start X servers, window managers and
// the whole program: start one with its output in a log, read a command's
// output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kardeno::test {

// Starts argv with the environment env added; stdout and stderr go to log.
// Every other descriptor but keepFd is closed in the child.
inline pid_t SpawnProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::filesystem::path& log, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env)
        putenv(const_cast<char*>(e.c_str()));
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// An X server of one screen ("1280x1024x24") on a display number it picks
// itself, its output in log; the display's number, empty when it did not
// tell one within guardMs. -noreset: the server stays up when its last
// client leaves, as a reset between two clients refuses the next one.
inline std::string SpawnXvfb(const std::string& screen, const std::filesystem::path& log,
                             int guardMs, pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid = SpawnProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset"},
                       {}, log, fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, guardMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number;
}

// The output of a shell command.
inline std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A tool the shell finds on the PATH.
inline bool ToolOnPath(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The program built beside this test program (build/bin/kardeno).
inline std::filesystem::path BuiltProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin" / "kardeno";
}

// Links (else copies) the files beside program into dir, leaving out a
// Velmor.ini (the program prefers a writable one beside itself to the
// user's) and the tone-file maker; an empty text, else what failed.
inline std::string CopyProgramWithoutIni(const std::filesystem::path& program,
                                         const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    for (const fs::directory_entry& e : fs::directory_iterator(program.parent_path())) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name == "Velmor.ini" || name == "kardeno_tonefiles") continue;
        std::error_code ec;
        fs::create_hard_link(e.path(), dir / name, ec);
        if (ec) fs::copy_file(e.path(), dir / name, ec);
        if (ec) return e.path().string() + ": " + ec.message();
    }
    return {};
}

} // namespace kardeno::test

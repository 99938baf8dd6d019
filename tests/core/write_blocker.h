// Makes writing into a directory fail while alive, for root too: the
// directory becomes read-only (which stops ordinary users) and no file may
// grow beyond a size limit (which stops everyone). Files already there keep
// their bytes.
#pragma once

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

class TWriteBlocker {
public:
    TWriteBlocker(const std::string& dir, rlim_t maxFileSize) : dir_(dir) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = maxFileSize;
        setrlimit(RLIMIT_FSIZE, &limit);
        chmod(dir_.c_str(), 0555);
    }
    ~TWriteBlocker() {
        chmod(dir_.c_str(), 0755);
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TWriteBlocker(const TWriteBlocker&) = delete;
    TWriteBlocker& operator=(const TWriteBlocker&) = delete;

private:
    std::string dir_;
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

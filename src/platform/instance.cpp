/*
 * Carries short requests between processes of one user over a Unix stream socket, with a listening
 * server driven by Qt's event loop and a blocking client. Listen claims the socket path under a
 * file lock. Accept then admits connections, ReadFrom collects exactly one frame from each, the
 * handler runs, and Finish sends the four-byte result and closes. Refused, broken or timed-out
 * connections also end in Finish, but without a reply. Since a handler may close or even destroy
 * the server, call-backs find connections by id, and the state shared through alive_ and
 * dispatching_ decides what may still be touched or deleted.
 */
#include "platform/instance.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kardeno {

namespace {

// More connections of our own user at once are closed at acceptance.
constexpr size_t kMaxConnections = 16;

// The caller guarantees four readable bytes. Going through unsigned char keeps bytes above 0x7F
// from being sign-extended: 34 12 00 00 in hex gives 0x1234.
uint32_t GetLE32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Appends the low byte first whatever the host's byte order, so 0x0102 becomes 02 01 00 00.
void PutLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

bool AllowedMessage(uint32_t msg) {
    return msg == INSTANCE_MSG_FIND || msg == INSTANCE_MSG_OPENFILE || msg == INSTANCE_MSG_ACTIVATE;
}

std::string ErrnoText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// The path must leave room for the terminating zero that memset has put there. With the 108-byte
// sun_path of Linux, 107 characters fit and 108 are refused.
bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Creates dir (one level) with mode 0700 and makes sure that it is a real
// directory of ours that nobody else may enter.
bool PreparePrivateDirectory(const std::string& dir, std::string& error) {
    if (::mkdir(dir.c_str(), 0700) == 0) {
        ::chmod(dir.c_str(), 0700); // whatever the umask was
    } else if (errno != EEXIST) {
        error = ErrnoText("cannot create " + dir, errno);
        return false;
    }
    // lstat looks at the entry itself. With stat a symbolic link would be followed, and the link
    // test below could never match.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        error = ErrnoText("cannot examine " + dir, errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = dir + " is a symbolic link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = dir + " is not a directory";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = dir + " belongs to another user";
        return false;
    }
    // The mask includes the setuid, setgid and sticky bits, so 02700 is refused as well as 0755. A
    // directory that existed before is only judged here; its mode is not changed.
    if ((st.st_mode & 07777) != 0700) {
        error = dir + " may be entered by others (mode must be 0700)";
        return false;
    }
    return true;
}

// 0 when a server accepted the connection, else the errno of connect.
int ProbeConnect(const std::string& path) {
    sockaddr_un addr;
    if (!FillAddress(path, addr)) return ENAMETOOLONG;
    // Non-blocking, so that a listener with a full queue yields EAGAIN at once instead of stalling
    // the start of the program.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    int err = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) err = errno;
    ::close(fd);
    return err;
}

// Holds an exclusive flock for the lifetime of the object, waiting in the constructor until
// another holder lets go. The lock file is left on disk: if it were removed, two processes could
// hold locks on different files of the same name.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace

// Uses the runtime directory only when it is an absolute path, and otherwise a directory in /tmp
// with the user id in its name. Trailing slashes are dropped, so "/run/user/1000//" gives
// "/run/user/1000/kardeno/instance".
std::string DefaultInstanceSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string dir = runtime;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        // Without this a runtime directory of "/" would give a path starting with two slashes.
        if (dir == "/") dir.clear();
        return dir + "/kardeno/instance";
    }
    return "/tmp/kardeno-" + std::to_string(::geteuid()) + "/instance";
}

TLocalInstanceServer::TLocalInstanceServer(std::string socketPath)
    : path_(socketPath.empty() ? DefaultInstanceSocketPath() : std::move(socketPath)) {}

TLocalInstanceServer::~TLocalInstanceServer() {
    Close();
}

void TLocalInstanceServer::SetPeerUidReader(TPeerUidReader reader) {
    peerUid_ = std::move(reader);
}

// A failed lookup yields uid_t(-1), which does not match the effective user id in Accept, so the
// connection is closed.
uid_t TLocalInstanceServer::PeerUid(int fd) const {
    if (peerUid_) return peerUid_(fd);
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return uid_t(-1);
    return cred.uid;
}

TListenResult TLocalInstanceServer::Listen() {
    if (Listening()) return TListenResult::Listening;
    error_.clear();
    auto fail = [this](std::string text) {
        error_ = std::move(text);
        return TListenResult::Failed;
    };
    // Socket notifiers work only in a thread that has an event dispatcher; checking first avoids
    // claiming a path that could never be served.
    if (!QAbstractEventDispatcher::instance()) return fail("no event loop in this thread");

    sockaddr_un addr;
    if (!FillAddress(path_, addr)) return fail("socket path empty or too long: " + path_);
    size_t slash = path_.rfind('/');
    if (slash == std::string::npos || slash == 0) return fail("socket path not absolute: " + path_);
    // This comes before the lock because the lock file lives in the same directory.
    if (!PreparePrivateDirectory(path_.substr(0, slash), error_)) return TListenResult::Failed;

    // Two instances starting together must not remove each other's socket.
    FileLock lock(path_ + ".lock");
    if (!lock.Ok()) return fail(ErrnoText("cannot lock " + path_ + ".lock", errno));

    // The lock is held until this function returns, so probing, removing, binding and listening
    // form one step for competing starters.
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(path_ + " exists and is not a socket");
        int err = ProbeConnect(path_);
        // EAGAIN means that the listener's queue is full, which still proves that somebody is
        // listening. ECONNREFUSED means a socket file without a listener, and ENOENT that the file
        // vanished after lstat, as when a server closes, since Close does not take the lock.
        if (err == 0 || err == EAGAIN || err == EINPROGRESS) return TListenResult::OtherInstance;
        if (err != ECONNREFUSED && err != ENOENT)
            return fail(ErrnoText("cannot probe " + path_, err));
        // The socket of an instance that no longer runs.
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
            return fail(ErrnoText("cannot remove the stale " + path_, errno));
    } else if (errno != ENOENT) {
        return fail(ErrnoText("cannot examine " + path_, errno));
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(ErrnoText("cannot create a socket", errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        ::close(fd);
        return fail(ErrnoText("cannot bind " + path_, err));
    }
    // The directory keeps others out meanwhile.
    if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &st) != 0 ||
        ::listen(fd, 16) != 0) {
        int err = errno;
        ::unlink(path_.c_str());
        ::close(fd);
        return fail(ErrnoText("cannot listen on " + path_, err));
    }
    listenFd_ = fd;
    // Device and inode identify the socket file just bound, so that Close can tell it from a later
    // one at the same path.
    sockDev_ = st.st_dev;
    sockIno_ = st.st_ino;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(listenNotifier_, &QSocketNotifier::activated, [this] { Accept(); });
    return TListenResult::Listening;
}

void TLocalInstanceServer::Close() {
    for (auto& [id, conn] : conns_)
        Dispose(conn);
    conns_.clear();
    if (listenNotifier_) {
        listenNotifier_->setEnabled(false);
        QObject::disconnect(listenNotifier_, nullptr, nullptr, nullptr);
        // Close may run inside this notifier's own signal, where deleting the sender directly
        // would leave Qt using freed memory.
        if (dispatching_ > 0)
            listenNotifier_->deleteLater();
        else
            delete listenNotifier_;
        listenNotifier_ = nullptr;
    }
    if (listenFd_ >= 0) {
        struct stat st {};
        // Another process may have replaced the file meanwhile; its socket must stay.
        if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == sockDev_ && st.st_ino == sockIno_)
            ::unlink(path_.c_str());
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

// Counts the notifier and timer call-backs running, so that a connection
// closed inside one of them is deleted later, not under Qt's feet. It must not
// touch a server destroyed by the handler meanwhile.
class TLocalInstanceServer::DispatchScope {
public:
    explicit DispatchScope(TLocalInstanceServer* s) : server_(s), alive_(s->alive_) {
        ++server_->dispatching_;
    }
    ~DispatchScope() {
        // Once the token has expired, server_ dangles and the counter no longer exists.
        if (!alive_.expired()) --server_->dispatching_;
    }
    bool ServerAlive() const { return !alive_.expired(); }

private:
    TLocalInstanceServer* server_;
    std::weak_ptr<int> alive_;
};

void TLocalInstanceServer::Accept() {
    DispatchScope scope(this);
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return; // EAGAIN: nothing more waiting; else try again on the next wake-up
        }
        // Checked before any byte is read or any entry is made in conns_.
        if (PeerUid(fd) != ::geteuid() || conns_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        // The call-backs capture this id rather than a pointer or descriptor. An entry may be gone
        // when they run, and descriptor numbers are soon reused.
        int id = nextId_++;
        TConnection& conn = conns_[id];
        conn.fd = fd;
        conn.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(conn.notifier, &QSocketNotifier::activated, [this, id] {
            DispatchScope inner(this);
            ReadFrom(id);
        });
        conn.timer = new QTimer;
        conn.timer->setSingleShot(true);
        QObject::connect(conn.timer, &QTimer::timeout, [this, id] {
            DispatchScope inner(this);
            Finish(id, nullptr);
        });
        // Started once and not renewed by arriving bytes, so the limit covers the whole frame and
        // a slow sender cannot stretch it.
        conn.timer->start(timeoutMs_);
        ReadFrom(id); // the frame may be waiting already
        // ReadFrom may have run the handler, so conn must not be used from here on. ServerAlive
        // has to be asked first, since Listening needs a live object.
        if (!scope.ServerAlive() || !Listening()) return;
    }
}

// Sets need to the bytes still missing, first for the header and then for the whole frame. With a
// declared length of 5 and the header plus 2 bytes received, need is 3 and the result is Short. On
// Refused, need is left as it was.
TFrameCheck CheckInstanceFrame(std::string_view received, size_t& need) {
    if (received.size() < INSTANCE_HEADER_SIZE) {
        need = INSTANCE_HEADER_SIZE - received.size();
        return TFrameCheck::Short;
    }
    const uint32_t msg = GetLE32(received.data());
    const uint32_t length = GetLE32(received.data() + 8);
    // Decided from the header alone, before any payload is buffered. The limit also bounds the sum
    // below.
    if (!AllowedMessage(msg) || length > INSTANCE_MAX_PAYLOAD) return TFrameCheck::Refused;
    const size_t frame = INSTANCE_HEADER_SIZE + size_t(length);
    if (received.size() > frame) return TFrameCheck::Refused;
    need = frame - received.size();
    return need == 0 ? TFrameCheck::Complete : TFrameCheck::Short;
}

void TLocalInstanceServer::ReadFrom(int id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    TConnection& conn = it->second;
    for (;;) {
        size_t need = 0;
        const TFrameCheck check = CheckInstanceFrame(conn.buffer, need);
        if (check == TFrameCheck::Refused) {
            Finish(id, nullptr);
            return;
        }
        if (check == TFrameCheck::Complete) break;
        char chunk[INSTANCE_MAX_FRAME];
        // Asking for no more than need keeps the buffer from running past the frame. The first
        // pass starts with an empty buffer and so asks for the header.
        ssize_t n = ::recv(conn.fd, chunk, std::min(need, sizeof chunk), 0);
        if (n > 0) {
            conn.buffer.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return; // more to come
        Finish(id, nullptr); // the peer ended early, or an error
        return;
    }

    // A complete frame: this connection reads no more while the handler runs,
    // even when the handler runs an event loop of its own.
    conn.notifier->setEnabled(false);
    // A handler may take longer than the time allowed for receiving; a timeout in its nested event
    // loop would drop the connection before the answer.
    conn.timer->stop();
    const uint32_t msg = GetLE32(conn.buffer.data());
    const uint32_t wparam = GetLE32(conn.buffer.data() + 4);
    // Copied out, because conn dangles if the handler closes the server.
    const std::string payload = conn.buffer.substr(INSTANCE_HEADER_SIZE);
    std::weak_ptr<int> alive = alive_;
    // Local copies keep both functions alive while they run, even if the handler replaces them or
    // destroys the server.
    THandler handler = OnMessage;
    TExceptionHandler onException = OnException;
    uint32_t result = 0;
    try {
        if (handler) result = handler(msg, wparam, payload);
    } catch (...) {
        // Closed without an answer before the exception is reported, so the sender need not wait
        // for onException, which may itself run long.
        if (!alive.expired()) Finish(id, nullptr);
        if (onException) {
            onException(std::current_exception());
        } else {
            try {
                // Rethrows the exception being handled, only to learn its type for the message.
                throw;
            } catch (const std::exception& e) {
                qWarning("instance request %u failed: %s", msg, e.what());
            } catch (...) {
                qWarning("instance request %u failed", msg);
            }
        }
        return;
    }
    // If the handler closed the server but did not destroy it, Finish finds no entry and does
    // nothing.
    if (!alive.expired()) Finish(id, &result);
}

// A null answer closes the connection without a reply. An unknown id is ignored, so finishing
// twice does no harm.
void TLocalInstanceServer::Finish(int id, const uint32_t* answer) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    if (answer) {
        std::string bytes;
        PutLE32(bytes, *answer);
        // Four bytes always fit into the empty send buffer of a new connection.
        while (::send(it->second.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 &&
               errno == EINTR) {
        }
    }
    // Taken out of the map before it is disposed of, so that no lookup can find a half-closed
    // connection.
    TConnection conn = std::move(it->second);
    conns_.erase(it);
    Dispose(conn);
}

void TLocalInstanceServer::Dispose(TConnection& conn) {
    // Disabled and stopped before the descriptor closes, so that nothing
    // watches a closed descriptor while a deferred deletion is pending.
    if (conn.notifier) conn.notifier->setEnabled(false);
    if (conn.timer) conn.timer->stop();
    for (QObject* obj : {static_cast<QObject*>(conn.notifier), static_cast<QObject*>(conn.timer)}) {
        if (!obj) continue;
        // An object waiting for deferred deletion may outlive the server, and its lambda holds a
        // raw this.
        QObject::disconnect(obj, nullptr, nullptr, nullptr);
        if (dispatching_ > 0)
            obj->deleteLater();
        else
            delete obj;
    }
    conn.notifier = nullptr;
    conn.timer = nullptr;
    if (conn.fd >= 0) ::close(conn.fd);
    conn.fd = -1;
}

// Returns true only when all four reply bytes arrive, and only then writes *answer. A refused
// frame, a handler that threw and an absent server all look the same to the caller: false.
bool SendInstanceFrame(const std::string& path, uint32_t msg, uint32_t wparam,
                       const std::string& payload, uint32_t* answer, int timeoutMs) {
    sockaddr_un addr;
    if (!FillAddress(path, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // 1500 ms becomes 1 s and 500000 µs. The limit applies to each blocking socket call, not to
    // the exchange as a whole, and zero means no limit.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string frame;
        PutLE32(frame, msg);
        PutLE32(frame, wparam);
        PutLE32(frame, uint32_t(payload.size()));
        frame += payload;
        size_t sent = 0;
        while (sent < frame.size()) {
            // A stream socket may take only part of the frame, hence the loop. MSG_NOSIGNAL turns
            // a closed peer into an error instead of a SIGPIPE that would end the process.
            ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += size_t(n);
        }
        char reply[4];
        size_t got = 0;
        while (got < sizeof reply) {
            ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got == sizeof reply) {
            if (answer) *answer = GetLE32(reply);
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace kardeno

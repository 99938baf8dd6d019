/*
 * Runs a TLocalInstanceServer on a real Unix socket below a fresh temporary directory and checks
 * what a client gets back, what the handler sees and what is left on disk. The server lives on the
 * test's own thread, so a frame is read and answered while that thread spins its Qt event loop.
 * Send does this around the client function SendInstanceFrame running on a second thread; Connect,
 * SendRaw and AwaitReply put raw bytes on the socket from the test's thread, for frames that
 * SendInstanceFrame would not produce. The fixture's handler records its calls and answers with a
 * sum, so one exchange can be checked from both ends.
 */
#include <gtest/gtest.h>

#include "platform/instance.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kardeno;

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so all of them
// are static. The first call constructs the application; SetUp calls this before every test and
// gets the same one.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_instance";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// value counts only when answered is true: an answer of 0 looks the same as the default.
struct Reply {
    bool answered = false;
    uint32_t value = 0;
};

// The longest a test waits for an answer: only a guard against a hang, far
// beyond what a loaded machine takes.
constexpr int kHangGuardMs = 2 * 60 * 1000;

// Sends from another thread, as another process would, while this thread's
// event loop serves the socket. A refused frame ends at once: the server
// closes the connection.
Reply Send(const std::string& path, uint32_t msg, uint32_t wparam, const std::string& payload) {
    Reply reply;
    QEventLoop loop;
    std::thread client([&] {
        // The client thread writes reply without a lock, because this thread reads it only after
        // join.
        reply.answered =
            SendInstanceFrame(path, msg, wparam, payload, &reply.value, kHangGuardMs);
        // The loop belongs to the other thread, so quit is queued to it. If the client finishes
        // before exec starts, the queued call waits and still ends the loop; a direct quit that
        // early would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    client.join();
    return reply;
}

// Builds the wire form: message, wparam and payload length as 32-bit words, lowest byte first,
// then the payload. 1025 is 0x0401 and goes out as 01 04 00 00. The length word starts at offset 8
// and the payload at offset 12.
std::string Frame(uint32_t msg, uint32_t wparam, const std::string& payload) {
    std::string out;
    for (uint32_t v : {msg, wparam, uint32_t(payload.size())})
        for (int i = 0; i < 4; ++i)
            out.push_back(char(v >> (8 * i)));
    return out + payload;
}

// Returns a descriptor the caller must close, or -1. Connecting to a listening Unix stream socket
// completes without waiting for accept, so this works on the thread that also serves the socket.
int Connect(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendRaw(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
    // would kill the test run. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Runs this thread's event loop until the server answers or closes fd; the
// guard timer only ends a test that hangs.
std::optional<uint32_t> AwaitReply(int fd) {
    QEventLoop loop;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    // With the loop as its context, the timer is dropped when the loop is destroyed and cannot
    // fire into a later test.
    QTimer::singleShot(kHangGuardMs, &loop, &QEventLoop::quit);
    loop.exec();
    unsigned char b[4];
    // A closed connection gives 0 and a guard time-out gives -1, as MSG_DONTWAIT keeps recv from
    // blocking; both become nullopt.
    if (::recv(fd, b, sizeof b, MSG_DONTWAIT) != 4) return std::nullopt;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

mode_t ModeOf(const std::string& path) {
    // lstat reports a symbolic link as itself, so a link cannot pass for the directory or socket
    // behind it. On failure the zeroed mode fails the type checks too.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

struct Call {
    uint32_t msg, wparam;
    std::string payload;
    bool onGuiThread;
};

// dir_ is only named here, not created: a plain Start shows that the server makes it, and tests
// that need a special directory prepare it first.
class InstanceServer : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
        char tmpl[] = "/tmp/kinstance-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        dir_ = base_ + "/kardeno";
        path_ = dir_ + "/instance";
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    // A server answering msg + wparam + payload length and recording calls.
    std::unique_ptr<TLocalInstanceServer> Start() {
        auto server = std::make_unique<TLocalInstanceServer>(path_);
        // The handler captures the fixture and writes to calls_, so a server must not outlive its
        // test. For 1025, 0 and "/tmp/a.set" it answers 1025 + 0 + 10 = 1035.
        server->OnMessage = [this](uint32_t msg, uint32_t wparam, const std::string& payload) {
            calls_.push_back({msg, wparam, payload,
                              QThread::currentThread() == QCoreApplication::instance()->thread()});
            return msg + wparam + uint32_t(payload.size());
        };
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(server->Listen(), TListenResult::Listening) << server->ErrorText();
        return server;
    }

    std::string base_, dir_, path_;
    std::vector<Call> calls_;
};

TEST_F(InstanceServer, AcceptedFramesReachTheHandlerOnTheGuiThreadAndAreAnswered) {
    auto server = Start();
    struct Case {
        uint32_t msg, wparam;
        std::string payload;
    };
    // The second case is a bare header whose correct answer is 0, so only reply.answered tells it
    // from silence.
    const Case cases[] = {
        {1025, 0, "/tmp/a.set"},
        {0, 0, ""},
        {1455, 1, "/home/u/b.set\nsecond line"},
        {1025, 0, std::string(INSTANCE_MAX_PAYLOAD, 'x')}, // exactly 4096 bytes in all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        calls_.clear();
        Reply reply = Send(path_, c.msg, c.wparam, c.payload);
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].msg, c.msg);
        EXPECT_EQ(calls_[0].wparam, c.wparam);
        EXPECT_EQ(calls_[0].payload, c.payload);
        EXPECT_TRUE(calls_[0].onGuiThread);
        EXPECT_TRUE(reply.answered);
        EXPECT_EQ(reply.value, c.msg + c.wparam + c.payload.size());
    }
    EXPECT_EQ(server->PendingConnections(), 0);
}

TEST_F(InstanceServer, RejectedFramesEndTheConnectionUnanswered) {
    struct Case {
        const char* what;
        uint32_t msg;
        size_t payloadSize;
        bool foreignPeer;
    };
    const Case cases[] = {
        {"peer of another user", 1025, 10, true},
        {"5000-byte frame", 1025, 5000 - INSTANCE_HEADER_SIZE, false},
        {"4097-byte frame", 1455, INSTANCE_MAX_PAYLOAD + 1, false},
        {"length word near 4 GB", 0, 0, false}, // header only, length patched below
        {"unknown message", 1036, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls_.clear();
        // Each case gets its own server, so the replaced uid reader does not carry over to the
        // next one.
        auto server = Start();
        std::vector<int> credentialFds;
        if (c.foreignPeer)
            server->SetPeerUidReader([&](int fd) {
                credentialFds.push_back(fd);
                return ::geteuid() + 1; // differs also when the tests run as root
            });
        Reply reply;
        // The case is picked by the first word of its description; rewording that text would send
        // it down the other branch.
        if (std::string(c.what).starts_with("length")) {
            int fd = Connect(path_);
            ASSERT_GE(fd, 0);
            std::string header = Frame(c.msg, 0, "");
            // The length becomes 4294967295 with no payload behind it, so the refusal must come
            // from the header alone. Adding the 12 header bytes in 32 bits would wrap to 11 and
            // look small.
            header.replace(8, 4, "\xFF\xFF\xFF\xFF");
            SendRaw(fd, header);
            reply.answered = AwaitReply(fd).has_value();
            ::close(fd);
        } else {
            reply = Send(path_, c.msg, 0, std::string(c.payloadSize, 'p'));
        }
        EXPECT_FALSE(reply.answered);
        EXPECT_TRUE(calls_.empty());
        EXPECT_EQ(server->PendingConnections(), 0);
        if (c.foreignPeer) {
            ASSERT_EQ(credentialFds.size(), 1u);
            EXPECT_GE(credentialFds[0], 0);
        }
    }
}

TEST_F(InstanceServer, FrameArrivingInPiecesIsAssembled) {
    auto server = Start();
    int fd = Connect(path_);
    ASSERT_GE(fd, 0);
    // The 22 bytes are cut inside wparam, after 6, and inside the payload, after 15: the second
    // piece completes the header and brings 3 of the 10 payload bytes.
    const std::string frame = Frame(1025, 3, "/tmp/a.set");
    SendRaw(fd, frame.substr(0, 6));
    QCoreApplication::processEvents(); // accepts and reads the first piece
    EXPECT_EQ(server->PendingConnections(), 1);
    EXPECT_TRUE(calls_.empty());
    SendRaw(fd, frame.substr(6, 9));
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls_.empty());
    SendRaw(fd, frame.substr(15));
    auto reply = AwaitReply(fd);
    ::close(fd);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].payload, "/tmp/a.set");
    EXPECT_EQ(reply, std::optional<uint32_t>(1025 + 3 + 10));
}

TEST_F(InstanceServer, IncompleteFrameTimesOutUncalled) {
    auto server = Start();
    server->SetReadTimeout(0); // the time-out's timer fires on the next loop pass
    int fd = Connect(path_);
    ASSERT_GE(fd, 0);
    // 20 of 22 bytes: the header is whole and promises 10 payload bytes, but 8 arrive.
    SendRaw(fd, Frame(1025, 0, "/tmp/a.set").substr(0, 20));
    EXPECT_FALSE(AwaitReply(fd).has_value());
    ::close(fd);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(server->PendingConnections(), 0);
}

TEST_F(InstanceServer, SocketIsPrivateToItsUser) {
    auto server = Start();
    EXPECT_TRUE(S_ISDIR(ModeOf(dir_)));
    // The mask also covers the set-id and sticky bits, which must be clear as well.
    EXPECT_EQ(ModeOf(dir_) & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(ModeOf(path_)));
    EXPECT_EQ(ModeOf(path_) & 07777, 0600u);
    server.reset();
    EXPECT_FALSE(std::filesystem::exists(path_)); // removed with the server
}

TEST_F(InstanceServer, RefusesADirectoryOthersCouldReach) {
    struct Case {
        const char* what;
        std::function<bool()> prepare; // false: cannot be set up here
    };
    const std::string other = base_ + "/other";
    const Case cases[] = {
        {"mode 0755",
         [&] { return ::mkdir(dir_.c_str(), 0700) == 0 && ::chmod(dir_.c_str(), 0755) == 0; }},
        {"symbolic link to a private directory",
         [&] {
             return ::mkdir(other.c_str(), 0700) == 0 &&
                    ::symlink(other.c_str(), dir_.c_str()) == 0;
         }},
        {"a file", [&] { return bool(std::ofstream(dir_)); }},
        {"owned by another user", // only root can give it away
         [&] {
             return ::mkdir(dir_.c_str(), 0700) == 0 &&
                    ::chown(dir_.c_str(), ::geteuid() + 1, uid_t(-1)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all on a symbolic link removes the link and not its target, so other is cleared
        // separately.
        std::filesystem::remove_all(dir_);
        std::filesystem::remove_all(other);
        if (!c.prepare()) continue;
        TLocalInstanceServer server(path_);
        EXPECT_EQ(server.Listen(), TListenResult::Failed);
        EXPECT_FALSE(server.ErrorText().empty());
        // Nothing may have been created through the symbolic link.
        EXPECT_FALSE(std::filesystem::exists(other + "/instance"));
        EXPECT_FALSE(server.Listening());
    }
}

TEST_F(InstanceServer, SecondServerFindsTheLiveFirst) {
    auto first = Start();
    TLocalInstanceServer second(path_);
    EXPECT_EQ(second.Listen(), TListenResult::OtherInstance);
    EXPECT_FALSE(second.Listening());
    // The first still answers; its socket was left in place.
    EXPECT_TRUE(Send(path_, 0, 0, "").answered);
    EXPECT_EQ(first->PendingConnections(), 0); // the probe ended without a frame
    first.reset();
    EXPECT_EQ(second.Listen(), TListenResult::Listening) << second.ErrorText();
}

TEST_F(InstanceServer, LeftoverSocketOfADeadInstanceIsReplaced) {
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path_.copy(addr.sun_path, sizeof addr.sun_path - 1);
    int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(dead); // the file stays, nobody listens
    ASSERT_TRUE(S_ISSOCK(ModeOf(path_)));

    auto server = Start();
    Reply reply = Send(path_, 1025, 0, "/tmp/a.set");
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(calls_.size(), 1u);
    // bind gave the old file a mode that depends on the umask, so 0600 is checked again on the
    // replacement.
    EXPECT_EQ(ModeOf(path_) & 07777, 0600u);
}

TEST_F(InstanceServer, FileInPlaceOfTheSocketIsLeftAlone) {
    ASSERT_EQ(::mkdir(dir_.c_str(), 0700), 0);
    std::ofstream(path_) << "";
    TLocalInstanceServer server(path_);
    EXPECT_EQ(server.Listen(), TListenResult::Failed);
    EXPECT_TRUE(std::filesystem::is_regular_file(path_));
}

TEST_F(InstanceServer, HandlerExceptionGoesToOnExceptionAndTheServerGoesOn) {
    auto server = Start();
    std::string caught;
    // The return type is spelled out because a lambda that only throws would deduce void, which
    // does not fit the handler's type.
    server->OnMessage = [](uint32_t, uint32_t, const std::string& payload) -> uint32_t {
        throw std::runtime_error("Error opening " + payload);
    };
    server->OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            caught = x.what();
        }
    };
    EXPECT_FALSE(Send(path_, 1025, 0, "/tmp/a.set").answered);
    EXPECT_EQ(caught, "Error opening /tmp/a.set");
    server->OnMessage = [](uint32_t, uint32_t, const std::string&) { return 5u; };
    Reply reply = Send(path_, 0, 0, "");
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.value, 5u);
}

TEST_F(InstanceServer, HandlerMayDestroyTheServer) {
    auto server = Start();
    server->OnMessage = [&](uint32_t, uint32_t, const std::string&) {
        // This destroys the object that holds the running handler, so nothing captured is touched
        // afterwards. The returned 1 never reaches the client.
        server.reset();
        return 1u;
    };
    EXPECT_FALSE(Send(path_, 1025, 0, "/tmp/a.set").answered);
    EXPECT_EQ(server, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path_));
    QCoreApplication::processEvents(); // deferred deletions run cleanly
}

TEST(InstanceSocketPath, FollowsXdgRuntimeDir) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string fallback = "/tmp/kardeno-" + std::to_string(::geteuid()) + "/instance";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000/", 1);
    EXPECT_EQ(DefaultInstanceSocketPath(), "/run/user/1000/kardeno/instance");
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    // A relative value is treated as if the variable were unset.
    EXPECT_EQ(DefaultInstanceSocketPath(), fallback);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(DefaultInstanceSocketPath(), fallback);
    EXPECT_EQ(TLocalInstanceServer().SocketPath(), fallback);
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved, 1);
}

} // namespace

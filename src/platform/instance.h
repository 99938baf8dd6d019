// The per-user local socket through which other processes of the same user
// ask whether the program runs, make it open a file or bring it to the front.
//
// A request is one frame: three little-endian 32-bit words (message number,
// WParam, payload length) followed by the payload bytes. The answer is one
// little-endian 32-bit word, the handler's result; then the connection ends.
// Only the messages 0 (find instance), 1025 (open file) and 1455 (restore and
// open) are taken. A frame larger than 4096 bytes, another message number, a
// peer of another user or a frame not complete within the read time-out ends
// the connection unanswered, without calling the handler.
//
// The socket lives in a directory only its user may enter; the server refuses
// to listen in a directory that is not ours, not mode 0700 or a symbolic link.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class QSocketNotifier;
class QTimer;

namespace kardeno {

constexpr uint32_t INSTANCE_MSG_FIND = 0;
constexpr uint32_t INSTANCE_MSG_OPENFILE = 1025;
constexpr uint32_t INSTANCE_MSG_ACTIVATE = 1455;
// Header and payload together.
constexpr uint32_t INSTANCE_MAX_FRAME = 4096;
constexpr uint32_t INSTANCE_HEADER_SIZE = 12;
constexpr uint32_t INSTANCE_MAX_PAYLOAD = INSTANCE_MAX_FRAME - INSTANCE_HEADER_SIZE;

// What the bytes a connection received so far hold: a complete frame, a
// frame still short of need bytes, or a frame the server refuses (a message
// it does not take, a payload over INSTANCE_MAX_PAYLOAD, or bytes beyond the
// frame). The server never reads beyond need, so a frame ends its bytes.
enum class TFrameCheck { Complete, Short, Refused };
TFrameCheck CheckInstanceFrame(std::string_view received, size_t& need);

// $XDG_RUNTIME_DIR/kardeno/instance when the variable holds an absolute path,
// else /tmp/kardeno-<uid>/instance.
std::string DefaultInstanceSocketPath();

enum class TListenResult {
    Listening,     // this process now answers on the socket
    OtherInstance, // a live instance already listens there
    Failed,        // see ErrorText()
};

class TLocalInstanceServer {
public:
    using THandler =
        std::function<uint32_t(uint32_t msg, uint32_t wparam, const std::string& payload)>;
    // The uid of the process at the other end of a connected socket;
    // (uid_t)-1 when it cannot be read.
    using TPeerUidReader = std::function<uid_t(int fd)>;
    using TExceptionHandler = std::function<void(std::exception_ptr)>;

    // An empty path means DefaultInstanceSocketPath().
    explicit TLocalInstanceServer(std::string socketPath = {});
    TLocalInstanceServer(const TLocalInstanceServer&) = delete;
    TLocalInstanceServer& operator=(const TLocalInstanceServer&) = delete;
    // Stops listening and removes the socket file when it is still ours.
    ~TLocalInstanceServer();

    // Creates and checks the socket's directory, replaces the socket file of
    // an instance that no longer runs, and listens. Frames are handled by the
    // event loop of the thread that calls Listen (the GUI thread).
    TListenResult Listen();
    void Close();
    bool Listening() const { return listenFd_ >= 0; }
    const std::string& SocketPath() const { return path_; }
    const std::string& ErrorText() const { return error_; }

    // Called once per accepted frame, on the GUI thread.
    THandler OnMessage;
    // Gets what the handler throws; that request stays unanswered. Without
    // it the exception is reported as a warning.
    TExceptionHandler OnException;

    // Tests replace the SO_PEERCRED read and shorten the read time-out
    // (milliseconds from the connection's acceptance to a complete frame).
    void SetPeerUidReader(TPeerUidReader reader);
    void SetReadTimeout(int ms) { timeoutMs_ = ms; }
    // Connections accepted and not yet finished.
    int PendingConnections() const { return int(conns_.size()); }

private:
    struct TConnection {
        int fd = -1;
        std::string buffer;
        QSocketNotifier* notifier = nullptr;
        QTimer* timer = nullptr;
    };

    class DispatchScope;

    void Accept();
    void ReadFrom(int id);
    void Finish(int id, const uint32_t* answer);
    void Dispose(TConnection& conn);
    uid_t PeerUid(int fd) const;

    std::string path_;
    std::string error_;
    int listenFd_ = -1;
    dev_t sockDev_ = 0;
    ino_t sockIno_ = 0;
    QSocketNotifier* listenNotifier_ = nullptr;
    std::map<int, TConnection> conns_;
    int nextId_ = 1;
    int timeoutMs_ = 1000;
    int dispatching_ = 0;
    TPeerUidReader peerUid_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Sends one frame and waits up to timeoutMs for the answer, blocking. True
// with *answer set when answered; false when the connection failed or ended
// unanswered. The program never sends; this serves tests and tools, which must
// not call it on the thread whose event loop serves the socket.
bool SendInstanceFrame(const std::string& path, uint32_t msg, uint32_t wparam,
                       const std::string& payload, uint32_t* answer, int timeoutMs = 2000);

} // namespace kardeno

#include "platform/messages.h"

#include "platform/application.h"
#include "platform/sysutils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kardeno {

namespace {

struct THandleEntry {
    std::shared_ptr<TWndMethod> Method;
    TObject* Owner = nullptr;
};

struct TPosted {
    HWND Handle = 0;
    TMessage Message;
};

class TMessagePump;

// Everything shared between threads, behind one mutex.
struct TMessageState {
    std::mutex Lock;
    std::unordered_map<HWND, THandleEntry> Handles;
    HWND NextHandle = 0x1000; // small integers are never valid handles
    std::deque<TPosted> Queue;
    TMessagePump* Pump = nullptr;
    bool WakePending = false;
    std::map<std::string, UINT> Registered; // upper-case name -> number
    UINT NextRegistered = 0xC000;
};

TMessageState& State() {
    static TMessageState* state = new TMessageState; // lives as long as any thread
    return *state;
}

const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the GUI thread; a wake event makes it deliver the queue.
class TMessagePump : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != WakeEventType) return QObject::event(e);
        {
            std::lock_guard<std::mutex> g(State().Lock);
            State().WakePending = false;
        }
        DispatchPostedMessages();
        return true;
    }
};

// Posts a wake event unless one is on its way; caller holds the lock.
void WakeLocked(TMessageState& s) {
    if (s.Pump && !s.WakePending && !s.Queue.empty()) {
        s.WakePending = true;
        QCoreApplication::postEvent(s.Pump, new QEvent(WakeEventType));
    }
}

std::string MessageEventName(UINT msg) {
    return "message " + std::to_string(msg);
}

// Calls the window procedure; an exception is reported and ends only this
// delivery.
void Deliver(const std::shared_ptr<TWndMethod>& method, TObject* owner, TMessage& m) {
    try {
        (*method)(m);
    } catch (...) {
        Application.HandleException(owner, MessageEventName(m.Msg));
    }
}

bool IsGuiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace detail {

void EnsureMessagePump() {
    auto& s = State();
    if (!IsGuiThread() || s.Pump) return; // only the GUI thread sets Pump
    auto* pump = new TMessagePump;        // lives for the process
    std::lock_guard<std::mutex> g(s.Lock);
    s.Pump = pump;
    WakeLocked(s);
}

HWND AllocateWindowHandle(TWndMethod method, TObject* owner) {
    EnsureMessagePump();
    auto& s = State();
    std::lock_guard<std::mutex> g(s.Lock);
    HWND h = s.NextHandle++;
    s.Handles[h] = THandleEntry{std::make_shared<TWndMethod>(std::move(method)), owner};
    return h;
}

TObject* HandleOwner(HWND handle) {
    auto& s = State();
    std::lock_guard<std::mutex> g(s.Lock);
    auto it = s.Handles.find(handle);
    return it == s.Handles.end() ? nullptr : it->second.Owner;
}

} // namespace detail

HWND AllocateHWnd(TWndMethod method) {
    return detail::AllocateWindowHandle(std::move(method), nullptr);
}

void DeallocateHWnd(HWND handle) {
    auto& s = State();
    std::shared_ptr<TWndMethod> keep; // destroyed outside the lock
    std::lock_guard<std::mutex> g(s.Lock);
    auto it = s.Handles.find(handle);
    if (it == s.Handles.end()) return;
    keep = std::move(it->second.Method);
    s.Handles.erase(it);
}

bool IsWindow(HWND handle) {
    auto& s = State();
    std::lock_guard<std::mutex> g(s.Lock);
    return s.Handles.count(handle) != 0;
}

bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto& s = State();
    std::lock_guard<std::mutex> g(s.Lock);
    if (!s.Handles.count(handle)) return false;
    s.Queue.push_back(TPosted{handle, TMessage{msg, wParam, lParam, 0}});
    WakeLocked(s);
    return true;
}

LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<TWndMethod> method;
    TObject* owner = nullptr;
    {
        auto& s = State();
        std::lock_guard<std::mutex> g(s.Lock);
        auto it = s.Handles.find(handle);
        if (it == s.Handles.end()) return 0;
        method = it->second.Method;
        owner = it->second.Owner;
    }
    TMessage m{msg, wParam, lParam, 0};
    Deliver(method, owner, m);
    return m.Result;
}

int DispatchPostedMessages() {
    // Nothing more is delivered while the program ends.
    if (Application.Ending()) return 0;
    detail::EnsureMessagePump();
    auto& s = State();
    size_t budget;
    {
        std::lock_guard<std::mutex> g(s.Lock);
        budget = s.Queue.size();
    }
    int delivered = 0;
    // Take one message at a time from the head: a handler may run a nested
    // loop that delivers the following ones itself.
    for (; budget > 0 && !Application.Ending(); --budget) {
        TPosted p;
        std::shared_ptr<TWndMethod> method;
        TObject* owner = nullptr;
        {
            std::lock_guard<std::mutex> g(s.Lock);
            if (s.Queue.empty()) break;
            p = s.Queue.front();
            s.Queue.pop_front();
            auto it = s.Handles.find(p.Handle);
            if (it == s.Handles.end()) continue; // the target died: dropped
            method = it->second.Method;
            owner = it->second.Owner;
        }
        Deliver(method, owner, p.Message);
        ++delivered;
    }
    std::lock_guard<std::mutex> g(s.Lock);
    WakeLocked(s);
    return delivered;
}

size_t PostedMessageCount() {
    auto& s = State();
    std::lock_guard<std::mutex> g(s.Lock);
    return s.Queue.size();
}

UINT RegisterWindowMessage(std::string_view name) {
    if (name.empty()) return 0;
    auto& s = State();
    std::string key = UpperCase(name);
    std::lock_guard<std::mutex> g(s.Lock);
    auto it = s.Registered.find(key);
    if (it != s.Registered.end()) return it->second;
    if (s.NextRegistered > 0xFFFF) return 0;
    UINT n = s.NextRegistered++;
    s.Registered.emplace(std::move(key), n);
    return n;
}

} // namespace kardeno

/*
 * Finds the parallel ports in the proc tree and moves bytes to and from the registers of the one
 * that is claimed. TPortAccess turns addresses into register numbers and passes them to its
 * backend, which it creates on first use if none was set. The backends then go through ppdev or
 * ioperm, or just keep a log. A successful TPortAccess::Claim must come first: it moves FWindow
 * onto the port, and until then every address falls outside. Release moves the window away again
 * before the backend gives up the port.
 */
#include "platform/portaccess.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define KARDENO_HAVE_IOPERM 1
#else
// Without sys/io.h there is no ioperm, inb or outb; TIopermBackend still compiles but refuses
// every claim.
#define KARDENO_HAVE_IOPERM 0
#endif

namespace kardeno {

namespace {

// The result ends in a slash, so callers can append "proc/..." or "dev/..." directly. An empty
// root means the running system.
std::string WithSlash(const std::string& root) {
    if (root.empty()) return "/";
    return root.back() == '/' ? root : root + "/";
}

// "parport<n>" -> n, else -1.
int ParportNumber(const std::string& name) {
    static const std::string prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before the multiplication, so n reaches at most 1000 * 10 + 9 and
        // cannot overflow. "parport12" gives 1, then 12; "parport_pc" fails at its first character
        // after the prefix.
        if (name[i] < '0' || name[i] > '9' || n > 1000) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// A base address that fits the 16-bit I/O space and leaves room for the
// three registers; else 0.
uint16_t ValidBase(unsigned long value) {
    // 0xFFFD is the highest base, as its third register is at 0xFFFF, the last 16-bit address.
    return value > 0 && value <= 0xFFFD ? static_cast<uint16_t>(value) : 0;
}

} // namespace

std::vector<TParallelPortInfo> ListParallelPorts(const std::string& rootIn) {
    namespace fs = std::filesystem;
    const std::string root = WithSlash(rootIn);
    // The map folds both sources into one entry per port and keeps the result ordered by number.
    std::map<int, uint16_t> ports; // number -> base (0 unknown)

    std::error_code ec;
    // With an error code a missing directory yields an empty loop instead of an exception, and
    // /proc/ioports is still tried.
    for (const auto& entry : fs::directory_iterator(root + "proc/sys/dev/parport", ec)) {
        int n = ParportNumber(entry.path().filename().string());
        if (n < 0) continue;
        uint16_t base = 0;
        std::ifstream in(entry.path() / "base-addr");
        unsigned long value = 0;
        // Only the first number is read, as decimal. If that fails the port is still listed with
        // base 0, which the second pass may fill in.
        if (in >> value) base = ValidBase(value);
        ports[n] = base;
    }

    std::ifstream io(root + "proc/ioports");
    std::string line;
    while (std::getline(io, line)) {
        // "  0378-037a : parport0"
        size_t colon = line.find(" : ");
        if (colon == std::string::npos) continue;
        std::string name = line.substr(colon + 3);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r'))
            name.pop_back();
        int n = ParportNumber(name);
        if (n < 0) continue;
        std::string range = line.substr(0, colon);
        size_t first = range.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        char* end = nullptr;
        // For "  0378-037a" this reads 0x378 and stops at the dash; a range without a dash right
        // after the first number is skipped.
        unsigned long from = std::strtoul(range.c_str() + first, &end, 16);
        if (end == range.c_str() + first || *end != '-') continue;
        // The base from base-addr takes precedence. Among several lines for one port the first
        // usable one wins: after 0378 a later 0778 for the same port changes nothing.
        auto it = ports.find(n);
        if (it == ports.end())
            ports[n] = ValidBase(from);
        else if (it->second == 0)
            it->second = ValidBase(from);
    }

    std::vector<TParallelPortInfo> result;
    for (const auto& [n, base] : ports)
        result.push_back({n, root + "dev/parport" + std::to_string(n), base});
    return result;
}

// ------------------------------------------------------------------ layer

void TPortBackend::RunCycles(std::span<const TPortStep> cycle, int32_t count, uint8_t* reads) {
    // reads moves on by one byte per read step, so the caller's buffer must hold count times the
    // reads of a cycle: 2 reads and count 3 need 6 bytes. A count of 0 or less does nothing.
    for (int32_t k = 0; k < count; ++k)
        for (const TPortStep& step : cycle) {
            if (step.Read)
                *reads++ = Read(step.Reg);
            else
                Write(step.Reg, step.Value);
        }
}

void TPortAccess::RunCycles(std::span<const TAccess> cycle, int32_t count, uint8_t* reads) {
    if (count <= 0) return;
    std::array<TPortStep, kMaxCycle> steps{};
    // A cycle longer than kMaxCycle never enters the loop below, so steps cannot be overrun; it
    // takes the slow path instead.
    bool inside = cycle.size() <= kMaxCycle;
    for (size_t i = 0; inside && i < cycle.size(); ++i) {
        // The subtraction is unsigned, so one comparison covers both sides: with the window at
        // 0x378, address 0x37A gives 2 and 0x377 wraps to 0xFFFFFFFF.
        const uint32_t reg = cycle[i].Address - FWindow;
        inside = reg <= 2;
        steps[i] = {static_cast<TPortRegister>(reg), cycle[i].Read, cycle[i].Value};
    }
    if (inside) {
        FBackend->RunCycles(std::span(steps.data(), cycle.size()), count, reads);
        return;
    }
    // Some access falls outside the claimed port: one by one, dropped there.
    for (int32_t k = 0; k < count; ++k)
        for (const TAccess& a : cycle) {
            if (a.Read)
                *reads++ = In(a.Address);
            else
                Out(a.Address, a.Value);
        }
}

TPortAccess::TPortAccess() = default;

TPortAccess::~TPortAccess() {
    Release();
}

void TPortAccess::SetBackend(std::unique_ptr<TPortBackend> backend) {
    // Has to come before the move, so that the release goes to the backend that made the claim.
    // FInstalled is likewise set first, since backend is null after the move.
    Release();
    FInstalled = backend != nullptr;
    FBackend = std::move(backend);
}

TPortBackend& TPortAccess::Backend() {
    // The choice between ppdev and ioperm is made once, here, and stays until SetBackend is
    // called.
    if (!FBackend) FBackend = CreateSystemPortBackend();
    return *FBackend;
}

std::vector<TParallelPortInfo> TPortAccess::Ports() {
    return Backend().ListPorts();
}

bool TPortAccess::Claim(int number) {
    Release();
    for (const TParallelPortInfo& port : Ports()) {
        if (port.Number != number) continue;
        // A port without a base is refused even if its device would open, since the address window
        // cannot be placed without one. The fields are set only after the backend has agreed.
        if (port.Base == 0 || !Backend().Claim(port)) return false;
        FClaimed = number;
        FBase = port.Base;
        FWindow = port.Base;
        return true;
    }
    return false;
}

void TPortAccess::Release() {
    // Without a claim the backend is not called, so repeated releases are harmless.
    if (FClaimed < 0) return;
    FClaimed = -1;
    FBase = 0;
    FWindow = kNoWindow;
    if (FBackend) FBackend->Release();
}

// ------------------------------------------------------------------ system

bool ParportDeviceOpens(const std::string& rootIn) {
    namespace fs = std::filesystem;
    const std::string root = WithSlash(rootIn);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root + "dev", ec)) {
        if (ParportNumber(entry.path().filename().string()) < 0) continue;
        // Opening alone does not claim the port; that takes PPCLAIM, as in TPpdevBackend::Claim.
        int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

bool PortDeviceOpens(const TParallelPortInfo& port) {
    const int fd = ::open(port.Device.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool IopermPermitted() {
#if KARDENO_HAVE_IOPERM
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        // The mask is hexadecimal, and strtoull skips the blank after the 7 characters of
        // "CapEff:". A mask of 0x20000 has just bit 17 set and gives true.
        unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
        constexpr int kCapSysRawio = 17;
        return (caps >> kCapSysRawio) & 1;
    }
#endif
    return false;
}

std::unique_ptr<TPortBackend> CreateSystemPortBackend(const std::string& root) {
    // ppdev goes first, and is also the answer when neither way works: the caller then gets a
    // backend whose Usable is false, not a null pointer.
    if (!ParportDeviceOpens(root) && IopermPermitted())
        return std::make_unique<TIopermBackend>(root);
    return std::make_unique<TPpdevBackend>(root);
}

// ------------------------------------------------------------------ ppdev

TPpdevBackend::~TPpdevBackend() {
    Release();
}

bool TPpdevBackend::Claim(const TParallelPortInfo& port) {
    Release();
    // PPEXCL has to precede PPCLAIM, as ppdev rejects it on a port already claimed. FFd is set
    // only after both succeed, so Release never acts on a port that was not obtained.
    int fd = ::open(port.Device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // Exclusive: fails when another driver or process holds the port.
    if (::ioctl(fd, PPEXCL) != 0 || ::ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return false;
    }
    FFd = fd;
    // Matches neither direction, so the first control write after a claim sends PPDATADIR.
    FDirection = -1;
    return true;
}

void TPpdevBackend::Release() {
    if (FFd < 0) return;
    ::ioctl(FFd, PPRELEASE);
    ::close(FFd);
    FFd = -1;
}

void TPpdevBackend::Write(TPortRegister reg, uint8_t value) {
    if (FFd < 0) return;
    if (reg == prData) {
        unsigned char v = value;
        ::ioctl(FFd, PPWDATA, &v);
    } else if (reg == prControl) {
        // One control byte becomes up to two calls: 0x2C sets direction 1 and then writes 0x0C.
        // The direction is sent only when it changes, which saves a system call on most runs of
        // control writes.
        int direction = (value & 0x20) ? 1 : 0;
        if (direction != FDirection) {
            ::ioctl(FFd, PPDATADIR, &direction);
            FDirection = direction;
        }
        unsigned char v = value & 0x0F;
        ::ioctl(FFd, PPWCONTROL, &v);
    }
    // The status register cannot be written.
}

uint8_t TPpdevBackend::Read(TPortRegister reg) {
    if (FFd < 0) return 0;
    // Stays 0 if the call fails, so a failed read looks like a register holding 0.
    unsigned char v = 0;
    switch (reg) {
    case prData:
        ::ioctl(FFd, PPRDATA, &v);
        break;
    case prStatus:
        ::ioctl(FFd, PPRSTATUS, &v);
        break;
    case prControl:
        ::ioctl(FFd, PPRCONTROL, &v);
        break;
    }
    return v;
}

// ------------------------------------------------------------------ ioperm

TIopermBackend::~TIopermBackend() {
    Release();
}

bool TIopermBackend::Claim(const TParallelPortInfo& port) {
    Release();
#if KARDENO_HAVE_IOPERM
    if (port.Base == 0 || !IopermPermitted()) return false;
    // Covers the base and the next two addresses, 0x378 to 0x37A for base 0x378. The kernel grants
    // this to the calling thread, so accesses belong on the thread that claimed.
    if (::ioperm(port.Base, 3, 1) != 0) return false;
    FBase = port.Base;
    return true;
#else
    (void)port;
    return false;
#endif
}

void TIopermBackend::Release() {
#if KARDENO_HAVE_IOPERM
    if (FBase != 0) ::ioperm(FBase, 3, 0);
#endif
    FBase = 0;
}

void TIopermBackend::Write(TPortRegister reg, uint8_t value) {
#if KARDENO_HAVE_IOPERM
    // Without the granted right outb would fault, hence the test of FBase. On Linux the value
    // comes first and the port second.
    if (FBase != 0) ::outb(value, FBase + reg);
#else
    (void)reg;
    (void)value;
#endif
}

uint8_t TIopermBackend::Read(TPortRegister reg) {
#if KARDENO_HAVE_IOPERM
    if (FBase != 0) return ::inb(FBase + reg);
#else
    (void)reg;
#endif
    return 0;
}

// ------------------------------------------------------------------ recording

std::vector<TParallelPortInfo> TRecordingPortBackend::ListPorts() {
    return FRoot.empty() ? Listed : ListParallelPorts(FRoot);
}

bool TRecordingPortBackend::Claim(const TParallelPortInfo& port) {
    // A refused claim leaves no entry in Log and keeps FBase as it was.
    if (std::find(Refused.begin(), Refused.end(), port.Number) != Refused.end()) return false;
    FBase = port.Base;
    Log.push_back({'C', port.Base, 0});
    return true;
}

void TRecordingPortBackend::Release() {
    // Logged before FBase is cleared, so the entry names the port given up.
    Log.push_back({'X', FBase, 0});
    FBase = 0;
}

void TRecordingPortBackend::Write(TPortRegister reg, uint8_t value) {
    FLast[reg] = value;
    Log.push_back({'W', static_cast<uint16_t>(FBase + reg), value});
}

uint8_t TRecordingPortBackend::Read(TPortRegister reg) {
    // FLast is kept across claims, and a register never written reads 0.
    uint8_t value = Answer ? Answer(reg) : FLast[reg];
    Log.push_back({'R', static_cast<uint16_t>(FBase + reg), value});
    return value;
}

std::vector<TRecordingPortBackend::TEntry> TRecordingPortBackend::Accesses() const {
    std::vector<TEntry> out;
    for (const TEntry& e : Log)
        if (e.Kind == 'W' || e.Kind == 'R') out.push_back(e);
    return out;
}

} // namespace kardeno

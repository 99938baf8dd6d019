// Parallel-port access: the ports the system lists, the claim of one port and
// single-byte input and output at its three registers.
//
// One process-wide layer, PortAccess(), stands between the program and a
// replaceable backend:
//   - TPpdevBackend: /dev/parportN through the ppdev interface (the default);
//   - TIopermBackend: inb/outb after ioperm on the three addresses of the
//     claimed port, on x86 builds only and only when the process already
//     holds CAP_SYS_RAWIO (no root, no iopl);
//   - the simulated instrument (sim/) implements TPortBackend as well;
//   - TRecordingPortBackend records every access for tests.
//
// The layer guards every access: Out and In reach the backend only at
// base .. base + 2 of the port currently claimed; every other address is
// dropped (In gives 0). Backends therefore see register offsets only
// (0 data, 1 status, 2 control), never an address outside a claimed port.
//
// Ports are numbered from 0 as the system numbers them: port n is LPT(n + 1)
// and /dev/parport<n>. A port's base comes from
// /proc/sys/dev/parport/parport<n>/base-addr, else from the parport<n> line
// of /proc/ioports; the root of both trees is injectable for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

struct TParallelPortInfo {
    int Number = 0;     // n of parport<n>
    std::string Device; // root + "dev/parport<n>"
    uint16_t Base = 0;  // I/O base; 0 when the system does not tell it
    bool operator==(const TParallelPortInfo&) const = default;
};

// The parallel ports listed under root ("/" for the running system), ordered
// by number. Unreadable or malformed entries are skipped.
std::vector<TParallelPortInfo> ListParallelPorts(const std::string& root = "/");

enum TPortRegister : int { prData = 0, prStatus = 1, prControl = 2 };

// One access of a cycle at the claimed port: a write of Value to Reg, or a
// read of Reg.
struct TPortStep {
    TPortRegister Reg = prData;
    bool Read = false;
    uint8_t Value = 0;
};

// One way of reaching parallel ports. The layer calls Write and Read only
// between a successful Claim and the next Release.
class TPortBackend {
public:
    virtual ~TPortBackend() = default;
    virtual std::vector<TParallelPortInfo> ListPorts() = 0;
    // Takes port for this process alone; false when it cannot be had.
    virtual bool Claim(const TParallelPortInfo& port) = 0;
    virtual void Release() = 0;
    virtual void Write(TPortRegister reg, uint8_t value) = 0;
    virtual uint8_t Read(TPortRegister reg) = 0;
    // The accesses of cycle, count times over, in order; the reads land in
    // reads, one byte per read step and cycle. The default makes them one by
    // one through Write and Read; a backend may answer a whole run at once
    // (the simulated instrument's record read-out), with the same effect.
    virtual void RunCycles(std::span<const TPortStep> cycle, int32_t count, uint8_t* reads);
    // True when this backend can reach some port at all (a device opens,
    // port rights are held, or the backend is simulated).
    virtual bool Usable() = 0;
    // True for the simulated instrument.
    virtual bool Simulated() const { return false; }
};

class TPortAccess {
public:
    TPortAccess();
    ~TPortAccess();

    // Replaces the backend (the claim, if any, is released first). nullptr
    // restores the system backend; a non-null backend is "installed" and
    // stays until replaced again (Installed() tells).
    void SetBackend(std::unique_ptr<TPortBackend> backend);
    TPortBackend& Backend();
    bool Installed() const { return FInstalled; }

    std::vector<TParallelPortInfo> Ports();
    // Claims the listed port number (releasing any other claim first); false
    // when it is not listed, has no base, or cannot be claimed.
    bool Claim(int number);
    void Release();
    int ClaimedNumber() const { return FClaimed; } // -1 when none
    uint16_t ClaimedBase() const { return FBase; }

    // One comparison per access: the record read-out makes six per sample.
    void Out(uint16_t address, uint8_t value) {
        const uint32_t reg = address - FWindow;
        if (reg > 2) return;
        FBackend->Write(static_cast<TPortRegister>(reg), value);
    }
    uint8_t In(uint16_t address) {
        const uint32_t reg = address - FWindow;
        if (reg > 2) return 0;
        return FBackend->Read(static_cast<TPortRegister>(reg));
    }
    // An access of a cycle at an address.
    struct TAccess {
        uint16_t Address = 0;
        bool Read = false;
        uint8_t Value = 0;
    };
    // The accesses of cycle (at most kMaxCycle), count times over, as Out
    // and In would make them one by one (reads land in reads, one byte per
    // read access and cycle): one address check per access of the cycle
    // instead of one per access made, and the backend may answer the run at
    // once.
    static constexpr size_t kMaxCycle = 8;
    void RunCycles(std::span<const TAccess> cycle, int32_t count, uint8_t* reads);
    bool Usable() { return Backend().Usable(); }

private:
    std::unique_ptr<TPortBackend> FBackend;
    bool FInstalled = false;
    int FClaimed = -1;
    uint16_t FBase = 0;
    // The claimed base, or a value no 16-bit address reaches when none is
    // claimed.
    static constexpr uint32_t kNoWindow = 0x20000;
    uint32_t FWindow = kNoWindow;
};

// The program's port layer.
inline TPortAccess& PortAccess() {
    static TPortAccess access;
    return access;
}

// The backend used when none is installed: ppdev, or ioperm when no
// /dev/parport* device opens but the process holds CAP_SYS_RAWIO (x86).
std::unique_ptr<TPortBackend> CreateSystemPortBackend(const std::string& root = "/");

// True when a /dev/parport* device under root can be opened for reading and
// writing by this process.
bool ParportDeviceOpens(const std::string& root = "/");
// True when the device of a listed port can be opened for reading and
// writing by this process.
bool PortDeviceOpens(const TParallelPortInfo& port);
// True when ioperm may be used: an x86 build and CAP_SYS_RAWIO in the
// effective set of this process.
bool IopermPermitted();

class TPpdevBackend : public TPortBackend {
public:
    explicit TPpdevBackend(std::string root = "/") : FRoot(std::move(root)) {}
    ~TPpdevBackend() override;
    std::vector<TParallelPortInfo> ListPorts() override { return ListParallelPorts(FRoot); }
    bool Claim(const TParallelPortInfo& port) override;
    void Release() override;
    // Data through PPWDATA/PPRDATA, status through PPRSTATUS unchanged,
    // control bits 0-3 through PPWCONTROL and bit 5 as the data direction
    // (PPDATADIR: 0 drives the data lines).
    void Write(TPortRegister reg, uint8_t value) override;
    uint8_t Read(TPortRegister reg) override;
    bool Usable() override { return ParportDeviceOpens(FRoot); }

private:
    std::string FRoot;
    int FFd = -1;
    int FDirection = -1; // last PPDATADIR value
};

class TIopermBackend : public TPortBackend {
public:
    explicit TIopermBackend(std::string root = "/") : FRoot(std::move(root)) {}
    ~TIopermBackend() override;
    std::vector<TParallelPortInfo> ListPorts() override { return ListParallelPorts(FRoot); }
    // Grants this process the three addresses of the port, nothing else.
    bool Claim(const TParallelPortInfo& port) override;
    void Release() override;
    void Write(TPortRegister reg, uint8_t value) override;
    uint8_t Read(TPortRegister reg) override;
    bool Usable() override { return IopermPermitted(); }

private:
    std::string FRoot;
    uint16_t FBase = 0;
};

// Records every claim, release and access. Writes to the data and control
// registers are remembered; reads give Answer (when set) or the last value
// written to that register.
class TRecordingPortBackend : public TPortBackend {
public:
    struct TEntry {
        char Kind = 'W';      // 'W' write, 'R' read, 'C' claim, 'X' release
        uint16_t Address = 0; // base + register; the base for claims
        uint8_t Value = 0;    // written or answered value
        bool operator==(const TEntry&) const = default;
    };
    // Lists ListParallelPorts(root) when root is given, else Listed.
    explicit TRecordingPortBackend(std::string root = "") : FRoot(std::move(root)) {}

    std::vector<TParallelPortInfo> Listed;
    std::vector<int> Refused; // port numbers whose claim fails
    bool UsableAnswer = true;
    // Answers reads; nullptr reads the last value written to the register.
    std::function<uint8_t(TPortRegister)> Answer;
    std::vector<TEntry> Log;

    std::vector<TParallelPortInfo> ListPorts() override;
    bool Claim(const TParallelPortInfo& port) override;
    void Release() override;
    void Write(TPortRegister reg, uint8_t value) override;
    uint8_t Read(TPortRegister reg) override;
    bool Usable() override { return UsableAnswer; }

    // Only the accesses (writes and reads), without claims and releases.
    std::vector<TEntry> Accesses() const;

private:
    std::string FRoot;
    uint16_t FBase = 0;
    uint8_t FLast[3] = {};
};

} // namespace kardeno

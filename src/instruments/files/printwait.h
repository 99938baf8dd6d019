// Waiting for a print on the instrument's own parallel port: first for the
// spooler to empty its queue, then for the port to open. The waits process
// window messages, so that the spooler's status and a Cancel of the
// information window arrive meanwhile, and end at a limit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

// How long the spooler and the port are waited for, how often they are
// asked meanwhile, and what shows when a wait ended early.
inline constexpr uint64_t PrintSpoolerWaitLimitMs = 60000;
inline constexpr uint64_t PrintPortWaitLimitMs = 10000;
inline constexpr uint64_t PrintSpoolerPollMs = 500;
inline constexpr uint64_t PrintPortRetryMs = 100;
inline constexpr const char* PrintNotFinishedMessage = "Printing did not finish in time.";

enum class TPrintWaitEnd { Done, TimedOut, Cancelled };

// Waits, processing messages, until done(), the limit, or cancelled(); poll
// runs first and then every interval.
TPrintWaitEnd WaitForPrinter(const std::function<bool()>& done, uint64_t limitMs,
                             const std::function<void()>& poll, uint64_t intervalMs,
                             const std::function<bool()>& cancelled);

// "LPT1", "LPT2" or "LPT3" for the addresses 888, 632 and 956; nullptr for
// any other.
const char* LptNameOfAddress(int32_t address);

// Opens the port as a device and closes it again: true when it opened or the
// system has no such port.
bool LptPortReleased(const std::string& portName);

} // namespace kardeno

// Trace recording commands of high-function targets.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <cstdint>
#include <span>

namespace qel::core::monitor {

struct TraceMode {
    char a = '0';
    char b = '0';
    std::int32_t c = 1;
    std::int32_t d = 0;
};

struct TraceWriteCondition {
    char a = '0';
    char b = '0';
    char e = '0';
    std::int32_t f = 0;
    std::int32_t g = 0;
};

// One recorded bus cycle. Fields the monitor was told to leave out stay 0.
struct TraceCycle {
    std::uint32_t address = 0;  // 24 bits
    std::uint16_t data = 0;
    std::uint16_t status = 0;
    std::uint8_t extra1 = 0;
    std::uint64_t time = 0;     // 40 bits
    std::uint8_t extra2 = 0;
};

// The monitor hands out at most this many cycles per "77".
inline constexpr std::int32_t kMaxTraceCyclesPerRead = 128;

class TraceCommands {
public:
    explicit TraceCommands(MonitorContext& context) : m_(context) {}

    CommandResult traceMode(TraceMode& mode, char rw);                   // "75"
    CommandResult writeCondition(TraceWriteCondition& condition, char rw);  // "7D"
    CommandResult cycles(std::int32_t& first, std::int32_t& last);      // "78"
    CommandResult traceClock(char& selection, char rw);                 // "70"
    CommandResult stop();                                               // "7A"
    CommandResult restart();                                            // "7B"
    CommandResult clear();                                              // "7C"
    // "77": `count` cycles from `first` into the front of `destination`,
    // which is left as it was unless the result is '0'. A count above 128 or
    // above the destination's size fails with 16231 before anything is sent.
    CommandResult readCycles(std::int32_t first, std::int32_t count, std::span<TraceCycle> destination);

private:
    MonitorContext& m_;
    // The c field of "75" is only in the reply for some modes; otherwise the
    // last value written stands.
    std::int32_t lastTraceKind_ = 1;
};

}  // namespace qel::core::monitor

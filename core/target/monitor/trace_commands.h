// Trace recording commands of high-function targets.
#pragma once

#include "core/target/monitor/monitor_context.h"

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

class TraceCommands {
public:
    explicit TraceCommands(MonitorContext& context) : m_(context) {}

    char traceMode(TraceMode& mode, char rw);                   // "75"
    char writeCondition(TraceWriteCondition& condition, char rw);  // "7D"
    char cycles(std::int32_t& first, std::int32_t& last);      // "78"
    char traceClock(char& selection, char rw);                 // "70"
    char stop();                                               // "7A"
    char restart();                                            // "7B"
    char clear();                                              // "7C"

private:
    MonitorContext& m_;
    // The c field of "75" is only in the reply for some modes; otherwise the
    // last value written stands.
    std::int32_t lastTraceKind_ = 1;
};

}  // namespace qel::core::monitor

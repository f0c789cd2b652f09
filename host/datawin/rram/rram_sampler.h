// The RAM monitor's pace: on each host tick, whether the sampling period
// has passed, what the tick then does (a pending full redraw after a start
// or stop, or a sample of the shown rows while running), the measured
// interval and the log time since the target was started.
#pragma once

#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_log.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace qel::host {

inline constexpr std::int32_t kRramDefaultPeriod = 100;
inline constexpr std::int32_t kRramSlowPeriod = 1000;

// A stored period: 10-10000, else the default.
QEL_EXPORT std::int32_t rramStoredPeriod(std::int32_t stored, std::int32_t fallback);

class QEL_EXPORT RramSampler {
public:
    enum class Tick { Nothing, FullRedraw, ChangedRuns, Failed };

    RramSampler(CRramData& data, std::function<std::uint32_t()> clock, std::int32_t period)
        : data_(data), clock_(std::move(clock)), period_(period) {}

    void setPeriod(std::int32_t period) { period_ = period; }
    std::int32_t period() const { return period_; }
    bool running() const { return running_; }
    bool enabled() const { return enabled_; }
    void enable() { enabled_ = true; }
    void disable() { enabled_ = false; }
    std::int32_t interval() const { return interval_; }
    std::uint32_t logTime() const { return logTime_; }

    // Execution started (1001) and stopped (1002).
    void started();
    void stopped();
    // Whether the full redraw a start or stop left for the next tick is
    // still due; it is then taken, and that tick draws no second one.
    bool takePendingRedraw() { return std::exchange(pending_, false); }
    // The host's tick (1204). `loading`: a program load runs. `rowBytes`
    // gives the bytes to log from the view address on.
    Tick tick(bool loading, std::uint32_t viewAddress, const std::function<std::vector<std::uint8_t>()>& rowBytes);

    RramLog& log() { return log_; }

private:
    bool sample(bool loading);

    CRramData& data_;
    std::function<std::uint32_t()> clock_;
    std::int32_t period_;
    std::uint32_t last_ = 0;
    std::int32_t interval_ = 0;
    std::uint32_t logTime_ = 0;
    bool running_ = false;
    bool pending_ = false;
    bool enabled_ = true;
    RramLog log_;
};

}  // namespace qel::host

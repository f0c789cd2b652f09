/*
 * Decides on host ticks when to sample the data and what to redraw. started and stopped leave a
 * pending flag that the next due tick consumes, so a stop still gets one last sample and full
 * redraw. After a failed sample no more are taken until enable is called.
 */
#include "host/datawin/rram/rram_sampler.h"

namespace qel::host {

std::int32_t rramStoredPeriod(std::int32_t stored, std::int32_t fallback) {
    return stored >= 10 && stored <= 10000 ? stored : fallback;
}

void RramSampler::started() {
    if (running_) return;
    running_ = true;
    pending_ = true;
    data_.SetMode(1);
    logTime_ = 0;
}

void RramSampler::stopped() {
    if (!running_) return;
    running_ = false;
    pending_ = true;
}

bool RramSampler::sample(bool loading) {
    if (!enabled_ || loading) return true;
    if (data_.Sample()) return true;
    enabled_ = false;
    return false;
}

RramSampler::Tick RramSampler::tick(bool loading, std::uint32_t viewAddress,
                                    const std::function<std::vector<std::uint8_t>()>& rowBytes) {
    const std::uint32_t now = clock_();
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x54 is still 100.
    if (now - last_ < static_cast<std::uint32_t>(period_)) return Tick::Nothing;
    interval_ = static_cast<std::int32_t>(now - last_);
    last_ = now;
    if (pending_) {
        pending_ = false;
        if (!running_) return sample(loading) ? Tick::FullRedraw : Tick::Failed;
    }
    if (!running_) return Tick::Nothing;
    if (!sample(loading)) return Tick::Failed;
    logTime_ += static_cast<std::uint32_t>(interval_);
    if (log_.isOpen() && rowBytes) log_.write(logTime_, viewAddress, rowBytes());
    return Tick::ChangedRuns;
}

}  // namespace qel::host

// Cycles of the recorded trace by number: the recorded range comes from the
// monitor-state block, the cycles from the cache.
#pragma once

#include "core/target/monitor/commands/monitor_state.h"
#include "core/target/trace/cycle_cache.h"

#include <cstdint>

namespace qel::core::trace {

class TraceAccess {
public:
    TraceAccess(monitor::MonitorState& state, CycleCache::Reader reader) : state_(state), cache_(std::move(reader)) {}

    // The recorded range; false with 16222 when there is no trace data.
    bool area(std::int32_t& first, std::int32_t& last) const;
    // Cycle c; false with 16222, 16223 (outside) or the read's error.
    bool fetch(std::int32_t c, TraceRecord& out);
    // Records handed in by a caller replace what the target recorded.
    void load(std::int32_t first, std::int32_t last, bool passed, bool disassemblable,
              std::span<const TraceRecord> records);

    CycleCache& cache() { return cache_; }

private:
    monitor::MonitorState& state_;
    CycleCache cache_;
};

}  // namespace qel::core::trace

/*
 * Checks cycle numbers against the range in the monitor state before asking the cache, so the
 * cache only sees cycles inside the trace. load replaces the cached records and the state
 * together, so that later fetches find both in agreement.
 */
#include "core/target/trace/trace_access.h"

#include "core/target/error_state.h"
#include "core/target/trace/trace_errors.h"

namespace qel::core::trace {

using monitor::MonitorState;

bool TraceAccess::area(std::int32_t& first, std::int32_t& last) const {
    // On failure first and last are left untouched.
    if (state_[MonitorState::TraceAvailable] == 0) {
        errorState().raise(err::kNoTraceData);
        return false;
    }
    first = state_[MonitorState::FirstCycle];
    last = state_[MonitorState::LastCycle];
    return true;
}

bool TraceAccess::fetch(std::int32_t c, TraceRecord& out) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (!area(first, last)) return false;
    if (c < first || c > last) {
        errorState().raise(err::kOutsideTrace);
        return false;
    }
    return cache_.fetch(c, first, last, out);
}

void TraceAccess::load(std::int32_t first, std::int32_t last, bool passed, bool disassemblable,
                       std::span<const TraceRecord> records) {
    // records must hold at least last - first + 1 entries, as span::first requires; cycles -5 to
    // 10 need 16. The 64-bit difference avoids overflow for wide ranges.
    cache_.load(first, records.first(static_cast<std::size_t>(std::int64_t(last) - first + 1)));
    state_[MonitorState::TracePassed] = passed ? 1 : 0;
    state_[MonitorState::FirstCycle] = first;
    state_[MonitorState::LastCycle] = last;
    state_[MonitorState::TraceDisassemblable] = disassemblable ? 1 : 0;
    state_[MonitorState::TraceAvailable] = 1;
}

}  // namespace qel::core::trace

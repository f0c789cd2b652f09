// The task trace's decoding, records, marks and statistics on cycles,
// access sizes and mark places made of the input: no crash, and the
// statistics stay within the marked range; and the task-pause engine on a
// memory-backed core (task_pause_engine_fuzz.h).
#include "addins/rtos/tasktrace/task_trace_events.h"
#include "task_pause_engine_fuzz.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
bool take(const std::uint8_t*& data, std::size_t& size, T& value) {
    if (size < sizeof(T)) return false;
    std::memcpy(&value, data, sizeof(T));
    data += sizeof(T);
    size -= sizeof(T);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::rtos;
    std::uint8_t sizeByte = 0;
    if (!take(data, size, sizeByte)) return 0;
    // The high bit of the first byte picks the task-pause half.
    if (sizeByte & 0x80) {
        fuzzTaskPauseEngine(data, size);
        return 0;
    }
    const int accessSize = sizeByte % 5;
    TaskTraceData trace;
    trace.ResetTaskTrace(nullptr);
    double time = 0;
    std::int32_t n = 0;
    while (size >= 11 && n < 2000) {
        TaskTraceCycle cycle;
        std::uint8_t step = 0;
        take(data, size, cycle.address);
        take(data, size, cycle.data);
        take(data, size, cycle.status);
        take(data, size, step);
        time += step;  // trace order: times never decrease
        cycle.time = time;
        trace.ProcessCycle(n++, cycle, accessSize);
    }
    const std::size_t events = trace.eventCount();
    for (int mark = 0; mark < kMarkCount && size >= 3; ++mark) {
        std::uint16_t at = 0;
        std::uint8_t drag = 0;
        take(data, size, at);
        take(data, size, drag);
        const EventPosition position = events ? at % (events + 1) : kNoPosition;
        if (drag & 1) trace.BeginMarkDrag(mark);
        trace.SetMark(nullptr, mark, position == events ? kNoPosition : position);
        if (drag & 2) trace.EndMarkDrag(nullptr, mark);
    }
    const double s = trace.GetMarkTime(kMarkStart);
    const double e = trace.GetMarkTime(kMarkEnd);
    // A drag left in progress moves a mark without recomputing.
    const bool settled = !trace.IsMarkDragging(kMarkStart) && !trace.IsMarkDragging(kMarkEnd);
    for (const TaskRunStats& stats : trace.statistics()) {
        if (settled && (stats.total < 0 || stats.total > std::fabs(e - s) * (1 + 1e-9) + 1e-9)) std::abort();
        trace.IsIndicatorOnMax(stats);
        trace.IsIndicatorOnMin(stats);
    }
    return 0;
}

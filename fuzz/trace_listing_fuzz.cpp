// Lists arbitrary trace cycle arrays: whatever the statuses say, every
// listing entry and every data access must come back without reading past
// the records or the queue, and the walk through the listing must end.
#include "core/api/in2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Eight input bytes make a cycle: address (3), data (2), status (2), time.
constexpr std::size_t kBytesPerCycle = 8;
constexpr std::uint32_t kEnd = 0x7FFFFFFF;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto first = static_cast<std::int16_t>(data[0] | data[1] << 8);
    std::vector<QelTraceRecord> records;
    for (std::size_t at = 2; at + kBytesPerCycle <= size; at += kBytesPerCycle) {
        const std::uint8_t* b = data + at;
        QelTraceRecord r{};
        r.address = std::uint32_t(b[0]) << 16 | std::uint32_t(b[1]) << 8 | b[2];
        r.data = std::uint32_t(b[3]) << 8 | b[4];
        r.status = static_cast<std::uint16_t>(b[5] << 8 | b[6]);
        r.time = b[7];
        records.push_back(r);
    }
    if (records.empty()) return 0;
    const std::int32_t last = first + static_cast<std::int32_t>(records.size()) - 1;
    if (IN2_Set_rtt_data(0, 0, 0, 0, 0, 0, first, last, 0, 0, 1, records.data()) != 1) __builtin_trap();
    for (std::int32_t c = first; c <= last; ++c) {
        std::uint32_t address = 0, value = 0;
        std::int32_t width = 0, direction = 0;
        double time = 0;
        IN2_Rtt_IsDataAccess(c, &address, &value, &width, &direction, &time);
        std::int32_t cycle = c;
        const char* line = nullptr;
        IN2_GetRttAccessData(&cycle, &line);
    }
    // Every entry moves the listing on, so the walk takes at most one entry per cycle.
    std::int32_t cycle = first;
    for (std::size_t entries = 0;; ++entries) {
        if (entries > records.size() + 1) __builtin_trap();
        std::uint32_t next = 0, lines = 0;
        const char* line = nullptr;
        const char* second = nullptr;
        const std::int32_t asked = cycle;
        if (IN2_Get_rtt_dasm(&cycle, &next, &line, &second, &lines) != 1) {
            // A failed entry: the caller goes on at the next cycle.
            if (asked >= last) break;
            cycle = asked + 1;
            continue;
        }
        if (next == kEnd) break;
        if (static_cast<std::int32_t>(next) <= asked) __builtin_trap();
        cycle = static_cast<std::int32_t>(next);
    }
    return 0;
}

#include "core/target/trace/data_access.h"

#include <cstdio>

namespace qel::core::trace {

std::optional<DataAccess> dataAccess(const TraceRecord& record) {
    if (record.status & (bit::kIgnore | bit::kBusKind)) return std::nullopt;
    DataAccess a;
    a.address = record.address & 0xFFFFFF;
    a.direction = (record.status & bit::kWrite) ? 2 : 1;
    a.time = record.time;
    const bool odd = (a.address & 1) != 0;
    // The data bus carries an odd address's byte in its high half.
    const std::uint32_t laneByte = odd ? (record.data >> 8) & 0xFF : record.data & 0xFF;
    if (record.status & bit::kByteBus) {
        a.data = record.data & 0xFF;
    } else if (!(record.status & bit::kByteLane) && !odd && !(record.status & bit::kNoWord)) {
        a.size = 2;
        a.data = record.data & 0xFFFF;
    } else {
        a.data = laneByte;
    }
    return a;
}

std::string accessLine(const DataAccess& access) {
    const char* direction = access.direction == 1 ? "R" : access.direction == 2 ? "W" : "-";
    char line[48];
    if (access.size == 2)
        std::snprintf(line, sizeof line, "(%06X %04X %s )", unsigned(access.address & 0xFFFFFF),
                      unsigned(access.data & 0xFFFF), direction);
    else
        std::snprintf(line, sizeof line, "(%06X   %02X %s )", unsigned(access.address & 0xFFFFFF),
                      unsigned(access.data & 0xFF), direction);
    return line;
}

}  // namespace qel::core::trace

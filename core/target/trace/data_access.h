// A trace cycle seen as a data access of the program, and its text line.
#pragma once

#include "core/target/trace/trace_record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::core::trace {

struct DataAccess {
    std::uint32_t address = 0;
    std::uint32_t data = 0;
    std::int32_t size = 1;       // 1 byte, 2 word
    std::int32_t direction = 1;  // 1 read, 2 write
    double time = 0;
};

// nullopt for fetches, vector reads and cycles to ignore. Inline: the
// libraries that read trace records through the core's exports decode
// them with this same rule.
inline std::optional<DataAccess> dataAccess(const TraceRecord& record) {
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

// "(AAAAAA DDDD R )" for a word, "(AAAAAA   DD W )" for a byte.
std::string accessLine(const DataAccess& access);

}  // namespace qel::core::trace

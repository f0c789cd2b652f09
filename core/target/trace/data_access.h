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

// nullopt for fetches, vector reads and cycles to ignore.
std::optional<DataAccess> dataAccess(const TraceRecord& record);

// "(AAAAAA DDDD R )" for a word, "(AAAAAA   DD W )" for a byte.
std::string accessLine(const DataAccess& access);

}  // namespace qel::core::trace

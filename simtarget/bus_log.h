#pragma once
// What one instruction did on the bus: its own bytes, and every memory read
// and write in order, so that trace, events, protection and measurement can
// look at it once it has executed.

#include <cstdint>
#include <functional>
#include <vector>

namespace qel::sim {

enum class BusKind : uint8_t { Read, Write, Vector, Fetch };

struct BusAccess {
    uint32_t address = 0;
    uint32_t bytes = 1;  // 1 to 4
    BusKind kind = BusKind::Read;
    uint32_t value = 0;  // little-endian, as the bytes lie in memory
};

struct BusLog {
    uint32_t instructionAddress = 0;
    uint32_t instructionLength = 0;
    std::vector<BusAccess> accesses;
    // Reads of the interrupt vector table are marked as such.
    bool vectorMode = false;
    // Asked before every access; a refused write is not done.
    std::function<bool(uint32_t address, uint32_t bytes, BusKind kind)> permit;
    bool violated = false;

    void clear(uint32_t address) {
        instructionAddress = address;
        instructionLength = 0;
        accesses.clear();
        vectorMode = false;
        violated = false;
    }
};

}  // namespace qel::sim

// Memory commands: dump, fill, move, the reset vector and the emulation memory.
#pragma once

#include "core/target/monitor/monitor_context.h"

#include <array>
#include <optional>
#include <span>

namespace qel::core::monitor {

struct EmulationMemorySetting {
    static constexpr std::size_t kAreas = 4;
    std::int32_t monitorBank = 0;
    char mode = '0';
    std::array<std::int32_t, kAreas> values{};
    std::array<char, kAreas> attributes{};
};

class MemoryCommands {
public:
    explicit MemoryCommands(MonitorContext& context) : m_(context) {}

    // "41": `destination` holds count bytes (access "0") or 2 * count bytes
    // (access "1", 16-bit words).
    CommandResult dump(std::uint32_t address, char access, std::int32_t count,
                       std::span<std::uint8_t> destination);
    CommandResult fill(std::uint32_t address, std::int32_t count, char access, std::uint32_t value);
    CommandResult move(std::uint32_t source, std::uint32_t destination, std::int32_t count);
    CommandResult resetVector(std::uint32_t& address, char rw);  // "1F"
    // "15": a write sends `areas` areas; a read always answers four.
    CommandResult emulationMemory(EmulationMemorySetting& setting, std::int32_t areas, char rw);
    CommandResult emulationMemorySize(char& sizeCode);  // "F1"

    // A newly connected target's monitor bank is unknown until "15" sets it.
    void forgetMonitorBank() { monitorBank_.reset(); }

private:
    CommandResult dumpPiece(std::uint32_t address, bool words, std::uint32_t units,
                            std::span<std::uint8_t> destination);

    MonitorContext& m_;
    // The 64-KB bank that holds the debug monitor, once "15" has set one.
    std::optional<std::uint32_t> monitorBank_;
};

}  // namespace qel::core::monitor

// The memory map: one attribute character per map area.
#pragma once

#include "core/target/monitor/link/command_result.h"

#include <array>
#include <cstdint>

namespace qel::core::control {

class TargetControl;

class MemoryMap {
public:
    // The areas the map commands can name with their one character.
    static constexpr std::int32_t kAreas = 10;

    explicit MemoryMap(TargetControl& t) : t_(t) {}

    // `reply`: the monitor's answer to the map's change; carried out where
    // the change was refused before it was sent.
    int put(std::int32_t area, char attribute, monitor::CommandResult& reply);
    int get(std::int32_t area, char* attribute);
    std::uint16_t attribute(std::int32_t area) const;

private:
    bool validArea(std::int32_t area, const char* function);

    TargetControl& t_;
    std::array<std::uint16_t, kAreas> attributes_{};
};

}  // namespace qel::core::control

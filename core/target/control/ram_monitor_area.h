// The RAM monitor's window of target memory: its base and size, and reads
// that must lie inside it.
#pragma once

#include <cstdint>
#include <span>

namespace qel::core::control {

class TargetControl;
enum class Unit;

class RamMonitorArea {
public:
    explicit RamMonitorArea(TargetControl& target) : t_(target) {}

    std::uint32_t sizeBytes();
    int setBase(std::uint32_t address);
    std::uint32_t base() const { return base_; }
    int clear();
    int read(std::uint32_t address, Unit unit, std::span<std::uint8_t> data,
             std::span<std::uint8_t> attributes);

private:
    TargetControl& t_;
    std::uint32_t base_ = 0;
    std::uint32_t units_ = 0;  // of 16 bytes; read from the settings while 0
    bool dataValid_ = false;
};

}  // namespace qel::core::control

// Register access to an I/O port range, as the register-level links use it.
// Direct port I/O needs the super-user here, so the registers are those of
// the port device that the simulated target serves for the base; where
// nothing serves it a read gives 0xFF and a write goes nowhere, as on a bus
// where no card answers.
#pragma once

#include "platform/device/device_driver.h"

#include <cstdint>
#include <string>

namespace qel::device {

// The device name of the port range at `base`: "ioport" and the base in
// upper-case hexadecimal.
std::string portDeviceName(std::uint32_t base);

class PortIo {
public:
    static constexpr std::uint8_t kNothing = 0xFF;

    // Reaches the range at `base` when something serves it, its requests
    // waiting for the server as `wait` does.
    explicit PortIo(std::uint32_t base, ReadyWait wait = pollReady);

    bool present() const { return device_.isOpen(); }
    std::uint8_t in(std::uint32_t address);
    void out(std::uint32_t address, std::uint8_t value);

private:
    DeviceDriver device_;
};

}  // namespace qel::device

// Register access to an I/O port range, as the register-level links use it.
// Direct port I/O needs the super-user here, so the registers are those of
// the port device that the simulated target serves for the base; where
// nothing serves it a read gives 0xFF and a write goes nowhere, as on a bus
// where no card answers. So too while the device owes the answer to an
// access it left unanswered past the time-out: registers answer at once on
// a bus, so a device silent once is not waited for again at every access;
// each access only looks whether the late answer has come, and the port
// answers again as soon as it has.
#pragma once

#include "platform/device/device_driver.h"

#include <chrono>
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
    void setTimeOut(std::chrono::milliseconds timeOut) { device_.setTimeOut(timeOut); }
    // True when the last access got no answer: nothing serves the range, or
    // its device has been silent past the time-out.
    bool silent() const { return silent_; }
    std::uint8_t in(std::uint32_t address);
    void out(std::uint32_t address, std::uint8_t value);
    // True once the device owes no answer, waiting at most `wait` for the
    // late one: a transfer begun just as a silent device wakes up is not
    // failed for the few moments its late answer takes to come.
    bool answersWithin(std::chrono::milliseconds wait);

    // As the device's (DeviceDriver): an access went unanswered since the
    // last markSettled().
    bool needsSettling() const { return device_.needsSettling(); }
    void markSettled() { device_.markSettled(); }

private:
    // Whether the device may be asked: open, and owing no answer once it
    // has looked for the late one without waiting.
    bool answering();

    DeviceDriver device_;
    bool silent_ = false;
};

}  // namespace qel::device

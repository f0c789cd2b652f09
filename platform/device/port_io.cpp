/*
 * Carries single register accesses to the port device. Both directions first ask answering, which
 * never waits for a late answer; when it says no, a read yields kNothing and a write is dropped.
 * Afterwards silent_ is set from the device's state.
 */
#include "platform/device/port_io.h"

#include <cstdio>
#include <utility>

namespace qel::device {

std::string portDeviceName(std::uint32_t base) {
    char name[32];
    // Base 0x378 gives "ioport378", without padding.
    std::snprintf(name, sizeof name, "ioport%X", static_cast<unsigned>(base));
    return name;
}

PortIo::PortIo(std::uint32_t base, ReadyWait wait) : device_(std::move(wait)) { device_.open(portDeviceName(base)); }

bool PortIo::answering() {
    return device_.isOpen() && (!device_.owesAnswer() || device_.catchUp(std::chrono::milliseconds::zero()));
}

bool PortIo::answersWithin(std::chrono::milliseconds wait) {
    const bool answers = device_.isOpen() && (!device_.owesAnswer() || device_.catchUp(wait));
    silent_ = !answers;
    return answers;
}

std::uint8_t PortIo::in(std::uint32_t address) {
    const auto reply = answering() ? device_.request(Operation::PortIn, address, {}, 1) : std::nullopt;
    silent_ = !device_.isOpen() || device_.owesAnswer();
    // A reply that is not exactly one byte also reads as kNothing, though silent_ may then be
    // false.
    return reply && reply->size() == 1 ? (*reply)[0] : kNothing;
}

void PortIo::out(std::uint32_t address, std::uint8_t value) {
    const std::uint8_t data[1] = {value};
    if (answering()) device_.request(Operation::PortOut, address, data, 0);
    silent_ = !device_.isOpen() || device_.owesAnswer();
}

}  // namespace qel::device

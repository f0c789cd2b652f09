/*
 * Forwards the monitor protocol's link calls to the bound transport functions and turns their
 * integer results into bools, counts and optionals. Every call asks for the entry points afresh,
 * so a binding that becomes complete later is picked up, and an incomplete one makes the call fail
 * quietly. Sending and receiving also keep the busy flag that the owner can test.
 */
#include "core/target/control/transport_monitor_link.h"

#include <limits>

namespace qel::core::control {
namespace {

// Raises the flag for one scope and puts back its earlier value instead of false, so a nested
// transfer does not end the busy state of the outer one. The destructor covers every way out.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = before_; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace

const TransportEntryPoints* TransportMonitorLink::points() const {
    return binding_.complete() ? &binding_.entryPoints() : nullptr;
}

bool TransportMonitorLink::isOpen() {
    const auto* p = points();
    std::int32_t kind = 0;
    return p && p->isOpen(&kind) != 0;
}

std::int32_t TransportMonitorLink::openKind() {
    const auto* p = points();
    std::int32_t kind = 0;
    if (!p || p->isOpen(&kind) == 0) return 0;
    return kind;
}

bool TransportMonitorLink::open(std::int32_t kind, char* text, std::int32_t number) {
    const auto* p = points();
    return p && p->open(kind, text, number) != 0;
}

void TransportMonitorLink::close() {
    if (const auto* p = points()) p->close();
}

bool TransportMonitorLink::sendBlock(std::span<const char> data) {
    const auto* p = points();
    // The transport takes a signed 32-bit length; a larger block is refused rather than cut by the
    // cast.
    if (!p || data.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
    BusyFlag flag(busy_);
    // Counted before the transport answers, so a failed send counts too.
    ++sentBlocks_;
    return p->sendBlock(data.data(), static_cast<std::int32_t>(data.size())) != 0;
}

bool TransportMonitorLink::receiveBlock(std::span<char> buffer) {
    const auto* p = points();
    if (!p || buffer.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
    BusyFlag flag(busy_);
    return p->receiveBlock(buffer.data(), static_cast<std::int32_t>(buffer.size())) != 0;
}

std::int32_t TransportMonitorLink::dataSize() {
    const auto* p = points();
    std::int32_t count = 0;
    // A failed query and an empty receive queue both give 0.
    if (!p || p->returnDataSize(&count) == 0) return 0;
    return count;
}

std::optional<bool> TransportMonitorLink::arrived() {
    const auto* p = points();
    std::int32_t pending = 0;
    // A transport that cannot tell (a serial line) fails the look.
    if (!p || p->receivePolling(&pending) == 0) return std::nullopt;
    return pending != 0;
}

std::uint32_t TransportMonitorLink::lastError() {
    const auto* p = points();
    // Without a complete binding there is no transport to ask, so the link reports not connected
    // itself.
    if (!p) return monitor::kErrNotConnected;
    return static_cast<std::uint32_t>(p->getLastError());
}

bool TransportMonitorLink::setTimeOut(std::int32_t seconds) {
    return points() && binding_.setTimeOut(seconds);
}

}  // namespace qel::core::control

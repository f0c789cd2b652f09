#include "core/target/control/transport_monitor_link.h"

#include <limits>
#include <string>

namespace qel::core::control {
namespace {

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
    frameInDoubt_ = false;
    return p && p->open(kind, text, number) != 0;
}

void TransportMonitorLink::close() {
    frameInDoubt_ = false;
    if (const auto* p = points()) p->close();
}

bool TransportMonitorLink::sendBlock(std::span<const char> data) {
    const auto* p = points();
    // Room for the mark that ends a frame in doubt.
    if (!p || data.size() > std::size_t(std::numeric_limits<std::int32_t>::max()) - 2) return false;
    BusyFlag flag(busy_);
    ++sentBlocks_;
    // Part of the frame whose send failed may have reached the monitor, and
    // the rest of a stalled target's input may reach it still: left so, the
    // monitor would take the next frame as that frame's rest (a download's
    // data, where "(" and ")" are data bytes) and answer nothing for as long
    // as a record lasts. A bare "!" ends any frame the monitor holds in part;
    // the byte before it ends an escape pair the failed send may have cut,
    // which would take the "!" as the byte it escapes. Outside a frame the
    // monitor passes over both.
    std::string block;
    if (frameInDoubt_) block = " !";
    block.append(data.begin(), data.end());
    const bool sent = p->sendBlock(block.data(), static_cast<std::int32_t>(block.size())) != 0;
    frameInDoubt_ = !sent;
    return sent;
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
    if (!p || p->returnDataSize(&count) == 0) return 0;
    return count;
}

std::uint32_t TransportMonitorLink::lastError() {
    const auto* p = points();
    if (!p) return monitor::kErrNotConnected;
    return static_cast<std::uint32_t>(p->getLastError());
}

bool TransportMonitorLink::setTimeOut(std::int32_t seconds) {
    return points() && binding_.setTimeOut(seconds);
}

}  // namespace qel::core::control

/*
 * Forwards each link operation to the transport's bound functions and turns their integer results
 * into bools and optionals. The entry points are fetched afresh on every call, and an incomplete
 * binding yields a failure value instead of a call. Sends and receives also record whether they
 * found a binding, which shapes the next error query.
 */
#include "core/target/monitor/link/com_link.h"

#include <limits>

namespace qel::core::monitor {

const TransportEntryPoints* ComLink::bound() const {
    return binding_.complete() ? &binding_.entryPoints() : nullptr;
}

bool ComLink::isOpen() {
    const auto* com = bound();
    std::int32_t kind = 0;
    return com && com->isOpen(&kind) != 0;
}

bool ComLink::sendBlock(std::span<const char> data) {
    const auto* com = bound();
    unbound_ = !com;
    // The length travels as a signed 32-bit value, so a larger span is refused before the cast
    // could change it.
    if (!com || data.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
    return com->sendBlock(data.data(), static_cast<std::int32_t>(data.size())) != 0;
}

bool ComLink::receiveBlock(std::span<char> buffer) {
    const auto* com = bound();
    unbound_ = !com;
    if (!com || buffer.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
    return com->receiveBlock(buffer.data(), static_cast<std::int32_t>(buffer.size())) != 0;
}

std::int32_t ComLink::dataSize() {
    const auto* com = bound();
    std::int32_t count = 0;
    if (com) com->returnDataSize(&count);
    return count;
}

std::optional<bool> ComLink::arrived() {
    const auto* com = bound();
    std::int32_t pending = 0;
    // A transport that cannot tell (a serial line) fails the look.
    if (!com || com->receivePolling(&pending) == 0) return std::nullopt;
    return pending != 0;
}

std::uint32_t ComLink::lastError() {
    const auto* com = bound();
    // A transport bound since the failed block knows nothing of it, so the recorded flag still
    // decides.
    if (!com || unbound_) return kErrNotConnected;
    return static_cast<std::uint32_t>(com->getLastError());
}

bool ComLink::setTimeOut(std::int32_t seconds) { return bound() && binding_.setTimeOut(seconds); }

}  // namespace qel::core::monitor

// The monitor protocol's view of the transport: exactly what the transport's
// block interface offers, so the protocol can be driven by the real transport
// library or by a scripted peer in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qel::core::monitor {

// Transport error numbers the protocol reacts to.
inline constexpr std::uint32_t kErrNotConnected = 16004;
inline constexpr std::uint32_t kErrTimeOut = 16007;
// A receive that got some, but not all, of the bytes asked for: the normal way
// a reply arrives.
inline constexpr std::uint32_t kErrShortRead = 16009;
inline constexpr std::uint32_t kErrParameter = 16010;
inline constexpr std::uint32_t kErrCannotAccept = 16014;

class MonitorLink {
public:
    virtual ~MonitorLink() = default;

    virtual bool isOpen() = 0;
    // Sends the whole block; false with lastError() set otherwise.
    virtual bool sendBlock(std::span<const char> data) = 0;
    // Asks for buffer.size() bytes. False with lastError() kErrShortRead when
    // fewer arrived: dataSize() then tells how many were stored.
    virtual bool receiveBlock(std::span<char> buffer) = 0;
    virtual std::int32_t dataSize() = 0;
    // Whether bytes have come that a receive would bring at once; none
    // where the link cannot tell without a wait of its own. A receive with
    // nothing come waits the link's whole time-out: the protocol looks here
    // first where less than that is left of its own deadline.
    virtual std::optional<bool> arrived() { return std::nullopt; }
    virtual std::uint32_t lastError() = 0;
    virtual bool setTimeOut(std::int32_t seconds) = 0;
    // The time-out last set, in seconds: no reply may take longer.
    virtual std::int32_t timeOut() = 0;
};

// The link in place before a transport has been bound: every exchange fails
// as a closed connection does.
class UnboundLink final : public MonitorLink {
public:
    bool isOpen() override { return false; }
    bool sendBlock(std::span<const char>) override { return false; }
    bool receiveBlock(std::span<char>) override { return false; }
    std::int32_t dataSize() override { return 0; }
    std::uint32_t lastError() override { return kErrNotConnected; }
    bool setTimeOut(std::int32_t) override { return false; }
    std::int32_t timeOut() override { return 0; }
};

}  // namespace qel::core::monitor

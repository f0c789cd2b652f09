// Whole messages from a stream socket, however the bytes arrive: what came
// of a message that a wait could not finish stays here for the next read,
// so that a wait running out never leaves the reader inside a message.
#pragma once

#include "platform/device/device_channel.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace qel::device {

class MessageInbox {
public:
    using Clock = std::chrono::steady_clock;

    enum class Read {
        Message,   // body holds the next message's body
        TimedOut,  // no whole message by the end; what came of one is kept
        Broken,    // the socket closed or failed, or a length lies
    };

    // The next message's body (after its length word), waiting as `ready`
    // does until `end` at the latest; an end already passed still takes a
    // message whose bytes have come.
    Read next(int fd, Clock::time_point end, const ReadyWait& ready, std::vector<std::uint8_t>& body);
    void clear() { bytes_.clear(); }

private:
    // The message at the front of bytes_ taken off into body; TimedOut
    // while it is not whole yet.
    Read take(std::vector<std::uint8_t>& body);

    // bytes_: received and not yet handed out: a part of one message at
    //   most, since a receive never reads past the message under way.
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qel::device

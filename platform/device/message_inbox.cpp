/*
 * Cuts whole messages out of a byte stream. next tries take on the bytes at hand, and while they
 * fall short it waits, receives no further than the current message's end and tries again, each
 * wait measured against the same end.
 */
#include "platform/device/message_inbox.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace qel::device {

MessageInbox::Read MessageInbox::take(std::vector<std::uint8_t>& body) {
    if (bytes_.size() < kLengthSize) return Read::TimedOut;
    const auto length = messageLength(std::span<const std::uint8_t, kLengthSize>(bytes_.data(), kLengthSize));
    if (!length) return Read::Broken;
    if (bytes_.size() - kLengthSize < *length) return Read::TimedOut;
    const auto from = bytes_.begin() + static_cast<std::ptrdiff_t>(kLengthSize);
    const auto to = from + static_cast<std::ptrdiff_t>(*length);
    body.assign(from, to);
    bytes_.erase(bytes_.begin(), to);
    return Read::Message;
}

MessageInbox::Read MessageInbox::next(int fd, Clock::time_point end, const ReadyWait& ready,
                                      std::vector<std::uint8_t>& body) {
    for (;;) {
        // Tried before waiting, so a message already complete is returned even when end has
        // passed.
        if (const Read taken = take(body); taken != Read::TimedOut) return taken;
        const int waiting = ready(fd, POLLIN, timeLeft(end));
        if (waiting < 0 && errno == EINTR) continue;
        if (waiting < 0) return Read::Broken;
        if (waiting == 0) return Read::TimedOut;
        // No further than the message under way, so that bytes_ stays small.
        std::size_t want = kLengthSize;
        if (bytes_.size() >= kLengthSize) {
            const auto length = messageLength(std::span<const std::uint8_t, kLengthSize>(bytes_.data(), kLengthSize));
            if (!length) return Read::Broken;
            // For a 5-byte body the target is 4 at first, then 4 + 5 = 9 once the length word is
            // in.
            want = kLengthSize + *length;
        }
        const std::size_t at = bytes_.size();
        bytes_.resize(want);
        const ssize_t n = ::recv(fd, bytes_.data() + at, want - at, MSG_DONTWAIT);
        // Shrinks back to what really arrived; on an error the part received earlier stays intact.
        bytes_.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // At least one byte was asked for, so zero means that the peer closed the stream.
        if (n <= 0) return Read::Broken;
    }
}

}  // namespace qel::device

// Messages on the automation socket: a 4-byte length in network byte order,
// then that many bytes of UTF-8 JSON. A message may be at most 1 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host::automation {

inline constexpr std::size_t kMaxMessage = std::size_t(1) << 20;

// The frame around one body; the caller keeps bodies within kMaxMessage.
std::string encodeFrame(std::string_view body);

// Cuts a byte stream back into bodies, however the reads split it.
//
// A client may queue many thousands of requests in one write: taking one
// must not move the rest, or each costs as much as the whole queue. Bodies
// handed out stay in front of the buffer until they are at least half of
// it, so every byte is moved at most about once.
class FrameReader {
public:
    enum class Next { Message, NeedMore, TooLong };

    void append(std::string_view bytes);
    // The next whole body into `body`; TooLong when the peer announced a body
    // beyond the limit: the stream cannot be trusted after that.
    Next next(std::string& body);
    // What next() would answer, without taking anything.
    Next peek() const;
    // The body next() would hand out, left in place; empty unless peek()
    // answers Message.
    std::string_view peekBody() const;
    // Bytes received and not yet handed out.
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    // The length word at start_; the caller knows it is there.
    std::uint32_t announced() const;

    std::string buffer_;     // received bytes; those before start_ are handed out
    std::size_t start_ = 0;  // where the next body's length begins
};

}  // namespace qel::host::automation

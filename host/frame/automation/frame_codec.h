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
class FrameReader {
public:
    enum class Next { Message, NeedMore, TooLong };

    void append(std::string_view bytes) { buffer_.append(bytes); }
    // The next whole body into `body`; TooLong when the peer announced a body
    // beyond the limit: the stream cannot be trusted after that.
    Next next(std::string& body);
    std::size_t buffered() const { return buffer_.size(); }

private:
    std::string buffer_;  // received bytes not yet handed out
};

}  // namespace qel::host::automation

/*
 * Wraps a message body in a four-byte length, highest byte first, and takes such frames apart
 * again from a stream that may split or join them anywhere. Received bytes are appended, then
 * next() is called until it stops returning Message. A body of 300 bytes is preceded by 00 00 01
 * 2C.
 */
#include "host/frame/automation/frame_codec.h"

namespace qel::host::automation {
namespace {

constexpr std::size_t kLengthBytes = 4;

}  // namespace

std::string encodeFrame(std::string_view body) {
    const auto size = std::uint32_t(body.size());
    std::string frame;
    frame.reserve(kLengthBytes + body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(char((size >> shift) & 0xFF));
    frame.append(body);
    return frame;
}

void FrameReader::append(std::string_view bytes) {
    // Consumed bytes are dropped once they fill half the buffer, which keeps the cost of moving
    // the rest low.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::uint32_t FrameReader::announced() const {
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) size = (size << 8) | std::uint8_t(buffer_[start_ + i]);
    return size;
}

FrameReader::Next FrameReader::peek() const {
    if (buffered() < kLengthBytes) return Next::NeedMore;
    const std::uint32_t size = announced();
    // Tested before waiting for the body, so an oversized announcement is reported from its prefix
    // alone. Nothing is consumed, so later calls report it again.
    if (size > kMaxMessage) return Next::TooLong;
    return buffered() - kLengthBytes < size ? Next::NeedMore : Next::Message;
}

std::string_view FrameReader::peekBody() const {
    if (peek() != Next::Message) return {};
    return std::string_view(buffer_).substr(start_ + kLengthBytes, announced());
}

FrameReader::Next FrameReader::next(std::string& body) {
    const Next next = peek();
    if (next != Next::Message) return next;
    const std::uint32_t size = announced();
    body.assign(buffer_, start_ + kLengthBytes, size);
    start_ += kLengthBytes + size;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Next::Message;
}

}  // namespace qel::host::automation

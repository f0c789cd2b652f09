#include "host/frame/automation/frame_codec.h"

namespace qel::host::automation {

std::string encodeFrame(std::string_view body) {
    const auto size = std::uint32_t(body.size());
    std::string frame;
    frame.reserve(4 + body.size());
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(char((size >> shift) & 0xFF));
    frame.append(body);
    return frame;
}

FrameReader::Next FrameReader::next(std::string& body) {
    if (buffer_.size() < 4) return Next::NeedMore;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size = (size << 8) | std::uint8_t(buffer_[std::size_t(i)]);
    if (size > kMaxMessage) return Next::TooLong;
    if (buffer_.size() - 4 < size) return Next::NeedMore;
    body.assign(buffer_, 4, size);
    buffer_.erase(0, 4 + std::size_t(size));
    return Next::Message;
}

}  // namespace qel::host::automation

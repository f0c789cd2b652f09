#include "simtarget/binary_reply.h"

#include "simtarget/hex_text.h"

namespace qel::sim {

namespace {
constexpr uint8_t kEscape = 0x1B;
}

bool isReservedByte(uint8_t byte) {
    return byte == 0x11 || byte == 0x13 || byte == 0x1B || byte == 0x21;
}

void BinaryReplyWriter::data(uint8_t byte) {
    if (isReservedByte(byte)) {
        const uint8_t letter = static_cast<uint8_t>(byte + 0x40);
        frame_.push_back(static_cast<char>(kEscape));
        frame_.push_back(static_cast<char>(letter));
        sum_ += kEscape + letter;
    } else {
        frame_.push_back(static_cast<char>(byte));
        sum_ += byte;
    }
}

std::string BinaryReplyWriter::finish(int digits) {
    const uint32_t mask = digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * digits)) - 1u;
    appendHex(frame_, (0u - sum_) & mask, digits);
    frame_.push_back(')');
    return std::move(frame_);
}

}  // namespace qel::sim

/*
 * Builds a reply frame byte by byte while summing the characters actually sent, escapes included.
 * A finish call appends the checksums and moves the frame out, so a writer serves for one reply.
 */
#include "simtarget/binary_reply.h"

#include "simtarget/hex_text.h"

namespace qel::sim {

bool isReservedByte(uint8_t byte) {
    return byte == 0x11 || byte == 0x13 || byte == kLinkEscape || byte == 0x21;
}

uint32_t BinaryReplyWriter::put(uint8_t byte) {
    if (isReservedByte(byte)) {
        // For 0x11 the escape 0x1B and 0x51 travel, and 0x6C goes into the sum.
        const uint8_t letter = static_cast<uint8_t>(byte + 0x40);
        frame_.push_back(static_cast<char>(kLinkEscape));
        frame_.push_back(static_cast<char>(letter));
        return kLinkEscape + letter;
    }
    frame_.push_back(static_cast<char>(byte));
    return byte;
}

void BinaryReplyWriter::data(uint8_t byte) { sum_ += put(byte); }
void BinaryReplyWriter::data(uint8_t byte, uint32_t& columnSum) { columnSum += put(byte); }

namespace {
uint32_t checksum(uint32_t sum, int digits) {
    const uint32_t mask = digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * digits)) - 1u;
    // The checksum brings the sum to zero within its digits: 0x6C gives 94 in two digits. Eight
    // digits have their own mask because a 32-bit shift by 32 is undefined.
    return (0u - sum) & mask;
}
}  // namespace

std::string BinaryReplyWriter::finish(int digits) {
    appendHex(frame_, checksum(sum_, digits), digits);
    frame_.push_back(')');
    return std::move(frame_);
}

std::string BinaryReplyWriter::finishColumns(const uint32_t* sums, std::size_t columns, int digits) {
    for (std::size_t c = 0; c < columns; ++c) appendHex(frame_, checksum(sums[c], digits), digits);
    frame_.push_back(')');
    return std::move(frame_);
}

}  // namespace qel::sim

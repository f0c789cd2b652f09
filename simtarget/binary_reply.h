#pragma once
// Builds a binary reply frame: "(" and the state "0", escaped data bytes, a
// checksum over the characters as they travel, ")".

#include <cstdint>
#include <string>

namespace qel::sim {

class BinaryReplyWriter {
public:
    BinaryReplyWriter() : frame_("(0") {}
    // Room for a frame of about `bytes` data bytes.
    void reserve(std::size_t bytes) { frame_.reserve(bytes * 2 + 64); }
    void data(uint8_t byte);
    // A byte of a reply whose byte columns have a checksum each.
    void data(uint8_t byte, uint32_t& columnSum);
    // Appends the checksum of `digits` digits and the end mark.
    std::string finish(int digits);
    // Appends one checksum per column and the end mark.
    std::string finishColumns(const uint32_t* sums, std::size_t columns, int digits);

private:
    uint32_t put(uint8_t byte);
    std::string frame_;
    uint32_t sum_ = 0;
};

// The bytes the link reserves travel as an escape and a letter, both ways.
inline constexpr uint8_t kLinkEscape = 0x1B;
bool isReservedByte(uint8_t byte);

}  // namespace qel::sim

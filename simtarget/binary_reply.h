#pragma once
// Builds a binary reply frame: "(" and the state "0", escaped data bytes, a
// checksum over the characters as they travel, ")".

#include <cstdint>
#include <string>

namespace qel::sim {

class BinaryReplyWriter {
public:
    BinaryReplyWriter() : frame_("(0") {}
    void data(uint8_t byte);
    // Appends the checksum of `digits` digits and the end mark.
    std::string finish(int digits);

private:
    std::string frame_;
    uint32_t sum_ = 0;
};

// The bytes the link reserves travel as an escape and a letter.
bool isReservedByte(uint8_t byte);

}  // namespace qel::sim

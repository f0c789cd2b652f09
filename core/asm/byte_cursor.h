// Reads an instruction's bytes in stream order from the caller's window.
// A byte outside the window is never read: the cursor records whether the
// instruction ran past the window's end or past the top address and yields 0
// in its place so decoding can finish its step; the decoder then discards
// what it built.
#pragma once

#include "core/asm/instruction_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::asm_::detail {

class ByteCursor {
public:
    ByteCursor(std::span<const std::uint8_t> bytes, std::uint32_t address)
        : bytes_(bytes), address_(address) {}

    std::uint8_t next() { return at(position_++); }
    // Little-endian values of 2, 3 and 4 bytes.
    std::uint32_t next(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint32_t(next()) << (8 * i);
        return value;
    }
    std::size_t position() const { return position_; }

    bool beyondTop() const { return beyondTop_; }
    bool truncated() const { return truncated_; }
    bool failed() const { return beyondTop_ || truncated_; }

private:
    std::uint8_t at(std::size_t offset) {
        if (std::uint64_t(address_) + offset > kTopAddress) {
            beyondTop_ = true;
            return 0;
        }
        if (offset >= bytes_.size()) {
            truncated_ = true;
            return 0;
        }
        return bytes_[offset];
    }

    std::span<const std::uint8_t> bytes_;
    std::uint32_t address_;
    std::size_t position_ = 0;
    bool beyondTop_ = false;
    bool truncated_ = false;
};

}  // namespace qel::asm_::detail

// The bytes of one assembled line. `length` is how far the line moves the
// address (reserved space included); `written` how many bytes it produced.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::asm_::line {

class AsmCodeBuffer {
public:
    static constexpr std::size_t kCapacity = 1024;

    void clear() { length_ = written_ = 0; }
    void emit(std::uint8_t byte) {
        // A line cannot produce more; the bound only keeps a fault harmless.
        if (length_ < kCapacity) bytes_[length_] = byte;
        ++length_;
        ++written_;
    }
    void asm_skip(std::size_t count) { length_ += count; }

    std::size_t length() const { return length_; }
    std::size_t written() const { return written_; }
    std::uint8_t* data() { return bytes_.data(); }
    std::span<const std::uint8_t> bytes() const {
        return {bytes_.data(), length_ < kCapacity ? length_ : kCapacity};
    }

private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::size_t length_ = 0;
    std::size_t written_ = 0;
};

}  // namespace qel::asm_::line

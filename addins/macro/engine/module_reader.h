// Reads the numbers and names of a macro module, a file whose every byte is
// untrusted: the whole file is held as a span and every read is checked
// against its end with 64-bit offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qel::macro {

inline constexpr std::size_t kHeaderWords = 10;
inline constexpr std::uint32_t kRelocatable = 0xFFFFFFFF;

// The ten 32-bit words at the start of the file.
struct MacroModuleHeader {
    std::array<std::uint32_t, kHeaderWords> words{};
    std::uint32_t loadAddress() const { return words[1]; }
    std::uint32_t imageOffset() const { return words[2]; }
    std::uint32_t tripleOffset() const { return words[3]; }
    std::uint32_t functionOffset() const { return words[4]; }
    std::uint32_t pairOffset() const { return words[7]; }
    std::uint32_t globalOffset() const { return words[8]; }
    std::uint32_t localOffset() const { return words[9]; }
};

class ModuleReader {
public:
    explicit ModuleReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Nothing when the file is shorter than the header.
    std::optional<MacroModuleHeader> readHeader() const;

    // Moves to an offset; past the end is a format error.
    void seek(std::uint64_t offset);
    std::uint64_t position() const { return position_; }
    std::uint64_t remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }

    // A marker byte (bit 7 set, value bytes in the low four bits, at most
    // four) and its value bytes, least significant first.
    std::uint32_t readNumber();
    // 0x80, a number L no longer than maxLength, then L bytes of text.
    std::string readString(std::size_t maxLength);
    // `count` raw bytes; an empty span past the end.
    std::span<const std::uint8_t> readBytes(std::uint64_t count);
    // A count of items of at least `minimumSize` bytes each that cannot
    // all lie in what is left of the file is a format error.
    bool plausibleCount(std::uint64_t count, std::uint64_t minimumSize);

    bool formatError() const { return formatError_; }
    void setFormatError() { formatError_ = true; }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
    bool formatError_ = false;
};

}  // namespace qel::macro

// The address record a drag carries beside its text: what a data window
// dragged (one address or a range) in a form that a dropping window reads
// without parsing the text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qel::host {

struct AddrRecord {
    // Kinds in use: 2 the address of a source line, 4 one memory address,
    // 5 a range. An odd kind names a range from first to last.
    std::uint32_t kind = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    static constexpr std::size_t kSize = 12;

    bool isRange() const { return (kind & 1u) != 0; }
    // The number of addresses a drop covers: last - first + 1 for a range,
    // 1 for a single address.
    std::uint32_t length() const { return isRange() ? last - first + 1 : 1; }

    // Little-endian kind, first, last.
    std::array<std::uint8_t, kSize> encode() const;
    // Only a block of exactly kSize bytes is a record; anything else (a
    // truncated or padded block from another program) is refused.
    static std::optional<AddrRecord> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace qel::host

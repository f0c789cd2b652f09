// The open unit file a record writes itself to: a growing little-endian byte
// buffer. The framing (version, length, checksum) is added when the buffer is
// turned into a file (unit_file.h). Offsets are counted from the buffer start,
// which is also where the reader's image starts. A writer kept across units
// and cleared between them keeps its room, so later units write without
// growing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/portable_types.h"

class QEL_EXPORT UnitWriter {
public:
    void u32(std::uint32_t value);
    void u8(std::uint8_t value);
    void zeros(std::size_t count);
    // The text with its terminating zero; a null text is written as "".
    void text(const char* value);

    // Offset of the next byte to be written.
    std::uint32_t position() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::span<const std::byte> bytes() const { return bytes_; }
    std::vector<std::byte> take() { return std::move(bytes_); }
    // Empties the buffer and keeps its room for the next unit.
    void clear() { bytes_.clear(); }
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }

private:
    std::vector<std::byte> bytes_;
};

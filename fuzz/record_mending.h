// Counts and checksums of S-records and Intel HEX records set to what each
// record holds. The record reader's fuzz target reads every input mended
// too, so a mutation of a record's length or contents reaches the checks
// behind the count and the checksum; the seed program writes records one
// byte short the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/loaders/hex_text.h"

namespace qel::fuzz {

enum class RecordFormat { SRecord, IntelHex };

// The checksum that makes the record's bytes add up.
inline void setChecksum(RecordFormat format, std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
    bytes.back() = static_cast<std::uint8_t>(format == RecordFormat::SRecord ? ~sum : 0x100 - (sum & 0xFF));
}

// Sets the count to what the bytes hold and the checksum to match, where
// the record is long enough to have both.
inline void mend(RecordFormat format, std::vector<std::uint8_t>& bytes) {
    const std::size_t overhead = format == RecordFormat::SRecord ? 1 : 5;
    if (bytes.size() < overhead) return;
    bytes[0] = static_cast<std::uint8_t>(bytes.size() - overhead);
    if (bytes.size() >= 2) setChecksum(format, bytes);
}

// The length of a record line's prefix ("Sn" or ":").
inline std::size_t prefixLength(RecordFormat format) { return format == RecordFormat::SRecord ? 2 : 1; }

// The text with every line whose digits after the prefix decode mended;
// other lines and the line ends are kept as they are.
inline std::string mendedText(RecordFormat format, std::span<const std::uint8_t> input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const char lead = format == RecordFormat::SRecord ? 'S' : ':';
    std::string out;
    out.reserve(text.size());
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        const std::size_t prefix = prefixLength(format);
        if (line.size() > prefix && line[0] == lead &&
            core::loaders::decodeHexPairs(line.substr(prefix), bytes) == core::loaders::HexDecode::Ok) {
            mend(format, bytes);
            out += line.substr(0, prefix);
            core::loaders::appendHexPairs(out, bytes);
        } else {
            out += line;
        }
        at = end;
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) out += text[at++];
    }
    return out;
}

}  // namespace qel::fuzz

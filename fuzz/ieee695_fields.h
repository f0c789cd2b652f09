// The IEEE-695 reader's table of fields (fuzz/field_edges.h) in a valid
// module: every number of every record and every name's length. A record
// starts at a code byte (0xE0 and up); what follows up to the next is
// letters (0xC0-0xDA), function codes (0xA0-0xBF), numbers (a byte below
// 0x80, or 0x80 + n and n bytes) and names (a length and that many
// characters). Where the reader holds a field to a bound of its own the
// table names it: the part offsets' index (the header's parts) and offset
// (the file), a section's attribute in an assembler module's section block
// (the attributes the reader knows), a load record's count (what is left).
// Any other number is valid at its value: its bound is the value, so it is
// tried one past it too, as the last index of what it indexes would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/field_edges.h"

namespace qel::fuzz {

namespace ieee695_fields {

inline constexpr std::uint8_t kFirstCode = 0xE0, kAssign = 0xE2, kW = 0xD7, kLoad = 0xED, kBlockBegin = 0xF8;
inline constexpr std::uint64_t kAsmModuleSection = 0x0B;
inline constexpr std::uint64_t kSectionAttributes = 6;

inline bool isName(std::span<const std::uint8_t> m, std::size_t at) {
    const std::size_t length = m[at];
    if (length == 0 || length >= 0x80 || at + 1 + length > m.size()) return false;
    for (std::size_t i = at + 1; i <= at + length; ++i)
        if (m[i] < 0x20 || m[i] > 0x7E) return false;
    return true;
}

}  // namespace ieee695_fields

// `parts`: how many part offsets the header holds.
inline FieldTable ieee695Fields(std::span<const std::uint8_t> m, std::uint64_t parts) {
    using namespace ieee695_fields;
    FieldTable table;
    std::size_t at = 0;
    while (at < m.size()) {
        const std::size_t record = at;
        const std::uint8_t code = m[at++];
        const std::uint8_t second = at < m.size() ? m[at] : 0;
        const std::string r = "record" + std::to_string(record);
        int tokens = 0;  // numbers and names so far
        while (at < m.size() && m[at] < kFirstCode) {
            const std::uint8_t b = m[at];
            const std::string n = r + "-field" + std::to_string(at - record);
            if (b >= 0x80 && b <= 0x88) {
                const std::size_t width = 1 + (b - 0x80u);
                std::uint64_t value = 0;
                for (std::size_t i = 1; i < width && at + i < m.size(); ++i) value = value << 8 | m[at + i];
                std::uint64_t bound = value;
                if (code == kAssign && second == kW && tokens == 1) bound = m.size();
                table.push_back({n, at, width, Encoding::Ieee695Number, bound});
                at += width;
                ++tokens;
            } else if (b < 0x80 && isName(m, at)) {
                table.push_back({n + "-name", at, 1, Encoding::Ieee695Number, m.size() - at - 1});
                at += 1 + b;
                ++tokens;
            } else if (b < 0x80) {
                std::uint64_t bound = b;
                if (code == kAssign && second == kW && tokens == 0) bound = parts;
                // BB 0B: block type, size, name (empty reads as 0), then the
                // section's attribute.
                if (code == kBlockBegin && second == kAsmModuleSection && tokens == 3) bound = kSectionAttributes;
                if (code == kLoad && tokens == 0) bound = m.size() - at - 1;
                table.push_back({n, at, 1, Encoding::Ieee695Number, bound});
                ++at;
                // A load record's bytes are data, not fields.
                if (code == kLoad && tokens == 0) at += b;
                ++tokens;
            } else {
                ++at;  // a letter, a function code or a value's end
            }
        }
    }
    return table;
}

}  // namespace qel::fuzz

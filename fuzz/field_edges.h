// A reader's counted fields as data, and the seeds made from them. Each
// reader's table (fuzz/<reader>_fields.h) lists, for a valid file, every
// count, length, index and offset the reader takes from it: where its bytes
// lie, how they are encoded and the bound the reader must hold it to (the
// size of what it counts or indexes, the bytes that are left). Each field
// is then written in turn at 0, at its bound, one past its bound and at the
// edges of its encoding, everything else of the file as it was, so that a
// bounds check one off reads past its table or its file on one of them,
// which the sanitizers of the replay report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seed_folder.h"

namespace qel::fuzz {

enum class Encoding {
    Little,         // `width` bytes, least significant first
    Big,            // `width` bytes, most significant first
    Uleb,           // DWARF's variable-length number, kept at `width` bytes
    Sleb,           // its signed form, kept at `width` bytes
    Ieee695Number,  // one byte below 0x80, or 0x80 + n and n bytes, most significant first
    MacroNumber,    // 0x80 + n and n bytes (n at most 4), least significant first
};

struct Field {
    std::string name;       // names the seeds
    std::size_t at = 0;     // its first byte in the file
    std::size_t width = 0;  // the bytes it takes, kept as they are
    Encoding encoding = Encoding::Little;
    std::uint64_t bound = 0;  // the count or size it must stay below (or at)
};

using FieldTable = std::vector<Field>;

// `bytes` little- or big-endian as the file's order says.
inline Encoding fixedOrder(bool big) { return big ? Encoding::Big : Encoding::Little; }

// The value's bytes in the field's place and width; nothing when the width
// cannot carry it.
inline std::optional<std::vector<std::uint8_t>> encodeField(const Field& f, std::uint64_t value) {
    std::vector<std::uint8_t> out(f.width);
    switch (f.encoding) {
    case Encoding::Little:
    case Encoding::Big:
        if (f.width < 8 && value >> (8 * f.width) != 0) return std::nullopt;
        for (std::size_t i = 0; i < f.width; ++i) {
            const std::size_t shift = 8 * (f.encoding == Encoding::Little ? i : f.width - 1 - i);
            out[i] = shift < 64 ? static_cast<std::uint8_t>(value >> shift) : 0;
        }
        return out;
    case Encoding::Uleb:
    case Encoding::Sleb: {
        // A signed field takes the value as a two's complement number of 32
        // bits, sign-extended over its bytes.
        const bool isSigned = f.encoding == Encoding::Sleb;
        const std::int64_t signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        if (!isSigned && 7 * f.width < 64 && value >> (7 * f.width) != 0) return std::nullopt;
        if (isSigned && 7 * f.width < 40 &&
            (signedValue >= std::int64_t{1} << (7 * f.width - 1) || signedValue < -(std::int64_t{1} << (7 * f.width - 1))))
            return std::nullopt;
        for (std::size_t i = 0; i < f.width; ++i) {
            const std::size_t shift = 7 * i;
            const std::uint64_t bits = isSigned ? static_cast<std::uint64_t>(shift < 63 ? signedValue >> shift : signedValue >> 63)
                                                : (shift < 64 ? value >> shift : 0);
            out[i] = static_cast<std::uint8_t>((bits & 0x7F) | (i + 1 < f.width ? 0x80 : 0));
        }
        return out;
    }
    case Encoding::Ieee695Number:
        if (f.width == 1) {
            if (value > 0x7F) return std::nullopt;
            out[0] = static_cast<std::uint8_t>(value);
            return out;
        }
        if (f.width - 1 < 8 && value >> (8 * (f.width - 1)) != 0) return std::nullopt;
        out[0] = static_cast<std::uint8_t>(0x80 + f.width - 1);
        for (std::size_t i = 1; i < f.width; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * (f.width - 1 - i)));
        return out;
    case Encoding::MacroNumber:
        if (f.width - 1 < 8 && value >> (8 * (f.width - 1)) != 0) return std::nullopt;
        out[0] = static_cast<std::uint8_t>(0x80 + f.width - 1);
        for (std::size_t i = 1; i < f.width; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * (i - 1)));
        return out;
    }
    return std::nullopt;
}

// The edges of what the field's encoding can hold: its top, and for fixed
// fields of two bytes or more the signed type's ends; a variable-length
// number's 32-bit ends and the first value past 32 bits.
inline std::vector<std::pair<const char*, std::uint64_t>> typeEdges(const Field& f) {
    switch (f.encoding) {
    case Encoding::Little:
    case Encoding::Big: {
        const std::size_t bits = 8 * std::min<std::size_t>(f.width, 8);
        const std::uint64_t top = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        if (f.width < 2) return {{"top", top}, {"sign", top / 2 + 1}};
        return {{"top", top}, {"signed-top", top / 2}, {"sign", top / 2 + 1}};
    }
    case Encoding::Uleb:
        return {{"top", 7 * f.width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (7 * f.width)) - 1},
                {"signed-top", 0x7FFFFFFF}, {"sign", 0x80000000}, {"top32", 0xFFFFFFFF}, {"past32", 0x100000000}};
    case Encoding::Sleb:
        return {{"minus-one", 0xFFFFFFFF}, {"signed-top", 0x7FFFFFFF}, {"sign", 0x80000000}};
    case Encoding::MacroNumber:
        if (f.width < 2) return {};
        return {{"top", (std::uint64_t{1} << (8 * std::min<std::size_t>(f.width - 1, 7))) - 1},
                {"signed-top", 0x7FFFFFFF}, {"sign", 0x80000000}};
    case Encoding::Ieee695Number:
        if (f.width == 1) return {{"top", 0x7F}};
        return {{"top", (std::uint64_t{1} << (8 * std::min<std::size_t>(f.width - 1, 7))) - 1},
                {"signed-top", 0x7FFFFFFF}, {"sign", 0x80000000}};
    }
    return {};
}

// The file with each field of `fields` in turn at each of its edges, as
// seeds named `name`-<field>-<edge>; `prefix` goes before each (a target's
// choosing byte). Returns how many were written.
inline std::size_t writeFieldEdges(SeedFolder& seeds, const std::string& name, std::span<const std::uint8_t> file,
                                   const FieldTable& fields, std::span<const std::uint8_t> prefix = {}) {
    std::size_t written = 0;
    for (const Field& f : fields) {
        if (f.at + f.width > file.size() || f.width == 0) continue;
        std::vector<std::pair<const char*, std::uint64_t>> edges{
            {"zero", 0}, {"bound", f.bound}, {"past", f.bound + 1}};
        for (const auto& edge : typeEdges(f)) edges.push_back(edge);
        std::vector<std::uint64_t> done;
        for (const auto& [label, value] : edges) {
            if (std::find(done.begin(), done.end(), value) != done.end()) continue;
            done.push_back(value);
            const auto encoded = encodeField(f, value);
            // The file as it is is a seed already.
            if (!encoded || std::equal(encoded->begin(), encoded->end(), file.begin() + static_cast<std::ptrdiff_t>(f.at)))
                continue;
            std::vector<std::uint8_t> copy(prefix.begin(), prefix.end());
            copy.insert(copy.end(), file.begin(), file.end());
            std::copy(encoded->begin(), encoded->end(), copy.begin() + static_cast<std::ptrdiff_t>(prefix.size() + f.at));
            seeds.write(name + "-" + f.name + "-" + label, copy);
            ++written;
        }
    }
    return written;
}

}  // namespace qel::fuzz

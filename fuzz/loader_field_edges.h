// The loaders' seed programs with one field at a time set one past the end
// of its range: each index at the count of what it indexes, each offset and
// size one byte past the file's end, and each at its top. A reader whose
// bounds check is one off reads past its table or its file on one of them,
// which the sanitizers of the replay report; the fuzzer grows the rest from
// them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "fuzz/seed_folder.h"

namespace qel::fuzz {

// A 32-bit ELF file's fields, in its own byte order.
class ElfFields {
public:
    explicit ElfFields(std::vector<std::uint8_t> file) : file_(std::move(file)), big_(file_.size() > 5 && file_[5] == 2) {}

    std::uint64_t get(std::size_t offset, int size) const {
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            if (offset + i >= file_.size()) return 0;
            const std::uint64_t byte = file_[offset + i];
            value |= big_ ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
    // The file with the field set to `value` (cut to the field's width).
    std::vector<std::uint8_t> with(std::size_t offset, int size, std::uint64_t value) const {
        std::vector<std::uint8_t> copy = file_;
        for (int i = 0; i < size && offset + i < copy.size(); ++i)
            copy[offset + i] = static_cast<std::uint8_t>(value >> (8 * (big_ ? size - 1 - i : i)));
        return copy;
    }
    std::size_t size() const { return file_.size(); }

private:
    std::vector<std::uint8_t> file_;
    bool big_;
};

// The header's counts, table offsets and name table's index, each section's
// name, offset, size and the indexes it holds (link, info), and each
// segment's offset and size.
inline void writeElfFieldEdges(SeedFolder& seeds, const std::string& name, std::span<const std::uint8_t> bytes) {
    const ElfFields f({bytes.begin(), bytes.end()});
    const auto write = [&](const std::string& field, std::size_t offset, int size,
                           std::initializer_list<std::uint64_t> values) {
        int n = 0;
        for (std::uint64_t value : values)
            seeds.write(name + "-" + field + "-" + std::to_string(n++), f.with(offset, size, value));
    };
    const std::uint64_t fileSize = f.size();
    const std::uint64_t phoff = f.get(0x1C, 4), shoff = f.get(0x20, 4);
    const std::uint64_t phnum = f.get(0x2C, 2), shnum = f.get(0x30, 2);
    const std::uint64_t top16 = 0xFFFF, top32 = 0xFFFFFFFF;
    write("shstrndx", 0x32, 2, {shnum, top16});
    write("shnum", 0x30, 2, {0, shnum + 1});
    write("phnum", 0x2C, 2, {0, phnum + 1});
    write("shoff", 0x20, 4, {fileSize - 1, top32});
    write("phoff", 0x1C, 4, {fileSize - 1, top32});
    const std::uint64_t names = f.get(shoff + f.get(0x32, 2) * 40 + 20, 4);
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::size_t entry = static_cast<std::size_t>(shoff + i * 40);
        const std::string section = "section" + std::to_string(i);
        const std::uint64_t offset = f.get(entry + 16, 4), size = f.get(entry + 20, 4);
        write(section + "-name", entry, 4, {names});
        write(section + "-offset", entry + 16, 4, {fileSize - size + 1, top32});
        write(section + "-size", entry + 20, 4, {fileSize - offset + 1, top32});
        write(section + "-link", entry + 24, 4, {shnum});
        write(section + "-info", entry + 28, 4, {shnum});
    }
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t entry = static_cast<std::size_t>(phoff + i * 32);
        const std::string segment = "segment" + std::to_string(i);
        const std::uint64_t offset = f.get(entry + 4, 4), size = f.get(entry + 16, 4);
        write(segment + "-offset", entry + 4, 4, {fileSize - size + 1, top32});
        write(segment + "-size", entry + 16, 4, {fileSize - offset + 1, top32});
    }
}

// The first line program of the file's .debug_line section with each file
// index it sets (DW_LNS_set_file) at 0, the count of files and one past it
// (file 1 is the first). Only one-byte operands are changed, so that nothing
// else moves.
inline void writeLineFileEdges(SeedFolder& seeds, const std::string& name, std::span<const std::uint8_t> bytes) {
    const ElfFields f({bytes.begin(), bytes.end()});
    const std::uint64_t shoff = f.get(0x20, 4), shnum = f.get(0x30, 2), shstrndx = f.get(0x32, 2);
    const std::uint64_t names = f.get(shoff + shstrndx * 40 + 16, 4);
    std::size_t at = 0, end = 0;
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::size_t entry = static_cast<std::size_t>(shoff + i * 40);
        const std::size_t nameAt = static_cast<std::size_t>(names + f.get(entry, 4));
        if (nameAt < bytes.size() && std::string(reinterpret_cast<const char*>(&bytes[nameAt])) == ".debug_line") {
            at = static_cast<std::size_t>(f.get(entry + 16, 4));
            end = std::min<std::size_t>(bytes.size(), at + static_cast<std::size_t>(f.get(entry + 20, 4)));
        }
    }
    if (end < at + 16) return;
    const auto uleb = [&](std::size_t& p) {
        std::uint64_t value = 0;
        for (int shift = 0; p < end; shift += 7) {
            const std::uint8_t byte = bytes[p++];
            if (shift < 64) value |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) break;
        }
        return value;
    };
    const auto skipString = [&](std::size_t& p) {
        while (p < end && bytes[p] != 0) ++p;
        ++p;
    };
    const std::size_t unitEnd = std::min<std::size_t>(end, at + 4 + static_cast<std::size_t>(f.get(at, 4)));
    const std::size_t programAt = at + 10 + static_cast<std::size_t>(f.get(at + 6, 4));
    std::size_t p = at + 14;
    const std::uint8_t opcodeBase = p < end ? bytes[p] : 0;
    std::vector<std::uint8_t> operands(bytes.begin() + static_cast<std::ptrdiff_t>(p + 1),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(end, p + opcodeBase)));
    p += opcodeBase;
    while (p < end && bytes[p] != 0) skipString(p);  // include folders
    ++p;
    std::uint64_t files = 0;
    for (; p < end && bytes[p] != 0; ++files) {
        skipString(p);
        for (int i = 0; i < 3; ++i) uleb(p);
    }
    int n = 0;
    for (p = programAt; p < unitEnd;) {
        const std::uint8_t op = bytes[p++];
        if (op == 0) {
            const std::uint64_t length = uleb(p);
            p += static_cast<std::size_t>(length);
        } else if (op == 4 && p < unitEnd && bytes[p] < 0x80) {
            for (std::uint64_t value : {std::uint64_t{0}, files, files + 1}) {
                std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
                copy[p] = static_cast<std::uint8_t>(value & 0x7F);
                seeds.write(name + "-set-file-" + std::to_string(n++), copy);
            }
            ++p;
        } else if (op == 9) {
            p += 2;
        } else if (op < opcodeBase && op - 1u < operands.size()) {
            for (int i = 0; i < operands[op - 1]; ++i) uleb(p);
        }
    }
}

// The IEEE-695 module (after its reader's choice byte) with each part
// offset's index (an assignment to W<index>) at the last part, the count
// of parts, one past it and the byte's top.
inline void writePartIndexEdges(SeedFolder& seeds, const std::string& name, std::span<const std::uint8_t> input,
                                int parts) {
    constexpr std::uint8_t kAssign = 0xE2, kW = 0xD7;
    int n = 0;
    for (std::size_t i = 0; i + 2 < input.size(); ++i) {
        if (input[i] != kAssign || input[i + 1] != kW) continue;
        for (int value : {parts - 1, parts, parts + 1, 0xFF}) {
            std::vector<std::uint8_t> copy(input.begin(), input.end());
            copy[i + 2] = static_cast<std::uint8_t>(value);
            seeds.write(name + "-part-index-" + std::to_string(n++), copy);
        }
    }
}

}  // namespace qel::fuzz

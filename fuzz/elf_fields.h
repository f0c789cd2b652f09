// The ELF reader's table of fields (fuzz/field_edges.h) for a valid 32-bit
// file: the header's table offsets, counts, header size and name table
// index; each segment's offset and size; each section's name, offset, size,
// links and entry size; each symbol's name and section index. Also the
// file's sections by name, for the tables of the readers behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/field_edges.h"

namespace qel::fuzz {

// A file's bytes read in its own order, and a walk along them that never
// passes the end (a walker of a table stops where the file stops).
class FileBytes {
public:
    // Keeps a view, not a copy, so the underlying bytes must outlive this object and every walk
    // over it.
    FileBytes(std::span<const std::uint8_t> bytes, bool big) : bytes_(bytes), big_(big) {}

    bool big() const { return big_; }
    std::size_t size() const { return bytes_.size(); }
    // An offset past the end reads as 0 instead of failing, and the multi-byte reads below rely on
    // that for truncated files.
    std::uint8_t at(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    // Assembles the value byte by byte in the file's own order: bytes 01 02 with width 2 give
    // 0x0201 in a little-endian file and 0x0102 in a big-endian one. The width must not exceed 8,
    // the size of the result.
    std::uint64_t get(std::size_t offset, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t byte = at(offset + i);
            value |= big_ ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
        }
        return value;
    }
    // Stops at the zero byte or at the end of the file, so an unterminated string is cut there and
    // an offset past the end gives an empty one.
    std::string text(std::size_t offset) const {
        std::string out;
        while (offset < bytes_.size() && bytes_[offset] != 0) out.push_back(static_cast<char>(bytes_[offset++]));
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool big_;
};

// A walk along a span of the file that records the fields it passes.
class FieldWalk {
public:
    // Only the end is clipped to the file; the start is kept as given and may already lie beyond
    // it. Both the file and the table are held by reference and must outlive the walk.
    FieldWalk(const FileBytes& file, std::size_t from, std::size_t end, FieldTable& table)
        : file_(file), at_(from), end_(std::min(end, file.size())), table_(table) {}

    std::size_t at() const { return at_; }
    std::size_t end() const { return end_; }
    bool done() const { return at_ >= end_; }
    // Neither seek nor skip clamps the position, which is why done() tests with >= and why callers
    // compare at() with end() before subtracting.
    void seek(std::size_t offset) { at_ = offset; }
    void skip(std::size_t count) { at_ += count; }

    // A fixed field; with a name it is entered in the table with `bound`.
    std::uint64_t fixed(std::size_t width, const std::string& name = {}, std::uint64_t bound = 0) {
        const std::uint64_t value = file_.get(at_, width);
        // A field is entered only if it lies wholly before the walk's end, yet the value is still
        // read and the position still advances, so callers get a number either way.
        if (!name.empty() && at_ + width <= end_) table_.push_back({name, at_, width, fixedOrder(file_.big()), bound});
        at_ += width;
        return value;
    }
    std::uint64_t leb(bool isSigned, const std::string& name = {}, std::uint64_t bound = 0) {
        const std::size_t start = at_;
        std::uint64_t value = 0;
        for (int shift = 0; at_ < end_; shift += 7) {
            const std::uint8_t byte = file_.at(at_++);
            // Each byte adds seven bits, lowest group first: E5 8E 26 gives 0x65 + (0x0E << 7) +
            // (0x26 << 14) = 624485. Groups from shift 64 on are consumed but dropped, since such
            // a shift would be undefined.
            if (shift < 64) value |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) break;
        }
        if (!name.empty())
            table_.push_back({name, start, at_ - start, isSigned ? Encoding::Sleb : Encoding::Uleb, bound});
        return value;
    }
    std::uint64_t uleb(const std::string& name = {}, std::uint64_t bound = 0) { return leb(false, name, bound); }
    std::uint64_t sleb(const std::string& name = {}) { return leb(true, name, 0); }
    std::string text() {
        std::string out = file_.text(at_);
        // The extra one steps over the terminating zero.
        at_ += out.size() + 1;
        return out;
    }

private:
    const FileBytes& file_;
    std::size_t at_;
    std::size_t end_;
    FieldTable& table_;
};

struct ElfSectionPlace {
    std::string name;
    std::uint32_t type = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint32_t link = 0;
};

inline constexpr std::size_t kElfHeader = 52, kElfSegmentEntry = 32, kElfSectionEntry = 40, kElfSymbolEntry = 16;
inline constexpr std::uint32_t kElfSymtab = 2, kElfNoBits = 8;

// Byte 5 of an ELF file is its data encoding, where 2 means big-endian; a file too short to have
// it is read as little-endian.
inline FileBytes elfBytes(std::span<const std::uint8_t> file) { return {file, file.size() > 5 && file[5] == 2}; }

// Each header yields one entry, in order, so a position in the result is also the ELF section
// index that links refer to.
inline std::vector<ElfSectionPlace> elfSections(std::span<const std::uint8_t> bytes) {
    const FileBytes f = elfBytes(bytes);
    const std::size_t shoff = f.get(0x20, 4), shnum = f.get(0x30, 2), shstrndx = f.get(0x32, 2);
    // Offset 16 in a section header holds the section's file offset, here that of the section name
    // strings.
    const std::size_t names = f.get(shoff + shstrndx * kElfSectionEntry + 16, 4);
    std::vector<ElfSectionPlace> out;
    for (std::size_t i = 0; i < shnum; ++i) {
        const std::size_t e = shoff + i * kElfSectionEntry;
        out.push_back({f.text(names + f.get(e, 4)), static_cast<std::uint32_t>(f.get(e + 4, 4)), f.get(e + 16, 4),
                       f.get(e + 20, 4), static_cast<std::uint32_t>(f.get(e + 24, 4))});
    }
    return out;
}

// The first match wins, and null means no such section. The pointer goes into the given vector,
// which must stay alive and unchanged while it is used.
inline const ElfSectionPlace* elfSection(const std::vector<ElfSectionPlace>& sections, const std::string& name) {
    for (const ElfSectionPlace& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

inline FieldTable elfFields(std::span<const std::uint8_t> bytes) {
    const FileBytes f = elfBytes(bytes);
    FieldTable table;
    const std::size_t size = f.size();
    // Starts at the program header offset field and reads on in header order, so each call depends
    // on the widths before it.
    FieldWalk header(f, 0x1C, kElfHeader, table);
    const std::size_t phoff = header.fixed(4, "phoff", size);
    const std::size_t shoff = header.fixed(4, "shoff", size);
    // Passes over the processor flags.
    header.skip(4);
    header.fixed(2, "ehsize", kElfHeader);
    header.fixed(2, "phentsize", kElfSegmentEntry);
    // The bound is how many whole entries fit between the table and the end of the file: 1000
    // bytes with the table at 52 give 948 / 32 = 29. The comparison keeps the unsigned subtraction
    // from wrapping.
    const std::size_t phnum = header.fixed(2, "phnum", phoff < size ? (size - phoff) / kElfSegmentEntry : 0);
    header.fixed(2, "shentsize", kElfSectionEntry);
    const std::size_t shnum = header.fixed(2, "shnum", shoff < size ? (size - shoff) / kElfSectionEntry : 0);
    header.fixed(2, "shstrndx", shnum);
    for (std::size_t i = 0; i < phnum; ++i) {
        const std::string n = "segment" + std::to_string(i);
        // The added 4 passes the segment type; the later skip of 8 passes the virtual and physical
        // addresses.
        FieldWalk e(f, phoff + i * kElfSegmentEntry + 4, size, table);
        const std::size_t offset = e.fixed(4, n + "-offset", size);
        e.skip(8);
        e.fixed(4, n + "-filesz", offset < size ? size - offset : 0);
    }
    const std::vector<ElfSectionPlace> sections = elfSections(bytes);
    const std::size_t namesSize = f.get(shoff + f.get(0x32, 2) * kElfSectionEntry + 20, 4);
    for (std::size_t i = 0; i < shnum; ++i) {
        const std::string n = "section" + std::to_string(i);
        FieldWalk e(f, shoff + i * kElfSectionEntry, size, table);
        e.fixed(4, n + "-name", namesSize);
        // Passes over type, flags and address.
        e.skip(12);
        const std::size_t offset = e.fixed(4, n + "-offset", size);
        e.fixed(4, n + "-size", offset < size ? size - offset : 0);
        e.fixed(4, n + "-link", shnum);
        e.fixed(4, n + "-info", shnum);
        e.skip(4);
        e.fixed(4, n + "-entsize", kElfSymbolEntry);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const ElfSectionPlace& s = sections[i];
        // The link is checked before it indexes the sections, because for a symbol table it names
        // the string table whose size bounds the symbol names.
        if (s.type != kElfSymtab || s.link >= sections.size()) continue;
        const std::size_t strings = sections[s.link].size;
        // Only whole entries are walked: a size of 40 gives two symbols and leaves the last 8
        // bytes alone.
        for (std::size_t k = 0; k * kElfSymbolEntry + kElfSymbolEntry <= s.size; ++k) {
            const std::string n = "symbol" + std::to_string(k);
            FieldWalk e(f, s.offset + k * kElfSymbolEntry, s.offset + s.size, table);
            e.fixed(4, n + "-name", strings);
            // Passes over value, size, info and other (4 + 4 + 1 + 1 bytes) to reach the section
            // index at offset 14.
            e.skip(10);
            e.fixed(2, n + "-shndx", shnum);
        }
    }
    return table;
}

}  // namespace qel::fuzz

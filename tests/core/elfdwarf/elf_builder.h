// Small ELF files written byte by byte in either byte order, for the cases
// no compiler here produces (big-endian files, exact DWARF shapes) and as the
// base of corrupted files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/loaders/elf/byte_order.h"

namespace qel::test {

class Bytes {
public:
    explicit Bytes(core::loaders::ByteOrder order) : order_(order) {}
    Bytes& u8(std::uint32_t v) { data.push_back(static_cast<std::uint8_t>(v)); return *this; }
    Bytes& u16(std::uint32_t v);
    Bytes& u32(std::uint32_t v);
    Bytes& uleb(std::uint32_t v);
    Bytes& sleb(std::int32_t v);
    Bytes& str(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); data.push_back(0); return *this; }
    Bytes& raw(const std::vector<std::uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); return *this; }
    std::size_t size() const { return data.size(); }
    void put32(std::size_t at, std::uint32_t v);

    std::vector<std::uint8_t> data;

private:
    core::loaders::ByteOrder order_;
};

struct BuiltSection {
    std::string name;
    std::uint32_t type = 1;  // PROGBITS
    std::uint32_t flags = 0;
    std::uint32_t addr = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t entsize = 0;
    std::uint32_t size = 0;  // NOBITS only
};

struct BuiltFile {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> sectionHeaderAt;  // file offset of each section header
    std::vector<std::uint32_t> sectionDataAt;
    std::uint32_t programHeaderAt = 0;
};

// Header, one PT_LOAD segment per entry of `segments` (section indexes),
// the sections (index 0 is the null section, added here) and .shstrtab.
BuiltFile buildElf(core::loaders::ByteOrder order, const std::vector<BuiltSection>& sections,
                   const std::vector<std::size_t>& segments, std::uint32_t entry);

// A complete small program: .text, .data, .bss, symbols, and DWARF 2 with
// one unit (a lexical block, an entry of an unknown tag, a line program
// naming an include directory).
BuiltFile sampleProgram(core::loaders::ByteOrder order);

}  // namespace qel::test

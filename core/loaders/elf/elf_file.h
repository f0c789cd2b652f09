// The structure of a 32-bit ELF file held in memory: its header, program
// headers and sections, in the file's own byte order. Every offset, size and
// count is checked against the file before anything is taken from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

inline constexpr std::uint32_t kElfHeaderSize = 52;
inline constexpr std::uint32_t kElfProgramHeaderSize = 32;
inline constexpr std::uint32_t kElfSectionHeaderSize = 40;
inline constexpr std::uint32_t kElfSymbolSize = 16;

inline constexpr std::uint32_t kSectionNull = 0;
inline constexpr std::uint32_t kSectionNoBits = 8;
inline constexpr std::uint32_t kSectionFlagWrite = 1;
inline constexpr std::uint32_t kSectionFlagAlloc = 2;
inline constexpr std::uint32_t kSectionFlagExec = 4;
inline constexpr std::uint32_t kSegmentLoad = 1;

struct ElfHeader {
    std::uint32_t entry = 0;
    std::uint32_t phoff = 0;
    std::uint32_t shoff = 0;
    std::uint16_t ehsize = 0;
    std::uint16_t phnum = 0;
    std::uint16_t shnum = 0;
    std::uint16_t shstrndx = 0;
};

struct ElfProgramHeader {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t vaddr = 0;
    std::uint32_t paddr = 0;
    std::uint32_t filesz = 0;
    std::uint32_t memsz = 0;
};

struct ElfSection {
    std::uint32_t nameOffset = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::uint32_t addr = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t entsize = 0;
    std::string_view name;
    // The section's contents; empty for null and no-bits sections.
    std::span<const std::uint8_t> bytes;
};

class ElfFile {
public:
    // Settles the byte order by the header test; CLoadError 1554 when the
    // header is not accepted in either order.
    explicit ElfFile(std::span<const std::uint8_t> file);

    // Reads the header tables; CLoadError 1557 when one lies outside the file.
    void readHeaderTables();
    // Takes the contents of section i (1557 when it lies outside the file).
    void readSectionContents(std::size_t index);
    // Names every section from the section-name table (1557 when a name
    // lies outside it; no names when the file has no such table).
    void nameSections();

    ByteOrder order() const { return order_; }
    const ElfHeader& header() const { return header_; }
    const std::vector<ElfProgramHeader>& programHeaders() const { return segments_; }
    const std::vector<ElfSection>& sections() const { return sections_; }
    std::span<const std::uint8_t> file() const { return file_; }

private:
    std::span<const std::uint8_t> file_;
    ByteOrder order_ = ByteOrder::Little;
    ElfHeader header_;
    std::vector<ElfProgramHeader> segments_;
    std::vector<ElfSection> sections_;
};

// The bytes at offset .. offset + size - 1 of `file`, when they lie inside it.
bool fileRangeFits(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size);

}  // namespace qel::core::loaders

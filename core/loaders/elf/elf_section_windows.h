// One section of an ELF file read window by window into a few buffers that
// are used again and again, for a reader that goes through the section once
// (the units of .debug_info): the section takes no memory of its own, and
// reading it costs no new pages after the first windows, nor any pages to
// give back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qel::core::loaders {

class ElfFileBytes;

class ElfSectionWindows {
public:
    // The section lies at offset .. offset + size - 1 inside the file.
    ElfSectionWindows(const ElfFileBytes& file, std::uint64_t offset, std::uint64_t size)
        : file_(file), offset_(offset), size_(size) {}

    // The section's bytes from `from` on, as SectionCursor::Fetch: at least
    // `size` of them (fewer only where the section ends), and more read
    // ahead. What an earlier call gave stays valid where it lies at or after
    // `from`.
    std::span<const std::uint8_t> fetch(std::uint64_t from, std::uint64_t size);

private:
    struct Buffer {
        std::vector<std::uint8_t> bytes;
        std::uint64_t end = 0;  // the section offset its window ends at
    };

    const ElfFileBytes& file_;
    std::uint64_t offset_;
    std::uint64_t size_;
    std::vector<Buffer> buffers_;
};

}  // namespace qel::core::loaders

// An ELF file on disk as one span of bytes that are read range by range as
// the reader comes to need them. The ranges never read cost address space
// but no memory: a symbols-only load of a large program reads its symbols
// and debugging sections, not its code. The bytes are a private copy, so a
// file that another program shortens during the load gives a clean error,
// never the fault a mapping of the file itself would raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qel::core::loaders {

class ElfFileBytes {
public:
    // CLoadError 1551 when the file cannot be opened, is not a regular file or
    // its size cannot be reserved.
    explicit ElfFileBytes(const std::string& path);
    ~ElfFileBytes();
    ElfFileBytes(const ElfFileBytes&) = delete;
    ElfFileBytes& operator=(const ElfFileBytes&) = delete;

    // Every byte of the file; those not read yet are zero.
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // Reads the part of offset .. offset + size - 1 that lies inside the file;
    // CLoadError 1557 when the file has become shorter than that.
    void read(std::uint64_t offset, std::uint64_t size);
    // Reads offset .. offset + out.size() - 1 into `out` instead, the same
    // way; those bytes must lie inside the file.
    void readInto(std::uint64_t offset, std::span<std::uint8_t> out) const;
    // Gives back the memory of the whole pages inside offset .. offset + size
    // - 1, which read as zero again until read anew: the reader is done with
    // a section, and the rest of the load need not hold it.
    void forget(std::uint64_t offset, std::uint64_t size);

private:
    void readAt(std::size_t offset, std::uint8_t* out, std::size_t size) const;

    int fd_ = -1;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace qel::core::loaders

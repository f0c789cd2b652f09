#pragma once
// The target's 24-bit address space, stored sparsely in pages that come into
// being on first write; everything never written reads as zero.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace qel::sim {

inline constexpr uint32_t kAddressMask = 0xFFFFFF;

enum class AreaKind { Ram, Rom, Sfr, Unmapped };

struct MemoryArea {
    uint32_t first = 0;
    uint32_t last = 0;
    AreaKind kind = AreaKind::Ram;
};

class TargetMemory {
public:
    // No areas: the whole space is RAM. Otherwise only the listed areas exist.
    explicit TargetMemory(std::vector<MemoryArea> areas = {});

    AreaKind kindAt(uint32_t address) const;

    uint8_t read(uint32_t address) const;
    void read(uint32_t address, std::span<uint8_t> out) const;

    // What the monitor may do: write RAM, SFR and ROM (ROM is programmed by
    // downloads). False when any byte of the range is unmapped; nothing is
    // written then.
    bool monitorWritable(uint32_t address, uint32_t count) const;
    void write(uint32_t address, uint8_t value);
    void write(uint32_t address, std::span<const uint8_t> data);

    // What the running program may do: ROM and unmapped bytes stay as they are.
    void programWrite(uint32_t address, uint8_t value);

private:
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    using Page = std::array<uint8_t, kPageSize>;

    std::vector<MemoryArea> areas_;
    std::unordered_map<uint32_t, std::unique_ptr<Page>> pages_;
};

}  // namespace qel::sim

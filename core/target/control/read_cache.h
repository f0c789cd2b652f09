// The memory read cache: 30 blocks of 512 target bytes, replaced in the
// order they were filled, emptied whenever the target may have changed memory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qel::core::control {

class ReadCache {
public:
    static constexpr std::size_t kBlocks = 30;
    static constexpr std::uint32_t kBlockSize = 512;

    // Fills `data` (512 bytes) from the target at `base`: byte access ('0')
    // or 16-bit access ('1'); false when the monitor refused.
    using Filler = std::function<bool(std::uint32_t base, char access, std::span<std::uint8_t> data)>;

    explicit ReadCache(Filler fill) : fill_(std::move(fill)) {}

    // Copies [address, address + out.size()) into out; unit 2 fills missing
    // blocks with 16-bit access, units 1 and 4 with byte access.
    bool read(std::uint32_t address, int unit, std::span<std::uint8_t> out);
    void clear();

    int filledBlocks() const { return fillCounter_; }

private:
    struct Block {
        std::int32_t age = -1;  // -1 free; otherwise the fill order, 0 the oldest
        std::uint32_t base = 0;
        char access = '0';
        std::array<std::uint8_t, kBlockSize> data{};
    };

    bool holds(std::size_t index, std::uint32_t address) const;
    std::optional<std::size_t> find(std::uint32_t address);
    std::optional<std::size_t> fillBlock(std::uint32_t address, int unit);

    Filler fill_;
    std::array<Block, kBlocks> blocks_{};
    std::int32_t fillCounter_ = 0;
    std::size_t lastHit_ = 0;
};

}  // namespace qel::core::control

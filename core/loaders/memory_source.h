// Where an upload reads target memory from. The core's target layer
// provides the real one; a failed read leaves its error as the current error.
#pragma once

#include <cstdint>
#include <span>

namespace qel::core::loaders {

class MemorySource {
public:
    virtual ~MemorySource() = default;
    // Fills `out` with the bytes from `address` on; false with the current
    // error set when the target cannot be read there.
    virtual bool read(std::uint32_t address, std::span<std::uint8_t> out) = 0;
};

}  // namespace qel::core::loaders

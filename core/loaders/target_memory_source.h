// The uploads' view of target memory: the target layer's cached reads.
#pragma once

#include "core/loaders/memory_source.h"

namespace qel::core::loaders {

class TargetMemorySource final : public MemorySource {
public:
    bool read(std::uint32_t address, std::span<std::uint8_t> out) override;
};

}  // namespace qel::core::loaders

/*
 * Passes each read on to loadTarget(), fetched anew per call, and returns its result.
 */
#include "core/loaders/target_memory_source.h"

#include "core/loaders/load_target.h"

namespace qel::core::loaders {

bool TargetMemorySource::read(std::uint32_t address, std::span<std::uint8_t> out) {
    return loadTarget().readMemory(address, out);
}

}  // namespace qel::core::loaders

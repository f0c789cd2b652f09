// DWARF 1.1 location expressions translated into the DWARF 2 location steps
// the debugger evaluates.
#pragma once

#include <cstdint>
#include <span>

#include "core/debuginfo/cv_location.h"
#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

// Empties `steps`, then translates the whole block. False, with the list
// left empty, when an atom's operand runs past the block's end.
bool Dwarf1_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& steps);

}  // namespace qel::core::loaders

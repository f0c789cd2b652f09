// DWARF 2 location expressions decoded into the list of steps the debugger
// evaluates at run time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/debuginfo/cv_location.h"
#include "core/loaders/elf/byte_order.h"
#include "core/loaders/location_steps.h"

namespace qel::core::loaders {

class SharedLocationSteps;

// Empties `steps`, then decodes the whole block into location steps (records
// of the location-step pool, which the database's pools keep). An operation
// the reader does not know becomes a step without operands. False, with the
// list left empty, when an operand would run past the end of the block.
// Steps equal to ones already in `shared` are taken from there.
bool Dwarf2_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& steps,
                         SharedLocationSteps* shared = nullptr);

}  // namespace qel::core::loaders

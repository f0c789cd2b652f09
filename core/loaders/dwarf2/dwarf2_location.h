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
struct Dwarf2State;

// Empties `steps`, then decodes the whole block into location steps (records
// of the location-step pool, which the database's pools keep). An operation
// the reader does not know becomes a step without operands. False, with the
// list left empty, when an operand would run past the end of the block.
// Steps equal to ones already in `shared` are taken from there.
bool Dwarf2_ReadLocation(std::span<const std::uint8_t> block, ByteOrder order, CVLocationList& steps,
                         SharedLocationSteps* shared = nullptr);

// Empties `steps`, then decodes the location list at `offset` of .debug_loc
// (`loc`), its addresses relative to `base` until a base-address entry
// changes it: per range one step of kLocationRange with the range's first
// address and the one after its last, followed by the range's expression.
// False, with the list left empty, when the offset is outside the section,
// the list runs past its end, an expression is cut off or a range ends
// before it starts.
bool Dwarf2_ReadLocationList(std::span<const std::uint8_t> loc, std::uint32_t offset, std::uint32_t base,
                             ByteOrder order, CVLocationList& steps, SharedLocationSteps* shared = nullptr);

// The location list at `offset` of the load's .debug_loc, relative to the
// current unit's base address. One that cannot be read, or holds nowhere,
// becomes a location that holds at no address: the variable is there, its
// place is not known anywhere, never taken as address 0.
void Dwarf2_ReadLocationSpans(Dwarf2State& s, std::uint32_t offset, CVLocationList& steps);

}  // namespace qel::core::loaders

// DWARF 2 location expressions decoded into the list of steps the debugger
// evaluates at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/loaders/elf/byte_order.h"

namespace qel::core::loaders {

struct Dwarf2LocationStep {
    std::uint32_t operation = 150;  // DW_OP_nop
    std::int32_t operand1 = 0;
    std::int32_t operand2 = 0;
    std::uint32_t operandCount = 0;

    friend bool operator==(const Dwarf2LocationStep&, const Dwarf2LocationStep&) = default;
};

// The steps of the whole block; an operation the reader does not know
// becomes a step without operands. Nothing when an operand would run past
// the end of the block.
std::optional<std::vector<Dwarf2LocationStep>> Dwarf2_ReadLocation(std::span<const std::uint8_t> block,
                                                                    ByteOrder order);

}  // namespace qel::core::loaders

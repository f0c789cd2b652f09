#include "core/asm/instruction_decoder.h"

namespace qel::asm_ {

Instruction decode(std::span<const std::uint8_t> bytes, std::uint32_t address) {
    Instruction result;
    result.address = address;
    (void)bytes;
    return result;
}

}  // namespace qel::asm_

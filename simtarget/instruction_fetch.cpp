#include "simtarget/instruction_fetch.h"

#include <algorithm>
#include <array>

namespace qel::sim {

asm_::Instruction fetchInstruction(const TargetMemory& memory, uint32_t address) {
    address &= kAddressMask;
    // The window never reaches past the top of the address space.
    const std::size_t count =
        std::min<std::size_t>(asm_::kMaxInstructionBytes, std::size_t{kAddressMask} - address + 1);
    std::array<uint8_t, asm_::kMaxInstructionBytes> window{};
    memory.read(address, std::span(window.data(), count));
    return asm_::decode(std::span<const uint8_t>(window.data(), count), address);
}

}  // namespace qel::sim

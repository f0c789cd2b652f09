/*
 * Decides, before an instruction executes, whether the armed address interrupts the program. Each
 * call also notes whether that instruction is a return, so that the next call can let the address
 * it returns to pass.
 */
#include "simtarget/address_match.h"

#include "core/asm/mnemonic.h"
#include "simtarget/cpu_flags.h"
#include "simtarget/cpu_state.h"
#include "simtarget/instruction_fetch.h"

namespace qel::sim {

bool AddressMatch::take(TargetMemory& memory, RegisterFile& registers) {
    // Taken and cleared before the enable test, so a return excuses one following call at most,
    // even if matching is switched off in between.
    const bool returned = afterReturn_;
    afterReturn_ = false;
    if ((memory.read(kComeEnableAddress) & 1) == 0) return false;
    const uint32_t pc = registers.pc();
    const uint32_t at = memory.read(kComeAddressRegister) | uint32_t{memory.read(kComeAddressRegister + 1)} << 8 |
                        uint32_t{memory.read(kComeAddressRegister + 2)} << 16;
    if (pc == at && !returned) {
        CpuState cpu(memory, registers);
        const uint32_t saved = cpu.flags();
        cpu.setFlags(saved & ~(flag::I | flag::D | flag::U));
        cpu.push(saved, OperandSize::Word);
        cpu.push(pc, OperandSize::Long);
        cpu.setPc(cpu.load(kAddressMatchVectorAddress, OperandSize::Long));
        return true;
    }
    const asm_::Mnemonic next = fetchInstruction(memory, pc).mnemonic;
    afterReturn_ = next == asm_::Mnemonic::REIT || next == asm_::Mnemonic::FREIT;
    return false;
}

}  // namespace qel::sim

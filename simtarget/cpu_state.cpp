/*
 * Maps the register names used by instructions onto RegisterFile and moves sized values to and
 * from TargetMemory. FLG decides which storage a name reaches: B picks the bank and U the stack
 * pointer, so the same name can mean another register after a flag change. push and pop go through
 * store and load, so stack traffic meets the same permission check and bus log as other accesses.
 */
#include "simtarget/cpu_state.h"

#include "simtarget/cpu_flags.h"

namespace qel::sim {

// Derived from FLG on each call, so no cached bank can go stale. Only R0 to R3, A0, A1, FB and SB
// are offset by it; INTB, FLG, PC and both stack pointers exist once.
int CpuState::bankBase() const { return (flags() & flag::B) ? reg::BankSize : 0; }

uint32_t CpuState::get(CpuRegister r) const {
    const int bank = bankBase();
    auto bankReg = [&](int n) { return registers_.get(bank + n); };
    switch (r) {
    case CpuRegister::R0: return bankReg(0);
    case CpuRegister::R1: return bankReg(1);
    case CpuRegister::R2: return bankReg(2);
    case CpuRegister::R3: return bankReg(3);
    case CpuRegister::A0: return bankReg(4);
    case CpuRegister::A1: return bankReg(5);
    case CpuRegister::FB: return bankReg(reg::FB);
    case CpuRegister::SB: return bankReg(reg::SB);
    case CpuRegister::R0L: return bankReg(0) & 0xFF;
    case CpuRegister::R0H: return bankReg(0) >> 8;
    case CpuRegister::R1L: return bankReg(1) & 0xFF;
    case CpuRegister::R1H: return bankReg(1) >> 8;
    case CpuRegister::R2R0: return bankReg(2) << 16 | bankReg(0);
    case CpuRegister::R3R1: return bankReg(3) << 16 | bankReg(1);
    case CpuRegister::SP: return registers_.get((flags() & flag::U) ? reg::USP : reg::ISP);
    case CpuRegister::FLG: return flags();
    case CpuRegister::INTB: return registers_.get(reg::INTB);
    case CpuRegister::PC: return registers_.pc();
    }
    return 0;
}

void CpuState::set(CpuRegister r, uint32_t value) {
    const int bank = bankBase();
    auto setBank = [&](int n, uint32_t v) { registers_.set(bank + n, v); };
    switch (r) {
    case CpuRegister::R0: setBank(0, value); break;
    case CpuRegister::R1: setBank(1, value); break;
    case CpuRegister::R2: setBank(2, value); break;
    case CpuRegister::R3: setBank(3, value); break;
    case CpuRegister::A0: setBank(4, value); break;
    case CpuRegister::A1: setBank(5, value); break;
    case CpuRegister::FB: setBank(reg::FB, value); break;
    case CpuRegister::SB: setBank(reg::SB, value); break;
    // A byte write keeps the other half: with R0 at 0x1234, setting R0L to 0x56 gives 0x1256, and
    // setting R0H to 0x56 gives 0x5634.
    case CpuRegister::R0L: setBank(0, (get(CpuRegister::R0) & 0xFF00) | (value & 0xFF)); break;
    case CpuRegister::R0H: setBank(0, (get(CpuRegister::R0) & 0x00FF) | (value & 0xFF) << 8); break;
    case CpuRegister::R1L: setBank(1, (get(CpuRegister::R1) & 0xFF00) | (value & 0xFF)); break;
    case CpuRegister::R1H: setBank(1, (get(CpuRegister::R1) & 0x00FF) | (value & 0xFF) << 8); break;
    // The first-named register holds the high word: 0x12345678 puts 0x5678 in R0 and 0x1234 in R2.
    case CpuRegister::R2R0: setBank(0, value & 0xFFFF); setBank(2, value >> 16); break;
    case CpuRegister::R3R1: setBank(1, value & 0xFFFF); setBank(3, value >> 16); break;
    case CpuRegister::SP: registers_.set((flags() & flag::U) ? reg::USP : reg::ISP, value); break;
    case CpuRegister::FLG: setFlags(value); break;
    case CpuRegister::INTB: registers_.set(reg::INTB, value); break;
    case CpuRegister::PC: setPc(value); break;
    }
}

uint32_t CpuState::load(uint32_t address, OperandSize size) const {
    uint32_t value = 0;
    // Starts at the highest address so that the lowest byte ends up least significant: bytes 34 12
    // give 0x12, then 0x1234.
    for (int i = static_cast<int>(size) - 1; i >= 0; --i)
        value = value << 8 | memory_.read(address + static_cast<uint32_t>(i));
    if (log_) {
        const BusKind kind = log_->vectorMode ? BusKind::Vector : BusKind::Read;
        const auto bytes = static_cast<uint32_t>(size);
        // A refused read only sets the violated mark; the value is still logged and returned. A
        // refused write, in contrast, is dropped.
        if (log_->permit && !log_->permit(address & kAddressMask, bytes, kind)) log_->violated = true;
        log_->accesses.push_back({address & kAddressMask, bytes, kind, value});
    }
    return value;
}

void CpuState::store(uint32_t address, uint32_t value, OperandSize size) {
    const auto bytes = static_cast<uint32_t>(size);
    if (log_) {
        if (log_->permit && !log_->permit(address & kAddressMask, bytes, BusKind::Write)) {
            log_->violated = true;
            // Leaves before the log entry and the memory write, so a refused store changes
            // neither.
            return;
        }
        log_->accesses.push_back({address & kAddressMask, bytes, BusKind::Write, value & sizeMask(size)});
    }
    for (uint32_t i = 0; i < bytes; ++i)
        memory_.programWrite(address + i, static_cast<uint8_t>(value >> (8 * i)));
}

int CpuState::slot(OperandSize size) {
    return size == OperandSize::Byte || size == OperandSize::Word ? 2 : 4;
}

void CpuState::push(uint32_t value, OperandSize size) {
    const uint32_t sp = (get(CpuRegister::SP) - static_cast<uint32_t>(slot(size))) & kAddressMask;
    set(CpuRegister::SP, sp);
    // The value is masked to its own size but stored over the whole slot, so a pushed byte 0xAB
    // occupies two bytes as 0x00AB. SP has already moved, even if the store is refused.
    store(sp, value & sizeMask(size), slot(size) == 2 ? OperandSize::Word : OperandSize::Long);
}

uint32_t CpuState::pop(OperandSize size) {
    const uint32_t sp = get(CpuRegister::SP);
    const uint32_t value = load(sp, slot(size) == 2 ? OperandSize::Word : OperandSize::Long) & sizeMask(size);
    set(CpuRegister::SP, (sp + static_cast<uint32_t>(slot(size))) & kAddressMask);
    return value;
}

}  // namespace qel::sim

/*
 * Turns a decoded operand into a value read from the CPU state or a store into it. read and write
 * choose by operand kind: a register goes through three lookups, general, control and flag, of
 * which at most one knows it, and a memory operand goes through effectiveAddress first. Register
 * and constant values are cut to the operand size, and the object holds nothing but the reference
 * to the CPU state.
 */
#include "simtarget/operand_access.h"

#include "simtarget/cpu_flags.h"

namespace qel::sim {

namespace {

using asm_::Register;

// These go to the CPU by name, which leaves the choice of bank to it; the control registers below
// are addressed by number instead.
std::optional<CpuRegister> generalRegister(Register r) {
    switch (r) {
    case Register::R0: return CpuRegister::R0;
    case Register::R1: return CpuRegister::R1;
    case Register::R2: return CpuRegister::R2;
    case Register::R3: return CpuRegister::R3;
    case Register::A0: return CpuRegister::A0;
    case Register::A1: return CpuRegister::A1;
    case Register::R0L: return CpuRegister::R0L;
    case Register::R0H: return CpuRegister::R0H;
    case Register::R1L: return CpuRegister::R1L;
    case Register::R1H: return CpuRegister::R1H;
    case Register::R2R0: return CpuRegister::R2R0;
    case Register::R3R1: return CpuRegister::R3R1;
    case Register::SB: return CpuRegister::SB;
    case Register::FB: return CpuRegister::FB;
    case Register::SP: return CpuRegister::SP;
    case Register::FLG: return CpuRegister::FLG;
    case Register::INTB: return CpuRegister::INTB;
    default: return std::nullopt;
    }
}

// Control registers outside the banks, by their number in the register file.
std::optional<int> controlRegister(Register r) {
    // The numbers are row positions in kRegisterTable, SVF being row 21 and DRA1 the last, 35.
    // Reordering that table without changing them here would silently redirect accesses.
    switch (r) {
    case Register::ISP: return reg::ISP;
    case Register::SVF: return 21;
    case Register::SVP: return 22;
    case Register::VCT: return 23;
    case Register::DMD0: return 24;
    case Register::DMD1: return 25;
    case Register::DCT0: return 26;
    case Register::DCT1: return 27;
    case Register::DRC0: return 28;
    case Register::DRC1: return 29;
    case Register::DMA0: return 30;
    case Register::DMA1: return 31;
    case Register::DSA0: return 32;
    case Register::DSA1: return 33;
    case Register::DRA0: return 34;
    case Register::DRA1: return 35;
    default: return std::nullopt;
    }
}

// The result is a mask within the flag register, not a bit number, so callers can test, set and
// clear with it directly.
std::optional<uint32_t> flagBit(Register r) {
    switch (r) {
    case Register::FlagC: return flag::C;
    case Register::FlagD: return flag::D;
    case Register::FlagZ: return flag::Z;
    case Register::FlagS: return flag::S;
    case Register::FlagB: return flag::B;
    case Register::FlagO: return flag::O;
    case Register::FlagI: return flag::I;
    case Register::FlagU: return flag::U;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<uint32_t> OperandAccess::effectiveAddress(const asm_::Operand& operand) const {
    if (operand.kind != asm_::OperandKind::Memory) return std::nullopt;
    const auto& m = operand.memory;
    uint32_t base = 0;
    switch (m.base) {
    case asm_::Base::None: break;
    case asm_::Base::A0: base = cpu_.get(CpuRegister::A0); break;
    case asm_::Base::A1: base = cpu_.get(CpuRegister::A1); break;
    case asm_::Base::SB: base = cpu_.get(CpuRegister::SB); break;
    case asm_::Base::FB: base = cpu_.get(CpuRegister::FB); break;
    case asm_::Base::SP: base = cpu_.get(CpuRegister::SP); break;
    }
    // The sum wraps inside the address space: base 0x10 with displacement -0x20 gives 0xFFFFF0.
    uint32_t address = (base + static_cast<uint32_t>(m.displacement)) & kAddressMask;
    // The long word found there is the final address, with its bits above the address width
    // dropped. This is a load of its own, made before the operand itself is read or written.
    if (m.indirect) address = cpu_.load(address, OperandSize::Long) & kAddressMask;
    return address;
}

std::optional<uint32_t> OperandAccess::read(const asm_::Operand& operand, OperandSize size) const {
    switch (operand.kind) {
    case asm_::OperandKind::Register:
        if (auto r = generalRegister(operand.reg)) return cpu_.get(*r) & sizeMask(size);
        if (auto n = controlRegister(operand.reg)) return cpu_.registerValue(*n) & sizeMask(size);
        // A flag reads as 0 or 1 whatever the size.
        if (auto bit = flagBit(operand.reg)) return (cpu_.flags() & *bit) ? 1u : 0u;
        return std::nullopt;
    case asm_::OperandKind::Memory:
        // The kind is Memory here, so effectiveAddress always has a value.
        return cpu_.load(*effectiveAddress(operand), size);
    case asm_::OperandKind::Immediate:
    case asm_::OperandKind::Address:
    case asm_::OperandKind::BitNumber:
    case asm_::OperandKind::RegisterList:
        // A constant of -1 at byte size reads as 0xFF.
        return static_cast<uint32_t>(operand.value) & sizeMask(size);
    case asm_::OperandKind::Invalid:
        break;
    }
    return std::nullopt;
}

bool OperandAccess::write(const asm_::Operand& operand, OperandSize size, uint32_t value) {
    // Cutting comes first, so it also decides a flag: 0x100 at byte size becomes 0 and clears it.
    value &= sizeMask(size);
    switch (operand.kind) {
    case asm_::OperandKind::Register:
        if (auto r = generalRegister(operand.reg)) {
            cpu_.set(*r, value);
            return true;
        }
        if (auto n = controlRegister(operand.reg)) {
            cpu_.setRegisterValue(*n, value);
            return true;
        }
        if (auto bit = flagBit(operand.reg)) {
            cpu_.setFlags(value ? (cpu_.flags() | *bit) : (cpu_.flags() & ~*bit));
            return true;
        }
        return false;
    case asm_::OperandKind::Memory:
        cpu_.store(*effectiveAddress(operand), value, size);
        return true;
    default:
        return false;
    }
}

}  // namespace qel::sim

/*
 * Executes the single instruction at the program counter against the simulated memory and
 * registers. execute() fetches and decodes it, moves the program counter to the following
 * instruction and hands over to Execution::run(), which picks a handler by mnemonic. The handlers
 * reach their operands through OperandAccess and the stack, flags and program counter through
 * CpuState. A handler reports failure only by its result, and execute() then puts the registers
 * back. An optional BusLog can refuse the fetch beforehand or turn a finished instruction into a
 * protection stop.
 */
#include "simtarget/instruction_interpreter.h"

#include <optional>

#include "core/asm/instruction_decoder.h"
#include "core/asm/mnemonic.h"
#include "simtarget/cpu_flags.h"
#include "simtarget/cpu_state.h"
#include "simtarget/instruction_fetch.h"
#include "simtarget/operand_access.h"

namespace qel::sim {

namespace {

using asm_::Mnemonic;

// The size comes from the mnemonic's suffix. Anything without .B or .W counts as Long, which
// includes names with no suffix at all.
OperandSize sizeOf(Mnemonic m) {
    const std::string_view text = asm_::mnemonicText(m);
    if (text.ends_with(".B")) return OperandSize::Byte;
    if (text.ends_with(".W")) return OperandSize::Word;
    return OperandSize::Long;
}

// The branch conditions in the numbering of conditionHolds.
std::optional<unsigned> branchCondition(Mnemonic m) {
    switch (m) {
    case Mnemonic::JLTU: return 0;
    case Mnemonic::JLEU: return 1;
    case Mnemonic::JNE: return 2;
    case Mnemonic::JPZ: return 3;
    case Mnemonic::JNO: return 4;
    case Mnemonic::JGT: return 5;
    case Mnemonic::JGE: return 6;
    // Unconditional jumps use number 7, so they share branch() with the conditional ones.
    case Mnemonic::JMP_S: case Mnemonic::JMP_B: case Mnemonic::JMP_W: case Mnemonic::JMP_A: return 7;
    case Mnemonic::JGEU: return 8;
    case Mnemonic::JGTU: return 9;
    case Mnemonic::JEQ: return 10;
    case Mnemonic::JN: return 11;
    case Mnemonic::JO: return 12;
    case Mnemonic::JLE: return 13;
    case Mnemonic::JLT: return 14;
    default: return std::nullopt;
    }
}

// The registers of PUSHM and POPM by their bit in the decoder's mask.
constexpr CpuRegister kListRegisters[8] = {CpuRegister::R0, CpuRegister::R1, CpuRegister::R2, CpuRegister::R3,
                                           CpuRegister::A0, CpuRegister::A1, CpuRegister::SB, CpuRegister::FB};
// Bits 0 to 3 are R0 to R3 and move as words; A0, A1, SB and FB move as Long. Push and pop must
// both use this, or the stack would not balance.
OperandSize listSize(int bit) { return bit < 4 ? OperandSize::Word : OperandSize::Long; }

// Control registers are 16 or 24 bits wide; a memory operand of LDC and STC
// takes the width of the register on the other side.
OperandSize controlTransferSize(const asm_::Operand& a, const asm_::Operand& b) {
    // The first operand decides if it is a register, otherwise the second. Storing FLG to memory
    // is thus a word transfer, and loading SB from an immediate a Long one.
    const asm_::Operand& r = a.kind == asm_::OperandKind::Register ? a : b;
    switch (r.reg) {
    case asm_::Register::FLG: case asm_::Register::SVF: case asm_::Register::DCT0: case asm_::Register::DCT1:
    case asm_::Register::DRC0: case asm_::Register::DRC1: case asm_::Register::DMD0: case asm_::Register::DMD1:
    case asm_::Register::R0: case asm_::Register::R1: case asm_::Register::R2: case asm_::Register::R3:
        return OperandSize::Word;
    default:
        return OperandSize::Long;
    }
}

// State for running one instruction. It keeps references to the CPU and the decoded instruction
// and a view of its operands, so both must outlive it.
class Execution {
public:
    Execution(CpuState& cpu, const asm_::Instruction& instruction)
        : cpu_(cpu), access_(cpu), in_(instruction), ops_(instruction.operandList()) {}

    ExecResult run();

private:
    // An operand index out of range yields no value, so a handler can treat a missing operand like
    // an unreadable one.
    std::optional<uint32_t> read(std::size_t i, OperandSize size) const {
        return i < ops_.size() ? access_.read(ops_[i], size) : std::nullopt;
    }
    bool write(std::size_t i, OperandSize size, uint32_t value) {
        return i < ops_.size() && access_.write(ops_[i], size, value);
    }
    const asm_::Operand* last() const { return ops_.empty() ? nullptr : &ops_.back(); }
    std::optional<uint32_t> target() const;

    ExecResult binary(AluResult (*op)(uint32_t, uint32_t, OperandSize), bool store, bool setFlags = true);
    ExecResult unary(Mnemonic m);
    ExecResult move();
    ExecResult branch(unsigned condition);
    ExecResult call();
    ExecResult pushPop(Mnemonic m);
    ExecResult registerList(bool push);
    ExecResult frame(Mnemonic m);
    ExecResult control(Mnemonic m);
    ExecResult adjustAndBranch();
    ExecResult interrupt();
    ExecResult interruptReturn(Mnemonic m);

    CpuState& cpu_;
    OperandAccess access_;
    const asm_::Instruction& in_;
    std::span<const asm_::Operand> ops_;
};

std::optional<uint32_t> Execution::target() const {
    // The decoder's resolved target wins; otherwise the first absolute address operand is used.
    // With neither there is no result, and the callers answer Undefined.
    if (in_.branchTarget) return *in_.branchTarget & kAddressMask;
    for (const auto& op : ops_)
        if (op.kind == asm_::OperandKind::Address) return static_cast<uint32_t>(op.value) & kAddressMask;
    return std::nullopt;
}

// binary() takes a plain pointer to a function of three arguments; these two provide exactly that
// signature.
AluResult add(uint32_t d, uint32_t s, OperandSize z) { return aluAdd(d, s, z); }
AluResult sub(uint32_t d, uint32_t s, OperandSize z) { return aluSub(d, s, z); }

// Two operands, source first: destination = destination op source.
ExecResult Execution::binary(AluResult (*op)(uint32_t, uint32_t, OperandSize), bool store, bool setFlags) {
    const OperandSize size = sizeOf(in_.mnemonic);
    if (ops_.size() != 2) return ExecResult::Unsupported;
    // Both operands are read before anything is written, so an unreadable one leaves the
    // destination alone.
    auto s = read(0, size);
    auto d = read(1, size);
    if (!s || !d) return ExecResult::Undefined;
    // The destination is the left operand: SUB computes destination minus source, and CMP sets its
    // flags from the same difference.
    const AluResult r = op(*d, *s, size);
    // With store false, as for CMP and TST, only the flags change.
    if (store && !write(1, size, r.value)) return ExecResult::Undefined;
    // Stack-pointer arithmetic leaves the flags alone.
    const bool toStack = ops_[1].kind == asm_::OperandKind::Register && ops_[1].reg == asm_::Register::SP;
    if (setFlags && !toStack) cpu_.apply(r);
    return ExecResult::Executed;
}

ExecResult Execution::unary(Mnemonic m) {
    const OperandSize size = sizeOf(m);
    // The last operand is both source and destination. With no operands the index wraps to the
    // largest value, which read() rejects as out of range.
    auto v = read(ops_.size() - 1, size);
    if (ops_.empty() || !v) return ExecResult::Undefined;
    AluResult r;
    switch (m) {
    case Mnemonic::INC_B: case Mnemonic::INC_W:
        r = aluAdd(*v, 1, size);
        // Limiting the affected flags to Z and S keeps INC and DEC from disturbing the carry and
        // overflow of an earlier instruction.
        r.affected = flag::Z | flag::S;
        break;
    case Mnemonic::DEC_B: case Mnemonic::DEC_W:
        r = aluSub(*v, 1, size);
        r.affected = flag::Z | flag::S;
        break;
    case Mnemonic::NOT_B: case Mnemonic::NOT_W:
        // NOT takes its flags from the moved result, as MOV does.
        r = aluMove(~*v, size);
        break;
    default:  // NEG
        // Negation is 0 minus the value, so its flags are those of a subtraction.
        r = aluSub(0, *v, size);
        break;
    }
    write(ops_.size() - 1, size, r.value);
    cpu_.apply(r);
    return ExecResult::Executed;
}

ExecResult Execution::move() {
    const OperandSize size = sizeOf(in_.mnemonic);
    if (ops_.size() != 2) return ExecResult::Unsupported;
    auto v = read(0, size);
    if (!v || !write(1, size, *v)) return ExecResult::Undefined;
    // Loading the stack pointer leaves the flags alone, as in binary().
    const bool toStack = ops_[1].kind == asm_::OperandKind::Register && ops_[1].reg == asm_::Register::SP;
    if (!toStack) cpu_.apply(aluMove(*v, size));
    return ExecResult::Executed;
}

ExecResult Execution::branch(unsigned condition) {
    // A missing target is an error even when the condition is false. A branch not taken needs no
    // action, because the program counter already points to the next instruction.
    auto to = target();
    if (!to) return ExecResult::Undefined;
    if (conditionHolds(condition, cpu_.flags())) cpu_.setPc(*to);
    return ExecResult::Executed;
}

// The 16-bit indirect forms jump relative to the instruction's own address.
std::optional<uint32_t> relativeTarget(uint32_t from, std::optional<uint32_t> offset) {
    if (!offset) return std::nullopt;
    // The offset is signed: from 0x1000, an offset of FFF0 is -16 and leads to 0x0FF0. The mask
    // wraps a sum that leaves the address space.
    return (from + static_cast<uint32_t>(static_cast<int16_t>(*offset))) & kAddressMask;
}

ExecResult Execution::call() {
    // The target is settled before the push, so an indirect operand is read with the stack as the
    // caller left it, and a missing target pushes nothing.
    std::optional<uint32_t> to;
    if (in_.mnemonic == Mnemonic::JSRI_A) to = read(0, OperandSize::Address);
    else if (in_.mnemonic == Mnemonic::JSRI_W) to = relativeTarget(in_.address, read(0, OperandSize::Word));
    else to = target();
    if (!to) return ExecResult::Undefined;
    // The return address is that of the instruction after the call; RTS pops it with the same
    // size.
    cpu_.push(in_.next(), OperandSize::Long);
    cpu_.setPc(*to);
    return ExecResult::Executed;
}

ExecResult Execution::pushPop(Mnemonic m) {
    const OperandSize size = sizeOf(m);
    if (ops_.size() != 1) return ExecResult::Undefined;
    // The pop runs before write() is entered, so a destination that depends on SP is resolved with
    // the stack pointer already moved.
    if (m == Mnemonic::POP_B || m == Mnemonic::POP_W)
        return write(0, size, cpu_.pop(size)) ? ExecResult::Executed : ExecResult::Undefined;
    // PUSHA pushes the operand's address and not its contents, and as Long, the size used for
    // addresses on the stack.
    std::optional<uint32_t> v = m == Mnemonic::PUSHA ? access_.effectiveAddress(ops_[0]) : read(0, size);
    if (!v) return ExecResult::Undefined;
    cpu_.push(*v, m == Mnemonic::PUSHA ? OperandSize::Long : size);
    return ExecResult::Executed;
}

ExecResult Execution::registerList(bool push) {
    // Without a register list operand the mask stays 0 and nothing is moved.
    uint32_t mask = 0;
    for (const auto& op : ops_)
        if (op.kind == asm_::OperandKind::RegisterList) mask = static_cast<uint32_t>(op.value);
    if (push) {
        // Pushed from the last in the list down, so that POPM takes R0 first.
        for (int bit = 7; bit >= 0; --bit)
            if (mask & (1u << bit)) cpu_.push(cpu_.get(kListRegisters[bit]), listSize(bit));
    } else {
        // Ascending order mirrors the push. For mask 0x81, PUSHM pushes FB and then R0, so R0 lies
        // on top and has to be popped first, then FB.
        for (int bit = 0; bit < 8; ++bit)
            if (mask & (1u << bit)) cpu_.set(kListRegisters[bit], cpu_.pop(listSize(bit)));
    }
    return ExecResult::Executed;
}

ExecResult Execution::frame(Mnemonic m) {
    if (m == Mnemonic::ENTER) {
        auto size = read(0, OperandSize::Long);
        if (!size) return ExecResult::Undefined;
        // The caller's FB is saved first, then FB marks that place, and SP drops below it to make
        // room for the locals. If SP is 0x1FFC after the push and the size is 0x10, FB becomes
        // 0x1FFC and SP 0x1FEC.
        cpu_.push(cpu_.get(CpuRegister::FB), OperandSize::Long);
        cpu_.set(CpuRegister::FB, cpu_.get(CpuRegister::SP));
        cpu_.set(CpuRegister::SP, (cpu_.get(CpuRegister::SP) - *size) & kAddressMask);
        return ExecResult::Executed;
    }
    if (m == Mnemonic::EXITD) {
        // Setting SP from FB drops the locals wherever SP stood. It must happen before FB is
        // overwritten, since the saved FB lies exactly there, with the return address beyond it.
        cpu_.set(CpuRegister::SP, cpu_.get(CpuRegister::FB));
        cpu_.set(CpuRegister::FB, cpu_.pop(OperandSize::Long));
    }
    cpu_.setPc(cpu_.pop(OperandSize::Long));  // EXITD and RTS
    return ExecResult::Executed;
}

ExecResult Execution::control(Mnemonic m) {
    // A flag is set or cleared by writing 1 or 0 through its operand.
    if (m == Mnemonic::FSET || m == Mnemonic::FCLR)
        return write(0, OperandSize::Byte, m == Mnemonic::FSET ? 1 : 0) ? ExecResult::Executed
                                                                       : ExecResult::Undefined;
    // LDC and STC: source first, like every transfer.
    if (ops_.size() != 2) return ExecResult::Unsupported;
    // Read and write use the same width, so both sides of the transfer agree.
    const OperandSize size = controlTransferSize(ops_[0], ops_[1]);
    auto v = read(0, size);
    if (!v || !write(1, size, *v)) return ExecResult::Undefined;
    return ExecResult::Executed;
}

ExecResult Execution::adjustAndBranch() {
    const OperandSize size = sizeOf(in_.mnemonic);
    if (ops_.size() != 3) return ExecResult::Undefined;
    // The operands are step, counter and target; the step is used as decoded and may be negative.
    auto step = ops_[0].value;
    auto v = read(1, size);
    auto to = target();
    // Checked before the write, so a missing target cannot leave a changed counter in memory.
    if (!v || !to) return ExecResult::Undefined;
    // Adding in 32 bits and masking gives wrap-around at the operand's size. With step -1 a byte
    // counter of 1 becomes 0 and the loop ends, while 0 becomes FF and the branch is taken. The
    // flags are not touched.
    const uint32_t result = (*v + static_cast<uint32_t>(step)) & sizeMask(size);
    write(1, size, result);
    if (result != 0) cpu_.setPc(*to);
    return ExecResult::Executed;
}

// INT #n: the flags and the return address go onto the interrupt stack, and
// the handler's address comes from entry n of the table at INTB.
ExecResult Execution::interrupt() {
    auto number = read(0, OperandSize::Byte);
    if (!number) return ExecResult::Undefined;
    // The flags are copied before I, D and U are cleared, so the handler's return restores them. U
    // is cleared before the pushes because it selects the stack; the other way round they would
    // land on the user stack.
    const uint32_t saved = cpu_.flags();
    cpu_.setFlags(saved & ~(flag::I | flag::D | flag::U));
    cpu_.push(saved, OperandSize::Word);
    cpu_.push(in_.next(), OperandSize::Long);
    // Table entries are four bytes apart: with INTB at 0x1000, number 32 uses the entry at 0x1080.
    const uint32_t entry = (cpu_.get(CpuRegister::INTB) + 4 * *number) & kAddressMask;
    // Only the table read is marked as a vector read; the mark must be off again before any other
    // access.
    cpu_.markVectorReads(true);
    const uint32_t handler = cpu_.load(entry, OperandSize::Long);
    cpu_.markVectorReads(false);
    cpu_.setPc(handler);
    return ExecResult::Executed;
}

// REIT undoes INT; FREIT returns from a fast interrupt through SVP and SVF.
ExecResult Execution::interruptReturn(Mnemonic m) {
    // A fast interrupt's return state is in registers, so nothing is popped.
    if (m == Mnemonic::FREIT) {
        cpu_.setPc(cpu_.registerValue(22));
        cpu_.setFlags(cpu_.registerValue(21));
        return ExecResult::Executed;
    }
    // The reverse of interrupt(): program counter first, then the flags word. Both pops must
    // finish before setFlags, because restored flags may bring back U and with it the other stack.
    const uint32_t pc = cpu_.pop(OperandSize::Long);
    cpu_.setFlags(cpu_.pop(OperandSize::Word));
    cpu_.setPc(pc);
    return ExecResult::Executed;
}

ExecResult Execution::run() {
    const Mnemonic m = in_.mnemonic;
    // A break instruction is not carried out here; it is reported so that the caller can act on
    // it.
    if (m == Mnemonic::BRK) return ExecResult::BreakInstruction;
    if (m == Mnemonic::UND || m == Mnemonic::Unknown) return ExecResult::Undefined;
    // Branches are settled first, so the switch needs no cases for them.
    if (auto condition = branchCondition(m)) return branch(*condition);
    switch (m) {
    case Mnemonic::NOP: return ExecResult::Executed;
    case Mnemonic::MOV_B: case Mnemonic::MOV_W: case Mnemonic::MOV_L: return move();
    case Mnemonic::MOVA: {
        if (ops_.size() != 2) return ExecResult::Undefined;
        // MOVA stores the address of its source and never reads the memory there.
        auto address = access_.effectiveAddress(ops_[0]);
        return address && write(1, OperandSize::Long, *address) ? ExecResult::Executed : ExecResult::Undefined;
    }
    case Mnemonic::ADD_B: case Mnemonic::ADD_W: case Mnemonic::ADD_L: return binary(add, true);
    case Mnemonic::SUB_B: case Mnemonic::SUB_W: case Mnemonic::SUB_L: return binary(sub, true);
    case Mnemonic::CMP_B: case Mnemonic::CMP_W: case Mnemonic::CMP_L: return binary(sub, false);
    case Mnemonic::AND_B: case Mnemonic::AND_W: return binary(aluAnd, true);
    case Mnemonic::OR_B: case Mnemonic::OR_W: return binary(aluOr, true);
    case Mnemonic::XOR_B: case Mnemonic::XOR_W: return binary(aluXor, true);
    case Mnemonic::TST_B: case Mnemonic::TST_W: return binary(aluAnd, false);
    case Mnemonic::INC_B: case Mnemonic::INC_W: case Mnemonic::DEC_B: case Mnemonic::DEC_W:
    case Mnemonic::NOT_B: case Mnemonic::NOT_W: case Mnemonic::NEG_B: case Mnemonic::NEG_W:
        return unary(m);
    case Mnemonic::ADJNZ_B: case Mnemonic::ADJNZ_W: return adjustAndBranch();
    case Mnemonic::JSR_W: case Mnemonic::JSR_A: case Mnemonic::JSRI_A: case Mnemonic::JSRI_W: return call();
    case Mnemonic::INT: return interrupt();
    case Mnemonic::REIT: case Mnemonic::FREIT: return interruptReturn(m);
    case Mnemonic::JMPI_W: {
        // Same target rule as JSRI_W, but no return address is pushed.
        auto to = relativeTarget(in_.address, read(0, OperandSize::Word));
        if (!to) return ExecResult::Undefined;
        cpu_.setPc(*to);
        return ExecResult::Executed;
    }
    case Mnemonic::JMPI_A: {
        auto to = read(0, OperandSize::Address);
        if (!to) return ExecResult::Undefined;
        cpu_.setPc(*to);
        return ExecResult::Executed;
    }
    case Mnemonic::RTS: case Mnemonic::ENTER: case Mnemonic::EXITD: return frame(m);
    case Mnemonic::PUSH_B: case Mnemonic::PUSH_W: case Mnemonic::PUSH_L: case Mnemonic::PUSHA:
    case Mnemonic::POP_B: case Mnemonic::POP_W:
        return pushPop(m);
    case Mnemonic::PUSHM: return registerList(true);
    case Mnemonic::POPM: return registerList(false);
    case Mnemonic::FSET: case Mnemonic::FCLR: case Mnemonic::LDC: case Mnemonic::STC: return control(m);
    // A mnemonic that decodes but has no handler is Unsupported, which keeps it apart from
    // Undefined.
    default: return ExecResult::Unsupported;
    }
}

}  // namespace

ExecResult InstructionInterpreter::execute(TargetMemory& memory, RegisterFile& registers, BusLog* log) {
    CpuState cpu(memory, registers);
    const asm_::Instruction instruction = fetchInstruction(memory, registers.pc());
    if (!instruction.ok()) return ExecResult::Undefined;
    if (log) {
        log->clear(instruction.address);
        log->instructionLength = instruction.length;
        // Permission covers the whole length of the instruction and is asked before anything runs,
        // so a refusal leaves the registers unchanged.
        if (log->permit && !log->permit(instruction.address, instruction.length, BusKind::Fetch))
            return ExecResult::Protected;
        cpu.setBusLog(log);
    }
    // A failed instruction leaves everything as it was: work on a copy of
    // the registers and keep it only on success. Memory writes happen last in
    // every handler that can fail afterwards, so nothing half-done remains.
    RegisterFile before = registers;
    // Set after the copy and before the handler: a failure brings the program counter back to this
    // instruction, while jumps, calls and returns simply overwrite it.
    cpu.setPc(instruction.next());
    ExecResult result = Execution(cpu, instruction).run();
    // A violation shows only in the log, so an instruction that otherwise succeeded is turned into
    // Protected here, ahead of the test that restores the registers.
    if (result == ExecResult::Executed && log && log->violated) result = ExecResult::Protected;
    if (result != ExecResult::Executed) registers = before;
    return result;
}

}  // namespace qel::sim

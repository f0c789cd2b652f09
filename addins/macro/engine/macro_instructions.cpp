// The instruction set: decoding of the operand modes and the effect of each
// of the 38 instructions.
#include "addins/macro/engine/macro_machine.h"
#include "addins/macro/services/service_dispatch.h"

#include <limits>

namespace qel::macro {
namespace {

// The value is the upper six bits of an instruction's first byte, so the order is the encoding: a
// name inserted in the middle would renumber those after it and break existing modules. Values 38
// to 63 have no name and end in run()'s default case.
enum Opcode : std::uint8_t {
    kNop = 0, kInc, kDec, kAdd, kSub, kLea, kNeg, kNot, kMov, kSxb, kPush, kPop, kMul, kDiv, kMod,
    kAnd, kOr, kXor, kShl, kSar, kCall, kJmp, kBeq, kBne, kBgt, kBle, kBhi, kBls, kLoop, kCmp,
    kEnter, kRet, kInt, kSysCom, kInt2, kHalt, kSmm, kWait,
};

// In mode 0 this A value names no register: a 32-bit field follows the operand byte instead. In
// the other modes it is an ordinary register number.
constexpr int kAbsolute = 7;
// With the direction bit set, this B value means that the source is an immediate after the
// operand. With the bit clear, B is an ordinary register number.
constexpr int kImmediateRegister = 7;

// Where the A operand lies, as the operand byte and its extension field say.
struct Operand {
    // The top two bits: 0 is memory at a register or at the field, 1 adds a 16-bit displacement, 2
    // a 32-bit one, and 3 is the register itself.
    int mode = 0;
    int a = 0;
    int b = 0;
    bool isRegister = false;
    std::uint32_t address = 0;  // of a memory operand
    std::uint32_t field = 0;    // the 32-bit field of mode 0 with A = 7
};

// Carries out one instruction and is then dropped; what must last lives in the machine's state.
// Operand bytes are fetched from PC, so PC must already stand past the first byte, while at_ keeps
// the instruction's own address for messages, halt, wait and the handler check.
class Executor {
public:
    // Example: 0x23 is 001000 1 1 in binary, so opcode 8 (kMov), direction 1 and size 4.
    Executor(MacroMachine& machine, std::uint32_t at, std::uint8_t first)
        : m_(machine), s_(machine.state()), at_(at), opcode_(first >> 2), direction_((first >> 1) & 1),
          size_(first & 1 ? 4 : 1) {}

    void run();

private:
    // Moves PC past what it reads, so fetches must come in the order of the encoding, and each
    // field must be fetched exactly once.
    std::uint32_t fetch(int bytes) {
        const std::uint32_t value = m_.ReadMemory(s_.registers[PC], bytes);
        s_.registers[PC] += std::uint32_t(bytes);
        return value;
    }
    // A byte 0xFF becomes 0xFFFFFFFF when sign-extended, as for frame sizes and kSmm, but stays
    // 255 as a service number.
    std::uint32_t immediate(bool signExtend) {
        const std::uint32_t value = fetch(size_);
        if (size_ == 1 && signExtend) return static_cast<std::uint32_t>(std::int32_t(std::int8_t(value)));
        return value;
    }
    // Numbers from FlagWord up read the four flag bytes as one word, flags[0] lowest; setReg takes
    // the word apart in the same order.
    std::uint32_t reg(int r) const {
        if (r < FlagWord) return s_.registers[r];
        return std::uint32_t(s_.flags[0]) | (std::uint32_t(s_.flags[1]) << 8) | (std::uint32_t(s_.flags[2]) << 16) |
               (std::uint32_t(s_.flags[3]) << 24);
    }
    void setReg(int r, std::uint32_t value) {
        if (r < FlagWord) {
            s_.registers[r] = value;
            return;
        }
        for (int i = 0; i < 4; ++i) s_.flags[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // Example: 0x4A is mode 1, B 1, A 2. With a following field of 0xFFFC the address is register
    // 2 minus 4.
    Operand decode() {
        Operand op;
        const auto byte = static_cast<std::uint8_t>(fetch(1));
        op.mode = byte >> 6;
        op.b = (byte >> 3) & 7;
        op.a = byte & 7;
        switch (op.mode) {
            case 0:
                if (op.a == kAbsolute) op.address = op.field = fetch(4);
                else op.address = reg(op.a);
                break;
            case 1:
                op.address = reg(op.a) + static_cast<std::uint32_t>(std::int32_t(std::int16_t(fetch(2))));
                break;
            case 2:
                // Needs no sign extension: the 32-bit sum wraps, so 0xFFFFFFFC also means minus 4.
                op.address = reg(op.a) + fetch(4);
                break;
            default:
                op.isRegister = true;
                break;
        }
        return op;
    }
    // The size applies to memory only; a register is read, and in write() replaced, as a whole
    // word.
    std::uint32_t read(const Operand& op) { return op.isRegister ? reg(op.a) : m_.ReadMemory(op.address, size_); }
    void write(const Operand& op, std::uint32_t value) {
        if (op.isRegister) setReg(op.a, value);
        else m_.WriteMemory(op.address, value, size_);
    }

    void singleOperand();
    void twoOperands();
    void loadAddress();
    void jump();
    void compare(std::uint32_t dst, std::uint32_t src);
    void divide(const Operand& op, bool remainder);
    void ret();
    void wait();

    MacroMachine& m_;
    MacroMachineState& s_;
    std::uint32_t at_;
    int opcode_;
    int direction_;
    int size_;
};

void Executor::run() {
    switch (opcode_) {
        case kNop: return;
        case kInc: case kDec: case kNeg: case kNot: case kPush: case kPop: case kMul: case kDiv: case kMod:
            return singleOperand();
        case kAdd: case kSub: case kMov: case kAnd: case kOr: case kXor: case kShl: case kSar: case kCmp:
            return twoOperands();
        case kLea: return loadAddress();
        case kSxb:
            s_.registers[R0] = static_cast<std::uint32_t>(std::int32_t(std::int8_t(s_.registers[R0] & 0xFF)));
            return;
        case kCall: case kJmp: case kBeq: case kBne: case kBgt: case kBle: case kBhi: case kBls: case kLoop:
            return jump();
        case kEnter: {
            // The old FP goes on the stack before FP takes SP, and the frame is then reserved
            // below it. ret() relies on this order to undo both.
            const std::uint32_t frame = immediate(true);
            m_.Push(s_.registers[FP]);
            s_.registers[FP] = s_.registers[SP];
            s_.registers[SP] -= frame;
            return;
        }
        case kRet: return ret();
        case kInt:
            // The number is fetched before the service starts, so a service sees PC past the whole
            // instruction.
            s_.registers[R0] = DispatchService(m_, immediate(false));
            m_.EndOnStopGivenBack();
            return;
        case kSysCom:
            s_.registers[R0] = DispatchSysCom(m_, immediate(false)) != 0 ? 1 : 0;
            m_.EndOnStopGivenBack();
            return;
        case kInt2:
            s_.registers[R0] = DispatchService2(m_, immediate(false));
            m_.EndOnStopGivenBack();
            return;
        case kHalt:
            s_.Ended = true;
            m_.EndProgram();
            if (m_.ports().script) m_.ports().script->echoOn();
            // PC goes back to the halt itself, so running on from here would only meet the halt
            // again.
            s_.registers[PC] = at_;
            return;
        case kSmm: s_.SmmValue = static_cast<std::int32_t>(immediate(true)); return;
        case kWait: return wait();
        default:
            m_.ReportMessage("Unknown instruction 0x%02X in [%08X]\n", unsigned(opcode_), unsigned(at_));
            m_.RequestStop();
            return;
    }
}

void Executor::singleOperand() {
    const Operand op = decode();
    std::uint32_t value = read(op);
    switch (opcode_) {
        case kInc: value += 1; break;
        case kDec: value -= 1; break;
        case kNeg: value = 0u - value; break;
        case kNot: value = ~value; break;
        case kPush: m_.Push(value); break;
        // The address was worked out by decode() before SP moves, so an operand based on SP refers
        // to its value before the pop.
        case kPop: value = m_.Pop(); break;
        case kMul: s_.registers[R0] *= value; break;
        case kDiv:
        case kMod:
            // Leaves before the C++ division, which is undefined for zero, and before the
            // write-back below.
            if (value == 0) return divide(op, opcode_ == kMod);
            {
                const auto dividend = static_cast<std::int32_t>(s_.registers[R0]);
                const auto divisor = static_cast<std::int32_t>(value);
                // The lowest integer divided by -1 does not fit in 32 bits and is undefined in
                // C++. Here the quotient stays 0x80000000 and the remainder is 0.
                const bool overflow = dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1;
                if (opcode_ == kDiv) s_.registers[R0] = overflow ? std::uint32_t(dividend) : std::uint32_t(dividend / divisor);
                else s_.registers[R0] = overflow ? 0 : std::uint32_t(dividend % divisor);
            }
            break;
        default: break;
    }
    write(op, value);
}

void Executor::divide(const Operand&, bool) {
    m_.ReportMessage("Zero divided!\n");
    m_.WriteMemory(0, 1, 4);
    m_.closeFiles();
    s_.Ended = true;
    m_.EndProgram();
    if (m_.ports().script) m_.ports().script->echoOn();
    // Makes loadMacroCommand report kErrorCancelled and return 0 before it looks at the result
    // word.
    s_.Cancelled = true;
}

// The direction bit picks the destination: set, it is the decoded operand, with B or an immediate
// as source; clear, it is register B.
void Executor::twoOperands() {
    const Operand op = decode();
    std::uint32_t dst = 0;
    std::uint32_t src = 0;
    if (direction_) {
        dst = read(op);
        if (op.b == kImmediateRegister) {
            // The immediate takes four bytes even in the byte form, so all four are fetched to
            // keep PC on the next instruction, and then cut to the low one.
            src = fetch(4);
            if (size_ == 1) src &= 0xFF;
        } else {
            src = reg(op.b);
        }
    } else {
        dst = reg(op.b);
        src = read(op);
    }
    std::uint32_t result = dst;
    switch (opcode_) {
        case kAdd: result = dst + src; break;
        case kSub: result = dst - src; break;
        case kMov: result = src; break;
        case kAnd: result = dst & src; break;
        case kOr: result = dst | src; break;
        case kXor: result = dst ^ src; break;
        // The mask keeps the count within 0 to 31, as C++ requires for a 32-bit shift: a count of
        // 33 shifts by 1.
        case kShl: result = dst << (src & 31); break;
        case kSar: result = static_cast<std::uint32_t>(static_cast<std::int32_t>(dst) >> (src & 31)); break;
        case kCmp: compare(dst, src); break;
        default: break;
    }
    if (direction_) write(op, result);
    else setReg(op.b, result);
}

// Sets the flags from dst - src so that one compare serves signed and unsigned branches. For dst
// 0x80000000 and src 1 the difference is 0x7FFFFFFF: N is 0, V is 1 and C is 0, so kBle is taken
// (signed, less) and so is kBhi (unsigned, greater).
void Executor::compare(std::uint32_t dst, std::uint32_t src) {
    const std::uint32_t r = dst - src;
    const auto sd = static_cast<std::int32_t>(dst);
    const auto ss = static_cast<std::int32_t>(src);
    const auto sr = static_cast<std::int32_t>(r);
    s_.flags[FlagZ] = r == 0;
    s_.flags[FlagN] = (r >> 31) & 1;
    s_.flags[FlagC] = dst < src;
    s_.flags[FlagV] = (ss > 0 && sr > sd) || (ss < 0 && sr < sd);
}

void Executor::loadAddress() {
    const Operand op = decode();
    if (direction_) {
        m_.ReportMessage("Illegl LEA Operation\n");
        m_.RequestStop();
        return;
    }
    if (op.isRegister) {
        m_.ReportMessage("Register do no have address\n");
        m_.RequestStop();
        return;
    }
    setReg(op.b, op.address);
}

void Executor::jump() {
    const Operand op = decode();
    std::uint32_t target = 0;
    // A field of mode 0 is an address for kCall but a distance from the end of the instruction for
    // the others: at 0x100 the six-byte jump with field 0xFFFFFFFA leads from 0x106 back to 0x100.
    // Other memory operands hold the target.
    if (op.isRegister) target = reg(op.a);
    else if (op.mode == 0 && op.a == kAbsolute) target = opcode_ == kCall ? op.field : s_.registers[PC] + op.field;
    else if (op.mode == 0) target = m_.ReadMemory(op.address, 4);
    else target = m_.ReadMemory(op.address, size_);

    const auto& f = s_.flags;
    bool taken = false;
    switch (opcode_) {
        // PC already stands past the operand, so this is the return address that ret() pops.
        case kCall: m_.Push(s_.registers[PC]); taken = true; break;
        case kJmp: taken = true; break;
        case kBeq: taken = f[FlagZ] == 1; break;
        case kBne: taken = f[FlagZ] == 0; break;
        case kBgt: taken = f[FlagN] == f[FlagV] && f[FlagZ] == 0; break;
        case kBle: taken = f[FlagN] != f[FlagV] || f[FlagZ] == 1; break;
        case kBhi: taken = f[FlagC] == 0 && f[FlagZ] == 0; break;
        case kBls: taken = f[FlagC] == 1 || f[FlagZ] == 1; break;
        // Counts before testing: R1 of 1 ends the loop, while 0 wraps to 0xFFFFFFFF and jumps. The
        // flags stay as they were.
        case kLoop: taken = --s_.registers[R1] != 0; break;
        default: break;
    }
    if (taken) s_.registers[PC] = target;
}

void Executor::ret() {
    s_.registers[SP] = s_.registers[FP];
    s_.registers[FP] = m_.Pop();
    s_.registers[PC] = m_.Pop();
    if (s_.SmmValue == 0) m_.pollStop();
    // Compares the address of this ret with the handler's last byte, so returns from functions the
    // handler calls do not end it. PC cannot serve, as it already holds the return address. The
    // handler's state is cleared before the next message is taken, so nothing set for that message
    // is wiped.
    if (s_.HandlerActive && s_.HandlerFunction &&
        s_.HandlerFunction->lastByte == static_cast<std::int32_t>(at_)) {
        s_.HandlerReturned = true;
        s_.HandlerActive = false;
        s_.HandlerCode = 0;
        if (!m_.queue().empty()) m_.takeNextMessage();
    }
}

void Executor::wait() {
    // PC stays on the wait, so the instruction repeats until something else moves PC. With kSmm at
    // 1 the first pass marks the program as waiting in window mode, which the library checks after
    // Run to hand the engine to a custom window; later passes change nothing more.
    s_.registers[PC] = at_;
    if (s_.SmmValue == 1 && !s_.Waiting) {
        s_.HandlerActive = false;
        s_.Waiting = true;
        s_.WindowMode = true;
        s_.HandlerCode = 0;
        s_.HandlerFunction = nullptr;
    } else if (s_.SmmValue != 0 && s_.SmmValue != 1) {
        m_.pollStop();
    }
}

}  // namespace

void MacroMachine::execute(std::uint32_t instructionAddress, std::uint8_t first) {
    Executor(*this, instructionAddress, first).run();
}

}  // namespace qel::macro

// Every instruction the decoder accepts, written back as source, assembles
// again: the line rebuilt with explicit size, format and widths to the very
// bytes, the listing text to the same operation and operand values.
#include "rebuilt_line.h"
#include "line_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace qel::asm_::line::test {
namespace {

constexpr std::uint32_t kMidMemory = 0x804000;

// Encodings the round trip leaves out, and why. `exactOnly`: the listing
// text still assembles to the same operation; otherwise the assembler
// cannot write the form at all.
struct Exception {
    const char* reason;
    bool exactOnly;
    bool (*applies)(const Instruction&, std::span<const std::uint8_t>);
};

int indirectOperands(const Instruction& in) {
    int count = 0;
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.indirect) ++count;
    return count;
}

bool hasLowAbs24(const Instruction& in) {
    if (in.mnemonic == Mnemonic::LDCTX || in.mnemonic == Mnemonic::STCTX) return false;
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.base == Base::None && op.bytes == 3 &&
            static_cast<std::uint32_t>(op.memory.displacement) <= 0xFFFF)
            return true;
    return false;
}

// The opcode word the decoder took its fields from.
std::uint16_t opcodeWord(const Instruction& in, std::span<const std::uint8_t> bytes) {
    const std::size_t at = in.prefix == Prefix::None ? 0 : 1;
    if (in.opcodeLength == 3) return static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at + 2]);
    return static_cast<std::uint16_t>(bytes[at] << 8 | (in.opcodeLength > 1 ? bytes[at + 1] : 0));
}

bool isBitMove(Mnemonic m) {
    switch (m) {
    case Mnemonic::BMEQ: case Mnemonic::BMGE: case Mnemonic::BMGEU: case Mnemonic::BMGT:
    case Mnemonic::BMGTU: case Mnemonic::BMLE: case Mnemonic::BMLEU: case Mnemonic::BMLT:
    case Mnemonic::BMLTU: case Mnemonic::BMN: case Mnemonic::BMNE: case Mnemonic::BMNO:
    case Mnemonic::BMO: case Mnemonic::BMPZ:
        return true;
    default: return false;
    }
}

// Bits that the decoder does not read; the assembler writes them as its
// templates have them.
bool ignoredBitsDiffer(const Instruction& in, std::span<const std::uint8_t> bytes) {
    const std::uint16_t w = opcodeWord(in, bytes);
    const bool sizeBit = (w & 0x100) != 0;
    switch (in.group) {
    case 49: return (in.mnemonic == Mnemonic::WAIT && in.size) || (in.mnemonic == Mnemonic::PUSH_L && !in.size);
    case 50: return (w & 0x8000) == 0 || (in.mnemonic == Mnemonic::EXTZ && sizeBit);
    case 52: return (in.index == 8 || in.index == 9) && !sizeBit;
    case 53: return in.index >= 8 && !sizeBit;
    case 42:
        // The condition byte's high nibble.
        return isBitMove(in.mnemonic) && (bytes[in.length - 1] & 0xF0) != 0;
    default: return false;
    }
}

bool isShiftLong(Mnemonic m) {
    return m == Mnemonic::SHA_L || m == Mnemonic::SHL_L || m == Mnemonic::SHANC_L || m == Mnemonic::SHLNC_L;
}

bool refusedIndirect(const Instruction& in) {
    if (indirectOperands(in) == 0) return false;
    const std::string mnemonic(mnemonicText(in.mnemonic));
    const AsmWordRow* row = findMnemonic(mnemonic.substr(0, mnemonic.find('.')));
    if (row && !row->indirectAllowed) return true;
    // The stack-relative moves take no indirect operand.
    for (const Operand& op : in.operandList())
        if (op.kind == OperandKind::Memory && op.memory.base == Base::SP) return true;
    return false;
}

const Exception kExceptions[] = {
    {"08 decodes as BRK, which assembles to 00", true,
     [](const Instruction& in, std::span<const std::uint8_t> bytes) {
         return in.mnemonic == Mnemonic::BRK && bytes[0] == 0x08;
     }},
    {"an absolute 24-bit address below 10000H is always written as a 16-bit one", true,
     [](const Instruction& in, std::span<const std::uint8_t>) { return hasLowAbs24(in); }},
    {"a prefix before an instruction without an indirect operand means nothing and is not written "
     "(relative targets then count from another byte)", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.prefix != Prefix::None && indirectOperands(in) == 0;
     }},
    {"49 before an instruction with one indirect operand is written as that operand's own prefix", true,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.prefix == Prefix::Both && indirectOperands(in) == 1;
     }},
    {"a nibble move between R0L and R0L reads alike both ways; R0L is written as the source", true,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.group == 53 && in.index <= 3 && in.operands[0].kind == OperandKind::Register &&
                in.operands[0].reg == Register::R0L;
     }},
    {"bits the decoder does not read are written as the templates have them", true, ignoredBitsDiffer},
    {"the indirect prefix on an instruction that takes no indirect operand", false,
     [](const Instruction& in, std::span<const std::uint8_t>) { return refusedIndirect(in); }},
    {"an empty register list cannot be written", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return (in.mnemonic == Mnemonic::POPM || in.mnemonic == Mnemonic::PUSHM) && in.operands[0].value == 0;
     }},
    {"long shift counts outside -16..16 and 0 are refused", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         if (!isShiftLong(in.mnemonic) || in.operands[0].kind != OperandKind::Immediate) return false;
         const std::int64_t count = in.operands[0].value;
         return count == 0 || count < -16 || count > 16;
     }},
    {"a shift by R1H of R1H or R1 is refused", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.operandCount == 2 && in.operands[0].kind == OperandKind::Register &&
                in.operands[0].reg == Register::R1H && in.operands[1].kind == OperandKind::Register &&
                (in.operands[1].reg == Register::R1H || in.operands[1].reg == Register::R1);
     }},
    {"A0 and A1 in byte decimal, clip, minimum and maximum operations are refused", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         switch (in.mnemonic) {
         case Mnemonic::CLIP_B: case Mnemonic::DADC_B: case Mnemonic::DADD_B: case Mnemonic::DSBB_B: case Mnemonic::DSUB_B:
         case Mnemonic::MAX_B: case Mnemonic::MIN_B: break;
         default: return false;
         }
         for (const Operand& op : in.operandList())
             if (op.kind == OperandKind::Register && (op.reg == Register::A0 || op.reg == Register::A1)) return true;
         return false;
     }},
    {"EXTS with two operands extends a byte: size W is refused", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return in.mnemonic == Mnemonic::EXTS_W && in.operandCount == 2;
     }},
    {"the extended operations print their sign-extended byte unsigned", false,
     [](const Instruction& in, std::span<const std::uint8_t>) {
         return signedByteImmediate(in) && in.operands[0].kind == OperandKind::Immediate &&
                in.operands[0].value >= 0x80;
     }},
};

// A form the assembler cannot write wins over one it writes differently.
const Exception* exceptionFor(const Instruction& in, std::span<const std::uint8_t> bytes) {
    const Exception* found = nullptr;
    for (const Exception& e : kExceptions) {
        if (!e.applies(in, bytes)) continue;
        if (!e.exactOnly) return &e;
        if (!found) found = &e;
    }
    return found;
}

// The operand bytes after the opcode.
std::array<std::uint8_t, kMaxInstructionBytes> window(std::span<const std::uint8_t> opcode, int pattern) {
    std::array<std::uint8_t, kMaxInstructionBytes> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < opcode.size()) {
            bytes[i] = opcode[i];
            continue;
        }
        static constexpr std::uint8_t kFill[] = {0x00, 0x7F, 0x80, 0xFF};
        bytes[i] = pattern < 4 ? kFill[pattern] : static_cast<std::uint8_t>(0x11 * (i + 1));
    }
    return bytes;
}

struct Tally {
    int checked = 0;
    std::map<std::string, int> excepted;
    std::vector<std::string> failures;
};

void check(std::span<const std::uint8_t> bytes, Tally& tally) {
    const Instruction in = decode(bytes, kMidMemory);
    if (!in.ok() || in.mnemonic == Mnemonic::Unknown) return;
    const std::span<const std::uint8_t> encoded = bytes.first(in.length);
    const auto rebuilt = rebuiltLine(in);
    if (!rebuilt) return;  // an operand the decoder marks invalid
    ++tally.checked;
    auto fail = [&](const std::string& what) {
        if (tally.failures.size() < 40) tally.failures.push_back(hexText(encoded.data(), encoded.size()) + ": " + what);
    };

    const Exception* exception = exceptionFor(in, encoded);
    if (exception) ++tally.excepted[exception->reason];
    if (exception && !exception->exactOnly) return;
    if (!exception) {
        const auto exact = assembleAt(kMidMemory, *rebuilt);
        if (!exact) fail("\"" + *rebuilt + "\" fails with " + std::to_string(core::errorState().error()));
        else if (!std::equal(exact->begin(), exact->end(), encoded.begin(), encoded.end()))
            fail("\"" + *rebuilt + "\" gives " + hexText(exact->data(), exact->size()));
    }

    const std::string listing = assemblableListing(in);
    const auto again = assembleAt(kMidMemory, listing);
    if (!again) {
        fail("listing \"" + listing + "\" fails with " + std::to_string(core::errorState().error()));
        return;
    }
    const Instruction redecoded = decode(*again, kMidMemory);
    if (!sameOperation(in, redecoded) || redecoded.length != again->size())
        fail("listing \"" + listing + "\" decodes as \"" + instructionText(redecoded, {}) + "\"");
}

// The first opcode byte; the escape byte 01 is split by the high nibble of
// the byte after it.
struct FirstBytes {
    std::uint8_t first;
    int secondHigh;  // -1: every second byte
};

std::string nameOf(const ::testing::TestParamInfo<FirstBytes>& info) {
    char name[16];
    if (info.param.secondHigh < 0) std::snprintf(name, sizeof name, "op%02X", info.param.first);
    else std::snprintf(name, sizeof name, "op%02X_%Xx", info.param.first, info.param.secondHigh);
    return name;
}

std::vector<FirstBytes> allFirstBytes() {
    std::vector<FirstBytes> all;
    for (int b = 0; b < 256; ++b) {
        if (b == 0x01) {
            for (int high = 0; high < 16; ++high) all.push_back({0x01, high});
        } else if (b != 0x09 && b != 0x41 && b != 0x49) {
            all.push_back({static_cast<std::uint8_t>(b), -1});
        }
    }
    return all;
}

class RoundTrip : public ::testing::TestWithParam<FirstBytes> {};

TEST_P(RoundTrip, DecodedInstructionsAssembleAgain) {
    const FirstBytes p = GetParam();
    Tally tally;
    for (std::uint8_t prefix : {0x00, 0x09, 0x41, 0x49}) {
        std::vector<std::uint8_t> opcode;
        if (prefix) opcode.push_back(prefix);
        opcode.push_back(p.first);
        const std::size_t fixed = opcode.size();
        const bool threeBytes = p.first == 0x01;
        const bool twoBytes = p.first == 0xBE || (p.first >= 0x80 && (p.first & 0xF) <= 9);
        const int seconds = (threeBytes || twoBytes) ? 256 : 1;
        for (int second = 0; second < seconds; ++second) {
            if (threeBytes && (second >> 4) != p.secondHigh) continue;
            opcode.resize(fixed);
            if (threeBytes || twoBytes) opcode.push_back(static_cast<std::uint8_t>(second));
            const int thirds = threeBytes ? 256 : 1;
            for (int third = 0; third < thirds; ++third) {
                opcode.resize(fixed + ((threeBytes || twoBytes) ? 1 : 0));
                if (threeBytes) opcode.push_back(static_cast<std::uint8_t>(third));
                for (int pattern = 0; pattern < 5; ++pattern) {
                    const auto bytes = window(opcode, pattern);
                    check(bytes, tally);
                }
            }
        }
    }
    for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    RecordProperty("checked", tally.checked);
    for (const auto& [reason, count] : tally.excepted) RecordProperty(reason, count);
}

INSTANTIATE_TEST_SUITE_P(ByFirstOpcodeByte, RoundTrip, ::testing::ValuesIn(allFirstBytes()), nameOf);

}  // namespace
}  // namespace qel::asm_::line::test

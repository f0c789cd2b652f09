// Token codes of the line scanner and the row type of its three word tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qel::asm_::line {

namespace tok {
inline constexpr std::int32_t kEnd = 1654;  // the terminator, or ";" and its comment
inline constexpr std::int32_t kHash = 1602;
inline constexpr std::int32_t kDollar = 1604;
inline constexpr std::int32_t kPercent = 1606;
inline constexpr std::int32_t kAmpersand = 1608;
inline constexpr std::int32_t kCaret = 1610;
inline constexpr std::int32_t kLeftParen = 1614;
inline constexpr std::int32_t kRightParen = 1616;
inline constexpr std::int32_t kLeftBracket = 1618;
inline constexpr std::int32_t kRightBracket = 1620;
inline constexpr std::int32_t kStar = 1622;
inline constexpr std::int32_t kPlus = 1624;
inline constexpr std::int32_t kComma = 1626;
inline constexpr std::int32_t kMinus = 1628;
inline constexpr std::int32_t kSlash = 1632;
inline constexpr std::int32_t kColon = 1634;
inline constexpr std::int32_t kBackslash = 1636;
inline constexpr std::int32_t kBar = 1640;
inline constexpr std::int32_t kTilde = 1642;
inline constexpr std::int32_t kShiftLeft = 1644;
inline constexpr std::int32_t kShiftRight = 1646;
inline constexpr std::int32_t kString = 1648;
inline constexpr std::int32_t kNumber = 1650;
inline constexpr std::int32_t kName = 1652;
inline constexpr std::int32_t kError = 1656;
inline constexpr std::int32_t kUnterminated = 51;
// Word classes: the token code a table word yields.
inline constexpr std::int32_t kRegister = 1000;
inline constexpr std::int32_t kSizeof = 1072;
inline constexpr std::int32_t kTopof = 1658;
inline constexpr std::int32_t kDirective = 1100;
inline constexpr std::int32_t kInstruction = 1200;
inline constexpr std::int32_t kDebugDirective = 1700;
}  // namespace tok

// Which encoder an instruction or data directive goes to.
enum class Encoder : std::uint8_t {
    None,
    Move,
    AddCompareSubtract,
    ExtendedAdd,
    Logic,
    PrefixedTwoOperand,
    MultiplyExchange,
    Divide,
    OneOperand,
    Increment,
    Push,
    PushAddressMoveAddress,
    StoreCondition,
    StoreZero,
    ShiftRotate,
    ShiftNoCarry,
    SignExtend,
    NibbleMove,
    ControlRegister,
    ControlPushPop,
    RegisterList,
    Flag,
    Context,
    ImmediateOnly,
    Bit,
    NoOperand,
    RelativeJump,
    IndirectJump,
    SpecialPage,
    AddJump,
    Data,
    Block,
    Floating,
};

// One opcode template: a 16-bit or one-byte opcode, 01H for the extra
// prefix, or kNoForm where the instruction has no such form.
using OpcodeTemplate = std::int32_t;
inline constexpr OpcodeTemplate kNoForm = -1;

struct AsmWordRow {
    std::string_view name;  // upper case; directives without their dot
    std::int32_t wordClass = 0;
    std::int32_t code = 0;
    // Size specifiers as consecutive two-character items (size letter, format
    // letter; blank for none); empty when the word takes none.
    std::string_view sizes;
    std::span<const OpcodeTemplate> templates;
    bool indirectAllowed = false;
    Encoder encoder = Encoder::None;
};

}  // namespace qel::asm_::line

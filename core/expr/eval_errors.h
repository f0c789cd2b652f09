// The evaluator's error numbers and the two ways an evaluation step fails:
// a refusal with its own number, or a target access that target control
// refused (its error is already the current one).
#pragma once

#include <cstdint>

namespace qel::core::expr {

namespace err {
inline constexpr std::uint32_t kNone = 6400;  // the last resolution found nothing wrong
inline constexpr std::uint32_t kNoSymbol = 6401;
inline constexpr std::uint32_t kAssigned = 6403;
inline constexpr std::uint32_t kIllegal = 6404;
inline constexpr std::uint32_t kSymbolNotFound = 6406;
inline constexpr std::uint32_t kBadRightSide = 6408;
inline constexpr std::uint32_t kStructMismatch = 6409;
inline constexpr std::uint32_t kCannotAssign = 6410;
inline constexpr std::uint32_t kNoType = 6411;
inline constexpr std::uint32_t kFloatOperation = 6412;
inline constexpr std::uint32_t kTwoPointers = 6413;
inline constexpr std::uint32_t kIntegerMinusPointer = 6414;
inline constexpr std::uint32_t kPointerOperand = 6415;
inline constexpr std::uint32_t kDivideByZero = 6416;
inline constexpr std::uint32_t kBrokenType = 6418;
inline constexpr std::uint32_t kNotPointer = 6419;
inline constexpr std::uint32_t kNotStructure = 6420;
inline constexpr std::uint32_t kNoMember = 6421;
inline constexpr std::uint32_t kNotStructureAddress = 6422;
inline constexpr std::uint32_t kBadLeftOperand = 6423;
inline constexpr std::uint32_t kNotValue = 6424;
inline constexpr std::uint32_t kCannotNegate = 6425;
inline constexpr std::uint32_t kNoAddress = 6426;
inline constexpr std::uint32_t kBadArray = 6427;
inline constexpr std::uint32_t kBadIndex = 6428;
inline constexpr std::uint32_t kNotAddress = 6429;
inline constexpr std::uint32_t kRegisterCast = 6430;
inline constexpr std::uint32_t kBadCast = 6431;
inline constexpr std::uint32_t kUnsupportedCast = 6432;
inline constexpr std::uint32_t kBitFieldValue = 6433;
}  // namespace err

struct Refusal {
    std::uint32_t number;
};

struct TargetFailure {};

}  // namespace qel::core::expr

// Operation codes of the location steps (the DWARF 2 numbering) that the
// evaluation knows, and the register-number maps of the register operations.
#pragma once

#include <array>
#include <cstdint>

namespace qel::core::cppdb::op {
inline constexpr std::uint32_t kAddr = 0x03;
inline constexpr std::uint32_t kDeref = 0x06;
inline constexpr std::uint32_t kConst1u = 0x08, kConst1s = 0x09, kConst2u = 0x0A,
                               kConst2s = 0x0B, kConst4u = 0x0C, kConst4s = 0x0D,
                               kConst8u = 0x0E, kConst8s = 0x0F, kConstu = 0x10, kConsts = 0x11;
inline constexpr std::uint32_t kAbs = 0x19, kAnd = 0x1A, kDiv = 0x1B, kMinus = 0x1C, kMod = 0x1D,
                               kMul = 0x1E, kNeg = 0x1F, kNot = 0x20, kOr = 0x21, kPlus = 0x22,
                               kPlusUconst = 0x23, kShl = 0x24, kShr = 0x25, kShra = 0x26,
                               kXor = 0x27;
inline constexpr std::uint32_t kLit0 = 0x30, kLit31 = 0x4F;
inline constexpr std::uint32_t kReg0 = 0x50, kReg31 = 0x6F;
inline constexpr std::uint32_t kBreg0 = 0x70, kBreg31 = 0x8F;
inline constexpr std::uint32_t kRegx = 0x90, kFbreg = 0x91, kBregx = 0x92;
inline constexpr std::uint32_t kDerefSize = 0x94;
inline constexpr std::uint32_t kNop = 0x96;
}  // namespace qel::core::cppdb::op

namespace qel::core::cppdb {

// regx and bregx name their register in an operand: only the registers the
// debugging information numbers past the 32 of reg0..reg31 are kept (IPL and
// the flag bits 32-40, and 50); every other number reads as register 0,
// which reads as 0.
inline constexpr std::array<std::uint8_t, 64> kExtendedRegisterMap = [] {
    std::array<std::uint8_t, 64> map{};
    for (std::uint8_t r = 32; r <= 40; ++r) map[r] = r;
    map[50] = 50;
    return map;
}();

constexpr std::uint32_t mapExtendedRegister(std::uint32_t number) {
    return number < kExtendedRegisterMap.size() ? kExtendedRegisterMap[number] : 0;
}

// Target-control register numbers that choose the frame-base register.
inline constexpr std::uint32_t kRegFlg = 18;
inline constexpr std::uint32_t kRegFb0 = 6;
inline constexpr std::uint32_t kRegFb1 = 14;
inline constexpr std::uint32_t kFlgBankSelect = 0x10;

// Codes the load sets that change how the frame base is found.
inline constexpr std::int32_t kFormatDwarf2 = 3;
inline constexpr std::int32_t kFormatWithSpAdjust = 6;
inline constexpr std::int32_t kCrossWithFrameBaseList = 15;
inline constexpr const char* kSpAdjustName = "<SPadjust>";

}  // namespace qel::core::cppdb

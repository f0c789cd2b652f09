// Operand classes: what addressing mode an operand was written in. A
// general operand (bit 15) carries its 5-bit mode field in bits 4-6 and 0-1
// and its short-format code in bits 7-8; bit 9 marks an 8-bit and bit 10 a
// 16-bit data register.
#pragma once

#include <cstdint>

namespace qel::asm_::line::cls {

inline constexpr std::int32_t kGeneral = 0x8000;
inline constexpr std::int32_t kIndA0 = 0x8000, kIndA1 = 0x8001;
inline constexpr std::int32_t kRegA0 = 0x8002, kRegA1 = 0x8003;
inline constexpr std::int32_t kDsp8A0 = 0x8010, kDsp8A1 = 0x8011, kDsp8SB = 0x8112, kDsp8FB = 0x8193;
inline constexpr std::int32_t kDsp16A0 = 0x8020, kDsp16A1 = 0x8021, kDsp16SB = 0x8022,
                              kDsp16FB = 0x8023;
inline constexpr std::int32_t kDsp24A0 = 0x8030, kDsp24A1 = 0x8031;
inline constexpr std::int32_t kAbs24 = 0x8032, kAbs16 = 0x80B3;
inline constexpr std::int32_t kRegR0H = 0x8240, kRegR1H = 0x8241, kRegR0L = 0x8242,
                              kRegR1L = 0x8243;
inline constexpr std::int32_t kRegR2 = 0x8440, kRegR3 = 0x8441, kRegR0 = 0x8442, kRegR1 = 0x8443;
inline constexpr std::int32_t kRegR2R0 = 0x8042, kRegR3R1 = 0x8043;
inline constexpr std::int32_t kImmediate = 0x0800;
inline constexpr std::int32_t kStackRelative = 0x1093;  // dsp[SP]
inline constexpr std::int32_t kAbs8 = 0x1044;           // expression:8 without a base
inline constexpr std::int32_t kFlag = 0x2000;           // + flag number
inline constexpr std::int32_t kControl = 0x4000;        // + control register number

constexpr bool isGeneral(std::int32_t c) { return (c & kGeneral) != 0; }
constexpr bool isByteRegister(std::int32_t c) { return isGeneral(c) && (c & 0x200); }
constexpr bool isWordRegister(std::int32_t c) { return isGeneral(c) && (c & 0x400); }
constexpr bool isLongRegister(std::int32_t c) { return c == kRegR2R0 || c == kRegR3R1; }
constexpr bool isAddressRegister(std::int32_t c) { return c == kRegA0 || c == kRegA1; }
constexpr bool isDataRegister(std::int32_t c) { return isByteRegister(c) || isWordRegister(c); }
constexpr bool isRegister(std::int32_t c) {
    return isDataRegister(c) || isLongRegister(c) || isAddressRegister(c);
}
// [A0], [A1], the displacement forms and the absolute addresses.
constexpr bool isMemory(std::int32_t c) { return isGeneral(c) && !isRegister(c); }
constexpr bool isControl(std::int32_t c) { return c >= kControl && c < kControl + 24; }
constexpr bool isFlag(std::int32_t c) { return c >= kFlag && c < kFlag + 8; }
constexpr int shortCode(std::int32_t c) { return isGeneral(c) ? (c >> 7) & 3 : 0; }
// R0 as a word or as the low half of R0L.
constexpr bool isR0(std::int32_t c) { return c == kRegR0L || c == kRegR0; }
constexpr bool isShortCapable(std::int32_t c) { return shortCode(c) != 0 || isR0(c); }
// The 5-bit addressing-mode field.
constexpr int modeField(std::int32_t c) { return ((c >> 4) & 7) << 2 | (c & 3); }

}  // namespace qel::asm_::line::cls

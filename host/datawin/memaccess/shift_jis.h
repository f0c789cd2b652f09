// Shift-JIS legality and the arithmetic between JIS and Shift-JIS codes.
// Codes are 16-bit, high byte first.
#pragma once

#include <cstdint>
#include <optional>

namespace qel::host {

constexpr bool isShiftJisLead(std::uint8_t byte) {
    // The gap 0xA0..0xDF holds no lead bytes; Shift-JIS uses it for single-byte half-width
    // katakana.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool isShiftJisTrail(std::uint8_t byte) {
    // 0x7F is no trail byte, which is why both conversions shift by one from 0x80 on.
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

constexpr bool isShiftJisPair(std::uint16_t code) {
    return isShiftJisLead(static_cast<std::uint8_t>(code >> 8)) && isShiftJisTrail(static_cast<std::uint8_t>(code));
}

// None when either byte lies outside 0x21..0x7E.
constexpr std::optional<std::uint16_t> jisToShiftJis(std::uint16_t code) {
    const unsigned high = code >> 8;
    const unsigned low = code & 0xFFu;
    if (high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E) return std::nullopt;
    // Two JIS rows share one lead byte. Rows up to 0x5E end at lead 0x9F, and row 0x5F goes on at
    // 0xE0, past the gap.
    const unsigned lead = ((high + 1) >> 1) + (high <= 0x5E ? 0x70u : 0xB0u);
    // An odd row takes the trails below 0x9F, an even row those from 0x9F up. 0x2422 is even: lead
    // 0x12 + 0x70 = 0x82, trail 0x22 + 0x7E = 0xA0.
    const unsigned trail = (high & 1u) ? low + (low >= 0x60 ? 0x20u : 0x1Fu) : low + 0x7Eu;
    return static_cast<std::uint16_t>(lead << 8 | trail);
}

// None when the code is not a legal Shift-JIS pair.
constexpr std::optional<std::uint16_t> shiftJisToJis(std::uint16_t code) {
    if (!isShiftJisPair(code)) return std::nullopt;
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFFu;
    // This gives the even row of the pair; a trail below 0x9F steps back to the odd one. Leads
    // from 0xF0 up give a high byte above 0x7E, which jisToShiftJis does not take.
    unsigned high = (lead - (lead <= 0x9F ? 0x70u : 0xB0u)) * 2;
    unsigned low = 0;
    if (trail < 0x9F) {
        high -= 1;
        low = trail - 0x1F - (trail >= 0x80 ? 1u : 0u);
    } else {
        low = trail - 0x7E;
    }
    return static_cast<std::uint16_t>((high & 0xFFu) << 8 | (low & 0xFFu));
}

static_assert(jisToShiftJis(0x2422) == 0x82A0 && shiftJisToJis(0x82A0) == 0x2422);
static_assert(jisToShiftJis(0x2121) == 0x8140 && shiftJisToJis(0x8140) == 0x2121);
static_assert(jisToShiftJis(0x3021) == 0x889F && shiftJisToJis(0x889F) == 0x3021);
static_assert(jisToShiftJis(0x7426) == 0xEAA4 && shiftJisToJis(0xEAA4) == 0x7426);
// Checks the step over 0x7F: low byte 0x60 maps to trail 0x80, not 0x7F.
static_assert(jisToShiftJis(0x2160) == 0x8180 && shiftJisToJis(0x8180) == 0x2160);

}  // namespace qel::host

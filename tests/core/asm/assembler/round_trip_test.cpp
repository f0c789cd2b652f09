// Every instruction the decoder accepts, written back as source, assembles
// again: the line rebuilt with explicit size, format and widths to the very
// bytes, the listing text to the same operation and operand values.
#include "line_helpers.h"
#include "round_trip_property.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace qel::asm_::line::test {
namespace {

// Near the middle of the 24-bit space, so a 16-bit branch displacement in either direction stays
// clear of both ends.
constexpr std::uint32_t kMidMemory = 0x804000;

// The operand bytes after the opcode.
std::array<std::uint8_t, kMaxInstructionBytes> window(std::span<const std::uint8_t> opcode, int pattern) {
    // The window always has the full length, so the decoder finds operand bytes whatever length it
    // settles on.
    std::array<std::uint8_t, kMaxInstructionBytes> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < opcode.size()) {
            bytes[i] = opcode[i];
            continue;
        }
        // Patterns 0 to 3 repeat one byte, with the signed limits 7F and 80 among them. Pattern 4
        // ties each byte to its position, so swapped operand bytes show: after a two-byte opcode
        // it gives 33, 44, 55.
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
    const RoundTripResult result = roundTrip(bytes, kMidMemory);
    if (!result.checked) return;
    ++tally.checked;
    if (result.excepted) ++tally.excepted[result.excepted->reason];
    // The cap keeps one broken group from flooding the output; the counts above go on past it.
    if (result.fault && tally.failures.size() < 40) tally.failures.push_back(*result.fault);
}

// The first opcode byte; the escape byte 01 is split by the high nibble of
// the byte after it.
struct FirstBytes {
    std::uint8_t first;
    int secondHigh;  // -1: every second byte
};

// The test framework wants unique names of letters, digits and underscores; 01 with high nibble A
// becomes op01_Ax.
std::string nameOf(const ::testing::TestParamInfo<FirstBytes>& info) {
    char name[16];
    if (info.param.secondHigh < 0) std::snprintf(name, sizeof name, "op%02X", info.param.first);
    else std::snprintf(name, sizeof name, "op%02X_%Xx", info.param.first, info.param.secondHigh);
    return name;
}

// The three prefixes are no parameters, since the test body puts each of them before every opcode.
// That leaves 252 plain bytes and 16 parts of 01, 268 in all.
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
    // 00 means no prefix here and is not put into the opcode.
    for (std::uint8_t prefix : {0x00, 0x09, 0x41, 0x49}) {
        std::vector<std::uint8_t> opcode;
        if (prefix) opcode.push_back(prefix);
        opcode.push_back(p.first);
        const std::size_t fixed = opcode.size();
        const bool threeBytes = p.first == 0x01;
        // Tells which first bytes have their second byte run through all 256 values: C9 does, CA
        // does not and takes its second byte from the fill pattern.
        const bool twoBytes = p.first == 0xBE || (p.first >= 0x80 && (p.first & 0xF) <= 9);
        const int seconds = (threeBytes || twoBytes) ? 256 : 1;
        for (int second = 0; second < seconds; ++second) {
            if (threeBytes && (second >> 4) != p.secondHigh) continue;
            opcode.resize(fixed);
            if (threeBytes || twoBytes) opcode.push_back(static_cast<std::uint8_t>(second));
            const int thirds = threeBytes ? 256 : 1;
            for (int third = 0; third < thirds; ++third) {
                // Drops the third byte of the round before, so that the new one lands in its
                // place.
                opcode.resize(fixed + ((threeBytes || twoBytes) ? 1 : 0));
                if (threeBytes) opcode.push_back(static_cast<std::uint8_t>(third));
                for (int pattern = 0; pattern < 5; ++pattern) {
                    const auto bytes = window(opcode, pattern);
                    check(bytes, tally);
                }
            }
        }
    }
    // Reported only after all windows have run, without stopping, so the counts below are recorded
    // for a failing group too.
    for (const std::string& failure : tally.failures) ADD_FAILURE() << failure;
    RecordProperty("checked", tally.checked);
    for (const auto& [reason, count] : tally.excepted) RecordProperty(reason, count);
}

INSTANTIATE_TEST_SUITE_P(ByFirstOpcodeByte, RoundTrip, ::testing::ValuesIn(allFirstBytes()), nameOf);

}  // namespace
}  // namespace qel::asm_::line::test

// Every opcode decodes from exactly the bytes it claims, whatever follows:
// the length it reports is enough, and one byte less is never guessed at.
#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <span>

namespace qel::asm_ {
namespace {

// Operand bytes that reach every displacement and immediate form.
constexpr std::array<std::uint8_t, 8> kTail{0x80, 0x7F, 0xFF, 0x01, 0x10, 0xFE, 0x55, 0xAA};

// Checks one instruction built from `head` followed by the tail bytes.
void checkWindow(std::span<const std::uint8_t> head) {
    // Two bytes more than the longest instruction, so a decoder that wants more than its limit
    // shows up in the length check and is not simply cut off by the end of the array.
    std::array<std::uint8_t, kMaxInstructionBytes + 2> bytes{};
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy_n(kTail.begin(), bytes.size() - head.size(), bytes.begin() + head.size());

    const Instruction full = decode(bytes, 0x1000);
    char where[32];
    std::snprintf(where, sizeof where, "%02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3]);
    // Undefined opcodes pass here as well; only Truncated is refused. The length checks must come
    // before the spans below: with a length of 0, `full.length - 1u` would wrap to a huge count.
    ASSERT_NE(full.status, DecodeStatus::Truncated) << where;
    ASSERT_GE(full.length, 1) << where;
    ASSERT_LE(full.length, kMaxInstructionBytes) << where;
    ASSERT_FALSE(instructionText(full).empty()) << where;

    // Same address as before, because relative branch targets in the compared text depend on it.
    const Instruction exact = decode(std::span(bytes.data(), full.length), 0x1000);
    ASSERT_EQ(exact.length, full.length) << where;
    ASSERT_EQ(instructionText(exact), instructionText(full)) << where;

    // For a one-byte instruction this window is empty, and that too must come back as Truncated.
    const Instruction shorter = decode(std::span(bytes.data(), full.length - 1u), 0x1000);
    ASSERT_EQ(shorter.status, DecodeStatus::Truncated) << where;
}

TEST(DecoderWindow, EveryOneAndTwoByteOpcode) {
    for (int b0 = 0; b0 < 256; ++b0)
        for (int b1 = 0; b1 < 256; ++b1) {
            const std::array<std::uint8_t, 2> head{std::uint8_t(b0), std::uint8_t(b1)};
            checkWindow(head);
            // A failed ASSERT leaves only checkWindow, not this test, so without this check the
            // loops would run on and could report thousands of windows.
            if (HasFatalFailure()) return;
        }
}

TEST(DecoderWindow, EveryEscapedOpcodeWithAndWithoutPrefix) {
    // 0x00 is not a prefix here but marks the round without one: subspan(1) below then drops it
    // and the head starts at the escape byte 0x01.
    for (std::uint8_t prefix : {0x00, 0x09, 0x41, 0x49})
        for (int b1 = 0; b1 < 256; ++b1)
            for (int b2 = 0; b2 < 256; ++b2) {
                const std::array<std::uint8_t, 4> withPrefix{prefix, 0x01, std::uint8_t(b1),
                                                             std::uint8_t(b2)};
                const std::span<const std::uint8_t> head =
                    prefix ? std::span<const std::uint8_t>(withPrefix)
                           : std::span<const std::uint8_t>(withPrefix).subspan(1);
                checkWindow(head);
                if (HasFatalFailure()) return;
            }
}

TEST(DecoderWindow, EveryPrefixedTwoByteOpcode) {
    for (std::uint8_t prefix : {0x09, 0x41, 0x49})
        for (int b1 = 0; b1 < 256; ++b1)
            for (int b2 = 0; b2 < 256; ++b2) {
                // A b1 of 0x01 makes this an escaped opcode again, with b2 after the escape and
                // the next byte taken from the tail.
                const std::array<std::uint8_t, 3> head{prefix, std::uint8_t(b1), std::uint8_t(b2)};
                checkWindow(head);
                if (HasFatalFailure()) return;
            }
}

}  // namespace
}  // namespace qel::asm_

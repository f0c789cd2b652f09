#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/debuginfo/unit_writer.h"

namespace {

std::vector<std::uint8_t> asBytes(std::span<const std::byte> bytes) {
    std::vector<std::uint8_t> out;
    for (const std::byte b : bytes) out.push_back(std::uint8_t(b));
    return out;
}

// The same writes made byte by byte.
struct Expected {
    std::vector<std::uint8_t> bytes;
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
    }
};

// Every kind of write, many times, across the writer's growth: each byte lies
// where the reader expects it, little-endian, texts with their zero.
TEST(UnitWriter, WritesEveryFieldInPlaceAsItGrows) {
    UnitWriter out;
    Expected expected;
    const std::uint32_t words[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const std::string longText(700, 'x');  // longer than the first room
    const char* texts[] = {nullptr, "", "a", "scope", longText.c_str()};
    for (int round = 0; round < 3000; ++round) {
        const std::uint32_t word = words[round % 10];
        out.u32(word);
        expected.u32(word);
        out.u8(std::uint8_t(round));
        expected.bytes.push_back(std::uint8_t(round));
        const std::size_t zeros = std::size_t(round % 5) * 3;  // 0 .. 12
        out.zeros(zeros);
        expected.bytes.insert(expected.bytes.end(), zeros, 0);
        const char* text = texts[round % 5];
        out.text(text);
        if (text) expected.bytes.insert(expected.bytes.end(), text, text + std::char_traits<char>::length(text));
        expected.bytes.push_back(0);
        ASSERT_EQ(out.position(), expected.bytes.size()) << "after round " << round;
    }
    EXPECT_EQ(asBytes(out.bytes()), expected.bytes);
}

// A cleared writer starts again at offset 0 with its room; a taken buffer
// holds exactly what was written and leaves the writer empty.
TEST(UnitWriter, ClearAndTakeStartTheNextUnitAtOffsetZero) {
    UnitWriter out;
    out.reserve(16);
    EXPECT_EQ(out.position(), 0u);
    EXPECT_TRUE(out.bytes().empty()) << "room is not content";
    for (int i = 0; i < 100; ++i) out.u32(0xAABBCCDD);
    out.clear();
    EXPECT_EQ(out.position(), 0u);
    EXPECT_TRUE(out.bytes().empty());
    out.u32(0x04030201);
    EXPECT_EQ(asBytes(out.bytes()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    out.text("ab");
    const UnitBytes taken = out.take();
    EXPECT_EQ(asBytes(taken), (std::vector<std::uint8_t>{1, 2, 3, 4, 'a', 'b', 0}));
    EXPECT_EQ(out.position(), 0u);
    EXPECT_TRUE(out.bytes().empty());
    out.u8(9);
    EXPECT_EQ(asBytes(out.bytes()), (std::vector<std::uint8_t>{9}));
}

// A buffer taken before is written on from offset zero in the room it had,
// whatever it held; one with less room than the writer's is left alone.
TEST(UnitWriter, AnAdoptedBufferIsWrittenFromOffsetZeroInItsRoom) {
    UnitWriter out;
    for (int i = 0; i < 1000; ++i) out.u32(0xAABBCCDD);
    UnitBytes large = out.take();
    const std::byte* room = large.data();
    out.u8(1);
    out.adopt(std::move(large));
    EXPECT_TRUE(out.bytes().empty());
    out.u32(0x04030201);
    EXPECT_EQ(asBytes(out.bytes()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(out.bytes().data(), room) << "written in the adopted room";
    for (int i = 0; i < 999; ++i) out.u32(0x04030201);
    EXPECT_EQ(out.bytes().data(), room) << "4000 bytes fit without growing";
    out.adopt(UnitBytes(8));
    EXPECT_EQ(out.bytes().data(), room) << "a smaller buffer is not taken";
    EXPECT_EQ(out.position(), 4000u);
}

}  // namespace

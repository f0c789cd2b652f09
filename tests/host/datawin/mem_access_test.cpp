// The memory windows' value helper over an in-memory target: which core
// service each access takes, the fixed-width texts, and the checks before a
// write.
#include "host/datawin/memaccess/mem_access.h"

#include "fake_watch_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fake target is one shared object, so whatever a test changes in it (settings, memory, holes,
// call log) lasts until the next SetUp. Loops over cases inside a test must therefore restore by
// hand what they depend on.
class MemAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeWatchCore().reset();
        // With a 16-bit bus, aligned Word accesses take the 16-bit services. Tests that expect
        // such a call rely on this default.
        fakeWatchCore().mcu[kMcuDataBusBits] = 16;
    }
    FakeWatchCore& target() { return fakeWatchCore(); }
    // Setting 265 holds the byte order: 273 is big endian, and the tables below use 274 for little
    // endian. A test that sets neither gets a little-endian target.
    void bigEndian() { target().mcu[265] = 273; }
    // Peeks one byte at a time, so the result is in memory order whatever byte order the target is
    // set to.
    std::vector<std::uint8_t> bytesAt(std::uint32_t address, int count) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(target().peek(address + i, 1)));
        return bytes;
    }

    // Must stay declared before access: members are built in declaration order, and access is
    // constructed from core.
    CoreFunctions core = fakeMemoryCoreFunctions();
    CMemAccess access{core};
};

TEST(MemAccessFormat, ValuesHaveTheUnitsWidthInEachRadix) {
    struct Case {
        std::uint32_t value;
        int unit;
        int radix;
        const char* text;
    };
    // Decimal texts are padded to the digits of the unit's largest value: 3 for one byte (255), 5
    // for two (65535), 10 for four. So 0x1234, which is 4660, becomes "04660" in a Word. A unit
    // that is not 1, 2 or 4 bytes gives an empty text.
    const Case cases[] = {
        {255, 1, 10, "255"},
        {5, 1, 10, "005"},
        {0x1234, 2, 10, "04660"},
        {0xFFFFFFFF, 4, 10, "4294967295"},
        {7, 4, 10, "0000000007"},
        {0x1234, 2, 16, "1234"},
        {0xAB, 4, 16, "000000AB"},
        {0xAB, 1, 8, "AB"},  // any other radix is hexadecimal
        {5, 1, 2, "00000101"},
        {0x8001, 2, 2, "1000000000000001"},
        {0x80000001, 4, 2, "10000000000000000000000000000001"},
        {1, 3, 16, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMemAccess::FormatValue(c.value, c.unit, c.radix), c.text)
            << c.value << " unit " << c.unit << " radix " << c.radix;
}

TEST_F(MemAccessTest, CharacterTextsAndCells) {
    struct Case {
        std::string bytes;
        int mode;
        // Tells which byte of a pair is the high one. When false the pair is swapped first, so A0
        // 82 gives the same character as 82 A0 does when true.
        bool kanjiHighFirst;
        bool bigEndianTarget;
        // What FormatText gives: the bytes in memory order, or nothing at all if one of them
        // cannot be shown, as with "A\x82".
        std::string text;
        // What FormatCell gives: a dot for each byte that cannot be shown. A little-endian target
        // has its ASCII bytes reversed, as the digits of a value would be, so "ABCD" becomes
        // "DCBA".
        std::string cell;
    };
    const std::string hiraganaA = "\x82\xA0";  // JIS 0x2422
    // The first row passes its length because a plain literal would end at the zero byte. The
    // bytes 24 22 are a character only in JIS mode; in Shift-JIS mode they are the two ASCII
    // characters $ and ".
    const Case cases[] = {
        {std::string("A\0", 2), kCharAscii, true, false, "", ".A"},
        {"AB", kCharAscii, true, false, "AB", "BA"},
        {"AB", kCharAscii, true, true, "AB", "AB"},
        {"ABCD", kCharAscii, true, false, "ABCD", "DCBA"},
        {"A", kCharAscii, true, false, "A", "A"},
        {"\x7F", kCharAscii, true, false, "", "."},
        {hiraganaA, kCharAscii, true, true, "", ".."},
        {hiraganaA, kCharShiftJis, true, false, hiraganaA, hiraganaA},
        {"\xA0\x82", kCharShiftJis, false, false, hiraganaA, hiraganaA},
        {"\x24\x22", kCharJis, true, false, hiraganaA, hiraganaA},
        {"\x22\x24", kCharJis, false, false, hiraganaA, hiraganaA},
        {"\x24\x22", kCharShiftJis, true, true, "$\"", "$\""},
        {"A" + hiraganaA + "B", kCharShiftJis, true, true, "A" + hiraganaA + "B", "A..B"},
        {"A\x82", kCharShiftJis, true, true, "", "A."},
        // Two printable bytes in JIS mode are a JIS code: 0x4142 is 0x9161.
        {"AB", kCharJis, true, false, "\x91\x61", "\x91\x61"},
    };
    for (const auto& c : cases) {
        // Both settings are written for every case, since the value from the previous row would
        // otherwise still apply.
        target().mcu[265] = c.bigEndianTarget ? 273 : 274;
        access.SetKanjiHighFirst(c.kanjiHighFirst);
        const int count = static_cast<int>(c.bytes.size());
        EXPECT_EQ(access.FormatText(c.bytes.data(), count, c.mode), c.text) << c.bytes << " mode " << c.mode;
        EXPECT_EQ(access.FormatCell(c.bytes.data(), count, c.mode), c.cell) << c.bytes << " mode " << c.mode;
    }
}

TEST_F(MemAccessTest, ServiceFollowsUnitAlignmentBusAndCache) {
    struct Case {
        int unit;
        std::uint32_t address;
        int bus;
        int cache;
        const char* read;
        const char* readBytes;
        const char* write;
    };
    // A read goes 16 bits at a time when the unit is wider than a byte, the address is even and
    // the bus is not 8 bits wide. A write also needs the address to be a multiple of the unit.
    // Cache setting 1 changes only the two reads; with 2 the calls are the same as with 0.
    const Case cases[] = {
        {1, 0x1000, 16, 0, "read 8-bit 1000 1", "block 8-bit direct 1000 1", "write 8-bit 1000 1 7"},
        {2, 0x1000, 16, 0, "read 16-bit 1000 2", "block 16-bit direct 1000 2", "write 16-bit 1000 2 7"},
        {2, 0x1001, 16, 0, "read 8-bit 1001 2", "block 8-bit direct 1001 2", "write 8-bit 1001 2 7"},
        {2, 0x1000, 8, 0, "read 8-bit 1000 2", "block 8-bit direct 1000 2", "write 8-bit 1000 2 7"},
        {4, 0x1004, 16, 0, "read 16-bit 1004 4", "block 16-bit direct 1004 4", "write 16-bit 1004 4 7"},
        // A Long unit off a 4-byte boundary is read 16 bits at a time but written by bytes.
        {4, 0x1002, 16, 0, "read 16-bit 1002 4", "block 16-bit direct 1002 4", "write 8-bit 1002 4 7"},
        {4, 0x1004, 32, 0, "read 16-bit 1004 4", "block 16-bit direct 1004 4", "write 16-bit 1004 4 7"},
        {2, 0x1000, 16, 1, "read 16-bit cached 1000 2", "block 16-bit cached 1000 2", "write 16-bit 1000 2 7"},
        {1, 0x1000, 16, 1, "read 8-bit cached 1000 1", "block 8-bit cached 1000 1", "write 8-bit 1000 1 7"},
        {2, 0x1000, 16, 2, "read 16-bit 1000 2", "block 16-bit direct 1000 2", "write 16-bit 1000 2 7"},
    };
    for (const auto& c : cases) {
        target().calls.clear();
        target().mcu[kMcuDataBusBits] = c.bus;
        access.SetCache(c.cache);
        std::uint32_t value = 0;
        char bytes[4] = {};
        EXPECT_EQ(access.ReadValue(c.address, c.unit, &value), 1);
        EXPECT_EQ(access.ReadBytes(c.address, c.unit, bytes), 1);
        EXPECT_EQ(access.WriteValue(c.address, c.unit, 7), 1);
        // The exact list also proves that each access makes a single core call, with no extra read
        // before the write.
        EXPECT_THAT(target().calls, ElementsAre(c.read, c.readBytes, c.write))
            << "unit " << c.unit << " at " << std::hex << c.address << " bus " << std::dec << c.bus;
    }
}

TEST_F(MemAccessTest, ReadsGiveTheTargetsOrderAndTheMemoryOrder) {
    target().poke(0x1000, 0x12345678, 4);  // 78 56 34 12
    std::uint32_t value = 0;
    char bytes[4] = {};
    ASSERT_EQ(access.ReadValue(0x1000, 4, &value), 1);
    EXPECT_EQ(value, 0x12345678u);
    ASSERT_EQ(access.ReadBytes(0x1000, 4, bytes), 1);
    // ReadBytes keeps memory order, so the lowest address comes first, while ReadValue above has
    // put the same four bytes together as a number.
    EXPECT_EQ(std::string(bytes, 4), "\x78\x56\x34\x12");
    // Only the setting changes, not the memory: the first two bytes are still 78 56, which now
    // read as 0x7856 instead of 0x5678.
    bigEndian();
    ASSERT_EQ(access.ReadValue(0x1000, 2, &value), 1);
    EXPECT_EQ(value, 0x7856u);

    // The hole is the second byte of the Word, so a unit that is only partly present fails as a
    // whole.
    target().broken = {0x2001};
    EXPECT_EQ(access.ReadValue(0x2000, 2, &value), 0);
    EXPECT_EQ(target().error, 6607);
}

TEST_F(MemAccessTest, WriteValueChecksMapAndRangeFirst) {
    struct Case {
        std::uint32_t address;
        int unit;
        // Wider than the largest unit, so that -1 and values above the signed 32-bit range can
        // both be passed.
        std::int64_t value;
        int result;
        std::int32_t error;
        std::uint32_t stored;  // little endian, unit bytes
    };
    // A unit accepts its signed and its unsigned range together: -128 to 255 for a byte, -32768 to
    // 65535 for a Word. Negative values are stored in two's complement, so -128 becomes 0x80.
    const Case cases[] = {
        {0x1000, 1, 255, 1, 0, 0xFF},
        {0x1000, 1, -1, 1, 0, 0xFF},
        {0x1000, 1, -128, 1, 0, 0x80},
        {0x1000, 1, 256, 0, 2201, 0xEE},
        {0x1000, 1, -129, 0, 2201, 0xEE},
        {0x1000, 2, 65535, 1, 0, 0xFFFF},
        {0x1000, 2, -32768, 1, 0, 0x8000},
        {0x1000, 2, 65536, 0, 2201, 0xEEEE},
        {0x1000, 4, 0x12345678, 1, 0, 0x12345678},
        {0x1000, 4, -1, 1, 0, 0xFFFFFFFF},
        {0x2000, 2, 1, 0, 6607, 0xEEEE},   // 0x2001 is not there
        {0xFFFFFF, 2, 1, 0, 6601, 0xEEEE},  // beyond the address space
    };
    for (const auto& c : cases) {
        target().memory.clear();
        target().calls.clear();
        target().error = 0;
        target().broken = {0x2001};
        // Writes straight into the fake's map, so the filler is also there at the hole and past
        // the address space. A refused write must leave it as it was.
        for (int i = 0; i < c.unit; ++i) target().memory[c.address + i] = 0xEE;
        EXPECT_EQ(access.WriteValue(c.address, c.unit, c.value), c.result) << c.value << " unit " << c.unit;
        EXPECT_EQ(target().error, c.error) << c.value << " unit " << c.unit;
        EXPECT_EQ(target().peek(c.address, c.unit), c.stored) << c.value << " unit " << c.unit;
        // A refusal has to come before any write service is called, so the log stays empty.
        if (!c.result) {
            EXPECT_THAT(target().calls, IsEmpty());
        }
    }
}

TEST_F(MemAccessTest, StringWritesChangeExactlyTheTextsBytes) {
    for (std::uint32_t a = 0x1000; a < 0x1008; ++a) target().memory[a] = 0xEE;
    ASSERT_EQ(access.WriteString(0x1000, 2, kCharAscii, "abc"), 1);
    EXPECT_THAT(bytesAt(0x1000, 5), ElementsAre('a', 'b', 'c', 0xEE, 0xEE));
    // The odd third byte goes out in the same single call, with no padding and no read of its
    // neighbour.
    EXPECT_THAT(target().calls, ElementsAre("put 16-bit 1000 3"));

    // A JIS view stores the JIS code of a Shift-JIS character.
    ASSERT_EQ(access.WriteString(0x1005, 2, kCharJis, "x\x82\xA0"), 1);
    EXPECT_THAT(bytesAt(0x1004, 4), ElementsAre(0xEE, 'x', 0x24, 0x22));
    EXPECT_EQ(target().calls.back(), "put 8-bit 1005 3");

    target().calls.clear();
    // An empty text succeeds without touching the target.
    EXPECT_EQ(access.WriteString(0x1000, 2, kCharAscii, ""), 1);
    EXPECT_THAT(target().calls, IsEmpty());
    target().broken = {0x2002};
    // Only the third byte, 0x2002, is missing, yet the first two are not written either: the whole
    // text is checked first.
    EXPECT_EQ(access.WriteString(0x2000, 1, kCharAscii, "abc"), 0);
    EXPECT_EQ(target().error, 6607);
    EXPECT_THAT(target().calls, IsEmpty());
}

TEST_F(MemAccessTest, FillStringLaysTheTextOutInTextOrder) {
    struct Case {
        bool bigEndianTarget;
        int unit;
        int mode;
        std::string text;
        int result;
        std::vector<std::uint8_t> memory;  // 0x1000..0x1007 after the fill
    };
    // A text shorter than the unit is padded with zeros, so "AB" in a 4-byte unit repeats as 41 42
    // 00 00. Both byte orders must give the same memory. A text longer than the unit is refused,
    // and an empty one succeeds but changes nothing.
    const Case cases[] = {
        {false, 4, kCharAscii, "AB", 1, {'A', 'B', 0, 0, 'A', 'B', 0, 0}},
        {true, 4, kCharAscii, "AB", 1, {'A', 'B', 0, 0, 'A', 'B', 0, 0}},
        {false, 2, kCharAscii, "XY", 1, {'X', 'Y', 'X', 'Y', 'X', 'Y', 'X', 'Y'}},
        {true, 2, kCharAscii, "X", 1, {'X', 0, 'X', 0, 'X', 0, 'X', 0}},
        {false, 2, kCharJis, "\x82\xA0", 1, {0x24, 0x22, 0x24, 0x22, 0x24, 0x22, 0x24, 0x22}},
        {false, 2, kCharAscii, "ABC", 0, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {false, 2, kCharAscii, "", 1, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        target().mcu[265] = c.bigEndianTarget ? 273 : 274;
        target().error = 0;
        for (std::uint32_t a = 0x1000; a < 0x1008; ++a) target().memory[a] = 0xEE;
        // The end address is included, so this range is eight bytes.
        EXPECT_EQ(access.FillString(0x1000, 0x1007, c.unit, c.mode, c.text), c.result) << c.text;
        EXPECT_EQ(bytesAt(0x1000, 8), c.memory) << c.text << " unit " << c.unit;
        EXPECT_EQ(target().error, c.result ? 0 : 2201) << c.text;
    }
    // A value fill hands the whole range to the core in one call, with the value and unit
    // unchanged.
    ASSERT_EQ(access.FillValue(0x1000, 0x1003, 2, 0x1234), 1);
    EXPECT_EQ(target().calls.back(), "fill 1000 1003 1234 2");
}

TEST_F(MemAccessTest, ChecksBeforeTheDialogsAccept) {
    target().broken = {0x2001};
    // Each check runs afresh so that its error is its own.
    struct Run {
        const char* what;
        std::function<int()> check;
        int result;
        std::int32_t error;
    };
    // The hole at 0x2001 is hit by the last byte of "abc" at 0x1FFF, and by the range 0x1F00 to
    // 0x20FF. Empty texts pass even there, because they would write nothing.
    const Run runs[] = {
        {"value fits", [&] { return access.CheckValue(0x1000, 1, -128); }, 1, 0},
        {"value too large", [&] { return access.CheckValue(0x1000, 1, 256); }, 0, 2201},
        {"value where nothing is", [&] { return access.CheckValue(0x2000, 2, 0); }, 0, 6607},
        {"value beyond the space", [&] { return access.CheckValue(0xFFFFFF, 2, 0); }, 0, 6601},
        {"string", [&] { return access.CheckString(0x1000, "abc"); }, 1, 0},
        {"empty string where nothing is", [&] { return access.CheckString(0x2001, ""); }, 1, 0},
        {"string over a hole", [&] { return access.CheckString(0x1FFF, "abc"); }, 0, 6607},
        {"range value", [&] { return access.CheckRangeValue(0x1000, 0x10FF, 2, 65535); }, 1, 0},
        {"range value too large", [&] { return access.CheckRangeValue(0x1000, 0x10FF, 2, 65536); }, 0, 2201},
        {"range reversed", [&] { return access.CheckRangeValue(0x1010, 0x1000, 1, 0); }, 0, 6610},
        {"range string", [&] { return access.CheckRangeString(0x1000, 0x10FF, 2, "ab"); }, 1, 0},
        {"range string longer than the unit", [&] { return access.CheckRangeString(0x1000, 0x10FF, 2, "abc"); }, 0, 2201},
        {"range string over a hole", [&] { return access.CheckRangeString(0x1F00, 0x20FF, 4, "a"); }, 0, 6607},
        {"empty range string", [&] { return access.CheckRangeString(0x1F00, 0x20FF, 1, ""); }, 1, 0},
    };
    for (const auto& r : runs) {
        // A check that passes is expected to leave 0 here, so the error of the previous run has to
        // be cleared.
        target().error = 0;
        EXPECT_EQ(r.check(), r.result) << r.what;
        EXPECT_EQ(target().error, r.error) << r.what;
    }
    // Looks at the log of all the runs together: no check may read or write through a logged
    // service.
    EXPECT_THAT(target().calls, IsEmpty());
}

}  // namespace
}  // namespace qel::host::test

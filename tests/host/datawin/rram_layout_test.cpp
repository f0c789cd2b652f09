// The RAM monitor's row layout, unit texts, runs, area base and log file.
#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_layout.h"
#include "host/datawin/rram/rram_log.h"
#include "platform/system/temporary_files.h"
#include "tests/support/file_write_limits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace qel::host::test {
namespace {

// Checks the widths the window is laid out with. A cell is the digits of its unit plus one column
// on either side, so a byte takes 4 columns in hexadecimal and 5 in decimal. A row holds 16 bytes:
// 16 cells of 4 and 10 further columns make 74, and the character column adds 18 for 92. Words
// follow the same sum, with 8 cells of 6 plus 10 giving 58.
TEST(RramLayout, CellAndRowWidths) {
    struct Case {
        std::uint32_t length, radix;
        int cell, withCharacters, without;
    };
    const Case cases[] = {
        {rram_length::kByte, rram_radix::kHex, 4, 92, 74},   {rram_length::kByte, rram_radix::kDec, 5, 108, 90},
        {rram_length::kWord, rram_radix::kHex, 6, 76, 58},   {rram_length::kWord, rram_radix::kDec, 7, 84, 66},
        {rram_length::kLword, rram_radix::kHex, 10, 68, 50}, {rram_length::kLword, rram_radix::kDec, 12, 76, 58},
        {0, 0, 4, 92, 74},  // unknown: Byte, hexadecimal
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rramCellWidth(c.length, c.radix), c.cell) << c.length << " " << c.radix;
        EXPECT_EQ(rramRowWidth(c.length, c.radix, true), c.withCharacters) << c.length << " " << c.radix;
        EXPECT_EQ(rramRowWidth(c.length, c.radix, false), c.without) << c.length << " " << c.radix;
    }
}

// One set of bytes is read as units of 1, 2 and 4 bytes. Low byte first, 34 12 is 1234 in
// hexadecimal; high byte first it is 3412, or 13330 in decimal. Decimal texts are padded with
// zeros to the widest value of the unit, so 52 becomes 052.
TEST(RramLayout, UnitTexts) {
    const std::uint8_t bytes[] = {0x34, 0x12, 0xFF, 0x00};
    struct Case {
        int unit;
        std::uint32_t radix;
        bool bigEndian;
        std::uint8_t attributes[4];
        const char* text;
    };
    // Parentheses replace the outer blanks when the bytes of one unit have different attributes.
    // Only the unit's own bytes count: {2, 0, 0, 0} is plain for a unit of 1, while {1, 1, 1, 0}
    // is marked for a unit of 4.
    const Case cases[] = {
        {1, rram_radix::kHex, false, {0, 0, 0, 0}, " 34 "},
        {1, rram_radix::kDec, false, {2, 0, 0, 0}, " 052 "},
        {2, rram_radix::kHex, false, {2, 2, 0, 0}, " 1234 "},
        {2, rram_radix::kHex, false, {2, 1, 0, 0}, "(1234)"},  // read, then written
        {2, rram_radix::kDec, true, {0, 0, 0, 0}, " 13330 "},
        {4, rram_radix::kHex, false, {1, 1, 1, 1}, " 00FF1234 "},
        {4, rram_radix::kDec, false, {1, 1, 1, 0}, "(0016716340)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rramUnitText(bytes, c.attributes, c.unit, c.radix, c.bigEndian), c.text) << c.text;
}

TEST(RramLayout, RunsOfEqualChangeAndAttributes) {
    const std::vector<bool> changed{true, true, false, false, true};
    const std::vector<std::vector<std::uint8_t>> attributes{{2}, {2}, {2}, {1}, {1}};
    // A run holds its first unit, its length, the change flag and the attribute. A new one starts
    // when either the flag or the attribute differs: unit 2 splits off by its flag, unit 3 by its
    // attribute, unit 4 by its flag again.
    EXPECT_EQ(rramRuns(changed, attributes),
              (std::vector<RramRun>{{0, 2, true, 2}, {2, 1, false, 2}, {3, 1, false, 1}, {4, 1, true, 1}}));
    // The number is padded to five columns, and a longer one widens the text instead of being cut.
    EXPECT_EQ(rramIntervalText(42), "[   42ms]");
    EXPECT_EQ(rramIntervalText(123456), "[123456ms]");
}

TEST(RramLayout, NewBase) {
    struct Case {
        const char* what;
        std::uint32_t address, size, top;
        std::optional<std::uint32_t> lastMapped;
        std::uint32_t mask, base;
    };
    // The whole area must fit under the top, so 0xFFFF0 gives 0xFFFFF + 1 - 0x400 = 0xFFC00. With
    // a last mapped address the base is counted back from there: 0x9005 less 0x400, rounded down
    // by the mask, is 0x8C00. Where the size does not fit below the limit the base is 0, not a
    // wrapped difference.
    const Case cases[] = {
        {"inside", 0x1230, 0x400, 0xFFFFF, std::nullopt, 0xFFFFFFF0u, 0x1230},
        {"kept under the top", 0xFFFF0, 0x400, 0xFFFFF, std::nullopt, 0xFFFFFFF0u, 0xFFC00},
        {"a top below the size", 0x10, 0x400, 0xFF, std::nullopt, 0xFFFFFFF0u, 0},
        {"below the last mapped", 0x8000, 0x400, 0xFFFFF, 0x9005u, 0xFFFFFFF0u, 0x8C00},
        {"last mapped below the size", 0x100, 0x400, 0xFFFFF, 0x200u, 0xFFFFFFF0u, 0},
        {"masked", 0x1238, 0x400, 0xFFFFF, std::nullopt, 0xFFFFFF00u, 0x1200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rramNewBase(c.address, c.size, c.top, c.lastMapped, c.mask), c.base) << c.what;
}

TEST(RramLogFile, RecordsAndFailures) {
    system::TemporaryFolder folder("qelvar-rram-log-");
    const auto file = folder.path() / "samples.ram";
    RramLog log;
    ASSERT_TRUE(log.open(file));
    ASSERT_TRUE(log.write(100, 0x400, {1, 2, 3}));
    // A record without data is still written, as a bare header with a count of 0.
    ASSERT_TRUE(log.write(200, 0x410, {}));
    log.close();
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Each record is the time, the address and the byte count, four bytes each with the lowest
    // first, and then the data.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{100, 0, 0, 0, 0, 4, 0, 0, 3, 0, 0, 0, 1, 2, 3,  //
                                                200, 0, 0, 0, 0x10, 4, 0, 0, 0, 0, 0, 0}));

    // The log does not create a missing folder; opening fails and why() names the path.
    EXPECT_FALSE(log.open(folder.path() / "missing" / "x.ram"));
    EXPECT_NE(log.why().find("missing/x.ram"), std::string::npos);
    EXPECT_FALSE(log.isOpen());

    // A disk that fills up within the second record: the write fails, the
    // log ends, and the file ends after the first record.
    ASSERT_TRUE(log.open(file));
    ASSERT_TRUE(log.write(1, 2, {3}));
    {
        // The first record takes 13 bytes and the second needs 12 + 8 = 20 more, so the limit of
        // 20 is hit partway through it. The inner block lifts the limit again before the checks.
        const qel::test::FileSizeLimit full(20);
        EXPECT_FALSE(log.write(4, 5, {6, 7, 8, 9, 10, 11, 12, 13}));
    }
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(log.why(), file.string() + ": File too large");
    // No part of the second record stays behind, so a reader finds whole records only.
    EXPECT_EQ(std::filesystem::file_size(file), 13u);
}

}  // namespace
}  // namespace qel::host::test

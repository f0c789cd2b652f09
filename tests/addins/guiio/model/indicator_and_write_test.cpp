/*
 * Checks the small pure functions between a panel item and target memory. On the write side they
 * pick the access width and merge a masked value into the bytes already held; on the read side
 * they turn a byte into choice 1, 2 or 0 (neither), and the choice into a colour.
 */
#include "addins/guiio/model/button_write.h"
#include "addins/guiio/model/indicator_choice.h"

#include <gtest/gtest.h>

#include <array>

namespace qel::guiio {
namespace {

// The access is the widest one that bus, size and alignment all permit. Four bytes on a 32-bit bus
// go as Word at 404, as Half at 402, which divides by 2 but not by 4, and as Byte at 401.
TEST(ButtonWrite, TheWriterFollowsBusWidthSizeAndAlignment) {
    struct Case {
        int bus, size;
        std::uint32_t address;
        WriteCall call;
    } cases[] = {
        {8, 1, 0x400, WriteCall::Byte},   {8, 2, 0x400, WriteCall::Byte},   {8, 4, 0x400, WriteCall::Byte},
        {16, 1, 0x400, WriteCall::Byte},  {16, 2, 0x400, WriteCall::Half},  {16, 4, 0x400, WriteCall::Half},
        {16, 2, 0x401, WriteCall::Byte},  {16, 4, 0x403, WriteCall::Byte},  {32, 1, 0x400, WriteCall::Byte},
        {32, 2, 0x402, WriteCall::Half},  {32, 2, 0x404, WriteCall::Half},  {32, 4, 0x404, WriteCall::Word},
        {32, 4, 0x402, WriteCall::Half},  {32, 4, 0x401, WriteCall::Byte},  {32, 2, 0x403, WriteCall::Byte},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseWriteCall(c.bus, c.size, c.address), c.call) << c.bus << " " << c.size << " " << c.address;
}

TEST(ButtonWrite, AMaskedWriteKeepsTheNeighbouringBits) {
    // The second argument of valueOfBytes is true for big-endian order, where the first byte is
    // the high one.
    const std::array<std::uint8_t, 2> held{0x12, 0xF0};
    EXPECT_EQ(valueOfBytes(held, false), 0xF012u);
    EXPECT_EQ(valueOfBytes(held, true), 0x12F0u);
    // Bit 3 set in a byte holding 0xA5: the other seven bits stay.
    EXPECT_EQ(mergeMasked(0xA5, 0x08, 0x08), 0xADu);
    // A masked bit must also be cleared when the value has 0 there: AD without bit 3 is A5.
    EXPECT_EQ(mergeMasked(0xAD, 0x00, 0x08), 0xA5u);
    EXPECT_EQ(mergeMasked(0xF012, 0x0300, 0x0F00), 0xF312u);
}

TEST(IndicatorChoice, BitOrDataTimesLogicTimesByteOrder) {
    GuiIndicator bit0;
    bit0.mode = kModeBit;
    bit0.bit = 0;
    GuiIndicator negative = bit0;
    negative.logic = kLogicNegative;
    GuiIndicator data;
    data.mode = kModeData;
    data.data1 = 0x10;
    data.data2 = 0x20;
    // Both data values match here, and the first one must win.
    GuiIndicator same = data;
    same.data2 = 0x10;
    GuiIndicator noMode = bit0;
    noMode.mode = kModeNone;
    struct Case {
        const char* what;
        const GuiIndicator& indicator;
        std::uint8_t byte;
        // The byte order decides which end bit 0 is counted from: 0x80 has it set in big-endian
        // order, 0x01 in the other.
        bool bigEndian;
        int choice;
    } cases[] = {
        {"odd, positive", bit0, 0x03, false, 1},  {"even, positive", bit0, 0x02, false, 2},
        {"odd, negative", negative, 0x03, false, 2}, {"even, negative", negative, 0x02, false, 1},
        {"big-endian looks at the top bit", bit0, 0x80, true, 1}, {"big-endian, top bit clear", bit0, 0x01, true, 2},
        {"data 1", data, 0x10, false, 1},          {"data 2", data, 0x20, false, 2},
        {"neither", data, 0x30, false, 0},         {"data 1 equal to data 2", same, 0x10, false, 1},
        {"no mode", noMode, 0x01, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choice(c.indicator, c.byte, c.bigEndian), c.choice) << c.what;

    data.colour1 = 0x0000FF;
    data.colour2 = 0x00FF00;
    EXPECT_EQ(ledColour(data, 1), 0x0000FFu);
    EXPECT_EQ(ledColour(data, 2), 0x00FF00u);
    // With neither value matched the lamp is white, whatever the two colours are.
    EXPECT_EQ(ledColour(data, 0), 0xFFFFFFu);
}

}  // namespace
}  // namespace qel::guiio

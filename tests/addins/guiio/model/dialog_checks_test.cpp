/*
 * Puts two dialog checks through tables of typed texts and expected outcomes, with an evaluator
 * that reads digits in the radix it is given and knows a few names. An accepted row is compared by
 * its resulting values, a refused one by the kind of message and its number. Nothing refuses
 * quietly, CurrentError leaves the evaluator's or the map's error to be shown, and Error brings a
 * number of its own.
 */
#include "addins/guiio/model/dialog_checks.h"

#include "number_evaluator.h"

#include <gtest/gtest.h>

namespace qel::guiio {
namespace {

using Show = DialogRefusal::Show;
// The last address of a 24-bit space. What counts is the last byte of the access, so a word at
// FFFFFF goes past it while a byte there still fits.
constexpr std::uint32_t kTop = 0xFFFFFF;

TEST(SetButtonChecks, TheLengthListOffersWhatTheTargetDoes) {
    // Byte is offered in both lists and has no flag of its own: four flags stand against five
    // names. Clearing the first and the last flag drops Hword and Dword.
    EXPECT_EQ(lengthChoices({false, true, true, false}), (std::vector<std::string>{"Byte", "Word", "Lword"}));
    EXPECT_EQ(lengthChoices({true, true, true, true}),
              (std::vector<std::string>{"Byte", "Hword", "Word", "Lword", "Dword"}));
}

TEST(SetButtonChecks, DataRangeTopAddressAndMap) {
    test::NumberEvaluator evaluator;
    // Memory is mapped below 0x10000 and at the top of the space.
    const MapCheck mapped = [](std::uint32_t start, std::uint32_t end) {
        // Without start <= end, a range that wraps from FFFFFFFF to 2 would pass as mapped low
        // memory.
        return start <= end && (end < 0x10000 || start >= 0xFFF000);
    };
    struct Case {
        const char* address;
        const char* data;
        // An index into the length choices, not a byte count: 0, 1 and 2 give sizes 1, 2 and 4
        // here.
        int length;
        Show show;
        std::int32_t number;
        // 0 marks a row that must be refused; the loop derives the expected acceptance from it.
        int size;
        std::uint32_t mask;
    } cases[] = {
        {"400", "FF", 0, Show::Nothing, 0, 1, 0xFF},
        {"400", "100", 0, Show::Error, 2201, 0, 0},
        {"400", "-1", 0, Show::Error, 2201, 0, 0},  // a negative value is above 255
        {"400", "100", -1, Show::Error, 2201, 0, 0},  // no choice is checked as the first
        {"400", "100", 1, Show::Nothing, 0, 2, 0xFFFF},
        {"400", "10000", 1, Show::Error, 2201, 0, 0},
        {"400", "FFFFFFFF", 2, Show::Nothing, 0, 4, 0xFFFFFFFF},
        {"FFFFFF", "1", 1, Show::Error, 6601, 0, 0},  // the top address with "Word"
        {"FFFFFF", "1", 0, Show::Nothing, 0, 1, 0xFF},
        {"", "1", 0, Show::Nothing, 0, 0, 0},
        {"400", "", 0, Show::Nothing, 0, 0, 0},
        {"zz", "1", 0, Show::CurrentError, 0, 0, 0},
        {"400", "zz", 0, Show::CurrentError, 0, 0, 0},
        {"20000", "1", 0, Show::CurrentError, 0, 0, 0},  // not mapped: the core's error
        {"counter", "5", 0, Show::Nothing, 0, 1, 0xFF},
    };
    for (const Case& c : cases) {
        const ButtonCheck check = checkButton({c.address, c.data, c.length}, evaluator, kTop, mapped);
        const bool accepted = c.size != 0;
        ASSERT_EQ(check.accepted, accepted) << c.address << " " << c.data << " " << c.length;
        if (accepted) {
            EXPECT_EQ(check.values.size, c.size);
            EXPECT_EQ(check.values.mask, c.mask);
        } else {
            EXPECT_EQ(check.refusal, (DialogRefusal{c.show, c.number})) << c.address << " " << c.data;
        }
    }
    EXPECT_EQ(checkButton({"counter", "5", 0}, evaluator, kTop, mapped).values.address, 0x4100u);
    // At the end of a 32-bit space the last address would wrap to 2.
    const ButtonCheck wrapped = checkButton({"FFFFFFFF", "1", 2}, evaluator, 0xFFFFFFFF, mapped);
    // The map would refuse this range too, but as CurrentError; 6601 shows that the top address is
    // checked before the map.
    EXPECT_EQ(wrapped.refusal, (DialogRefusal{Show::Error, 6601}));
}

TEST(IndicatorChecks, AddressBitAndDataRanges) {
    test::NumberEvaluator evaluator;
    struct Case {
        // Mode 0 needs the bit text and mode 1 needs both data texts. Texts of the other mode may
        // stay empty.
        int mode;
        const char* address;
        const char* bit;
        const char* data1;
        const char* data2;
        bool accepted;
        Show show;
        // 10801 stands for an address past kTop, such as 1000000, and 10802 for a bit outside 0 to
        // 7 or data above FF.
        std::int32_t number;
    } cases[] = {
        {0, "4100", "7", "", "", true, Show::Nothing, 0},
        {0, "4100", "8", "", "", false, Show::Error, 10802},
        {0, "4100", "-1", "", "", false, Show::Error, 10802},
        {0, "4100", "", "", "", false, Show::Nothing, 0},
        {0, "4100", "x", "", "", false, Show::CurrentError, 0},
        {0, "1000000", "1", "", "", false, Show::Error, 10801},
        {0, "", "1", "", "", false, Show::Nothing, 0},
        {1, "4100", "", "FF", "0", true, Show::Nothing, 0},
        {1, "4100", "", "100", "0", false, Show::Error, 10802},
        {1, "4100", "", "1", "100", false, Show::Error, 10802},
        {1, "4100", "", "1", "", false, Show::Nothing, 0},
        {-1, "", "", "", "", true, Show::Nothing, 0},  // no mode: no checks at all
    };
    for (const Case& c : cases) {
        const IndicatorCheck check = checkIndicator({c.address, c.mode, c.bit, c.data1, c.data2}, evaluator, kTop);
        ASSERT_EQ(check.accepted, c.accepted) << c.mode << " " << c.address << " " << c.bit << " " << c.data1;
        if (!c.accepted) {
            EXPECT_EQ(check.refusal, (DialogRefusal{c.show, c.number})) << c.bit << c.data1;
        }
    }
    const IndicatorCheck data = checkIndicator({"counter", 1, "", "2A", "3"}, evaluator, kTop);
    EXPECT_EQ(data.values.address, 0x4100u);
    EXPECT_EQ(data.values.data1, 0x2A);
    EXPECT_EQ(data.values.data2, 3);
}

}  // namespace
}  // namespace qel::guiio

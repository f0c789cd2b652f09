// Time conversion with the target clock and the checks of user values: no
// target is needed for either.
#include "core/api/in2.h"
#include "core/target/error_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace qel::test {
namespace {

using core::errorState;

// Every field starts at 9, a value no case here expects, so a field the call leaves unwritten
// fails the comparison instead of passing as a zero.
struct Parts {
    std::uint32_t h = 9, m = 9, s = 9, ms = 9, us = 9, ns = 9;
};

int convert(double cycles, Parts& p) { return IN2_convert_time(cycles, &p.h, &p.m, &p.s, &p.ms, &p.us, &p.ns); }

class TimeConversion : public ::testing::Test {
protected:
    // The clock is kept by the library between calls and some tests change it, so each test starts
    // again from 16 MHz, where one cycle lasts 62.5 ns. The error state is cleared for the same
    // reason: it outlives a test.
    void SetUp() override {
        errorState().clear();
        ASSERT_EQ(IN2_Put_RCLK(16.0), 1);
    }
};

TEST_F(TimeConversion, CyclesSplitIntoHoursDownToNanoseconds) {
    struct Case {
        double mhz;
        double cycles;
        Parts expected;
    };
    // Fractions of a nanosecond are cut off, not rounded: 3 cycles at 16 MHz last 187.5 ns and
    // give 187. The 10 MHz case puts a different number in each field: 37230040050 cycles are
    // 3723.004005 s, which is 1 h, 2 min, 3 s, 4 ms and 5 us.
    const Case cases[] = {
        {16.0, 16000000, {0, 0, 1, 0, 0, 0}},
        {16.0, 3, {0, 0, 0, 0, 0, 187}},
        {10.0, 37230040050.0, {1, 2, 3, 4, 5, 0}},
        {16.0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The clock has to be set before the conversion, which takes no frequency of its own.
        ASSERT_EQ(IN2_Put_RCLK(c.mhz), 1);
        Parts p;
        ASSERT_EQ(convert(c.cycles, p), 1) << c.cycles;
        EXPECT_EQ(std::tie(p.h, p.m, p.s, p.ms, p.us, p.ns),
                  std::tie(c.expected.h, c.expected.m, c.expected.s, c.expected.ms, c.expected.us, c.expected.ns))
            << c.mhz << " MHz, " << c.cycles << " cycles";
    }
}

TEST_F(TimeConversion, CountsThatAreNoTimeGiveZerosAnd16208) {
    // 1e30 is finite but still refused: at 16 MHz it is about 1.7e19 hours, more than the 32-bit
    // hour field can hold.
    for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan(""), 1e30}) {
        errorState().clear();
        Parts p;
        EXPECT_EQ(convert(bad, p), 0) << bad;
        EXPECT_EQ(errorState().error(), 16208u) << bad;
        // The fields started at 9, so a sum of zero shows that a refused count still writes its
        // outputs.
        EXPECT_EQ(p.h + p.m + p.s + p.ms + p.us + p.ns, 0u) << bad;
    }
}

TEST_F(TimeConversion, JoiningIsTheReverseOfSplitting) {
    double cycles = 0;
    ASSERT_EQ(IN2_reverse_convert_time(&cycles, 0, 0, 1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(cycles, 16000000.0);
    ASSERT_EQ(IN2_reverse_convert_time(&cycles, 1, 2, 3, 4, 5, 6), 1);
    Parts p;
    // The joined time is 59568064080.096 cycles, and the split cuts off what it cannot show. Half
    // a cycle, about 31 ns, keeps rounding from dropping the result to the microsecond below, and
    // 6 + 31 ns stays well within the same microsecond. Nanoseconds are left out of the comparison
    // because the half cycle changes them.
    ASSERT_EQ(convert(cycles + 0.5, p), 1);
    EXPECT_EQ(std::tie(p.h, p.m, p.s, p.ms, p.us), std::make_tuple(1u, 2u, 3u, 4u, 5u));
}

TEST_F(TimeConversion, AClockThatIsNoClockIsRefused) {
    for (double bad : {0.0, -16.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_EQ(IN2_Put_RCLK(bad), 0);
        EXPECT_EQ(errorState().error(), 16208u);
        // A refused clock must not replace the one in use, so the 16.0 from SetUp is still read
        // back.
        EXPECT_EQ(IN2_Get_RCLK(), 16.0);
    }
}

TEST_F(TimeConversion, TheTimeTextHasAFixedFormAndLength) {
    char text[64];
    // The buffer is filled with a letter so that the terminating zero can only come from the call,
    // and so that a write past the permitted length can be seen.
    std::memset(text, 'x', sizeof text);
    ASSERT_EQ(IN2_Get_rtt_time_str(16000000, 0, text), 1);
    EXPECT_STREQ(text, "00\"00'01:000.000");
    // The largest count the halves can give still ends within 32 bytes.
    std::memset(text, 'x', sizeof text);
    // The first argument is the low half of the count and the second the high half. Together they
    // make 2^56 - 1 cycles, over 1.25 million hours at 16 MHz, so the hours no longer fit in two
    // digits.
    ASSERT_EQ(IN2_Get_rtt_time_str(0xFFFFFFFF, 0xFFFFFF, text), 1);
    EXPECT_LT(std::strlen(text), 32u);
    // Byte 32 still holds the fill letter, so callers that provide 32 bytes are not overrun.
    EXPECT_EQ(text[32], 'x');
}

TEST(ValueChecks, EachCheckAcceptsItsRangeAndNamesItsError) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The 64-bit parameter
        // holds both signed and unsigned limits, and each lambda narrows it to the type its own
        // check takes.
        int (*check)(std::int64_t);
        std::int64_t good;
        std::int64_t bad;
        std::uint32_t error;
        const char* text;
    };
    // Good and bad values are neighbours in each row, so a limit that moves by one is caught. The
    // pass count has two rows because it is bounded at both ends, 1 and 255. Code 16208 is shared
    // by several calls, so those rows also expect the function's name as the error text.
    const Case cases[] = {
        {"address", [](std::int64_t v) { return IN2_check_address(std::uint32_t(v)); }, 0xFFFFFF, 0x1000000, 16200, ""},
        {"pass low", [](std::int64_t v) { return IN2_check_pass(std::int32_t(v)); }, 1, 0, 16212, ""},
        {"pass high", [](std::int64_t v) { return IN2_check_pass(std::int32_t(v)); }, 255, 256, 16212, ""},
        {"data", [](std::int64_t v) { return IN2_check_data(std::uint32_t(v)); }, 65535, 65536, 16204, ""},
        {"mask", [](std::int64_t v) { return IN2_check_mask_data(std::uint32_t(v)); }, 65535, 65536, 16209, ""},
        {"bit", [](std::int64_t v) { return IN2_check_bit(std::int32_t(v)); }, 7, 8, 16202, ""},
        {"compare", [](std::int64_t v) { return IN2_check_compare(char(v)); }, '8', '9', 16208, "IN2_check_compare"},
        {"read/write", [](std::int64_t v) { return IN2_check_readwrite(char(v)); }, '2', '3', 16208,
         "IN2_check_readwrite"},
    };
    for (const auto& c : cases) {
        errorState().clear();
        // The good value goes first, on a cleared state, so that the zero error code proves that
        // accepting a value reports nothing.
        EXPECT_EQ(c.check(c.good), 1) << c.name;
        EXPECT_EQ(errorState().error(), 0u) << c.name;
        EXPECT_EQ(c.check(c.bad), 0) << c.name;
        EXPECT_EQ(errorState().error(), c.error) << c.name;
        EXPECT_STREQ(errorState().text(0), c.text) << c.name;
    }
}

TEST(EventRecords, StateTablesAndCombinationsAreReadInMemory) {
    // Two leading entries are followed by 12 per state, made of three for each of four branches.
    // State '2' with branch '3' therefore starts at 2 + 24 + 9 = 35 and fills 35 to 37, the last
    // three entries of the table, so a wrong stride misses them.
    std::int32_t table[38] = {'3', 0};
    table[2 + 12 * 2 + 3 * 3] = 1;
    table[2 + 12 * 2 + 3 * 3 + 1] = '4';
    table[2 + 12 * 2 + 3 * 3 + 2] = 7;
    std::int32_t used = 0, character = 0, count = 0;
    ASSERT_EQ(IN2_Get_state(table, '2', '3', &used, &character, &count), 1);
    EXPECT_EQ(std::tie(used, character, count), std::make_tuple(1, std::int32_t('4'), 7));
    // Each pair breaks one limit: '3' is past the last of the three states the table has room for,
    // '4' is past the fourth branch, and '/' is the character just before '0'.
    for (auto [state, branch] : {std::pair{'3', '0'}, std::pair{'0', '4'}, std::pair{'/', '0'}}) {
        errorState().clear();
        EXPECT_EQ(IN2_Get_state(table, state, branch, &used, &character, &count), 0);
        EXPECT_EQ(errorState().error(), 16208u);
        EXPECT_STREQ(errorState().text(0), "IN2_Get_state");
    }
    // The records as the library starts with them.
    for (QelCombinationRecord* r : {IN2_Get_Combi_HB(), IN2_Get_Combi_RP()}) {
        std::int32_t mode = 0, events[6] = {}, values[6] = {};
        ASSERT_EQ(IN2_Get_ev_combi(r, &mode, events, values), 1);
        EXPECT_EQ(mode, '0');
        EXPECT_EQ(events[0], '0');
        EXPECT_EQ(events[5], '6');
        EXPECT_EQ(values[3], 1);
        EXPECT_EQ(r->state, 261);
        EXPECT_EQ(r->table[0], '3');
    }
    // Both records start with the same contents as far as the loop above compares them; the block
    // number tells them apart.
    EXPECT_EQ(IN2_Get_Combi_HB()->block, 0);
    EXPECT_EQ(IN2_Get_Combi_RP()->block, 6);
    std::int32_t mode = 0;
    // These are starting values too, so they hold only while nothing earlier in the process has
    // set other modes.
    IN2_Get_break_mode(2, &mode);
    EXPECT_EQ(mode, 257);
    IN2_Get_break_mode(1, &mode);
    EXPECT_EQ(mode, 256);
    IN2_Get_HB_mode(&mode);
    EXPECT_EQ(mode, 258);
    EXPECT_EQ(IN2_SetEnableHBreak(0), 0);
}

}  // namespace
}  // namespace qel::test

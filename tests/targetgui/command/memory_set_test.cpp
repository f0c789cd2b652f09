/*
 * Runs the memory-setting commands in both their forms: with values on the line they write at
 * once, with only an address they ask for one line of data per unit. The answers are queued before
 * the command runs, because it takes them while it is running. Memory is filled and read back
 * through the core's functions instead of other commands, and refused lines must leave it
 * unchanged.
 */
#include "sim_command_fixture.h"

#include "targetgui/command/core_functions.h"

#include <string>

namespace qel::test {
namespace {

using targetgui::core;

// The memory-setting commands against the simulated target.
class MemorySetTest : public SimCommandTest {
protected:
    // Each byte comes back in a 32-bit element of its own, because the unit size passed is 1. A
    // failed read is reported but does not end the test.
    std::vector<std::uint32_t> bytes(std::uint32_t address, std::uint32_t count) {
        std::vector<std::uint32_t> out(count);
        EXPECT_EQ(core().IN1_Get_Mem_EndianNC(address, count, 1, out.data()), 1);
        return out;
    }
    // On failure the assertion leaves only this helper; the calling test goes on.
    void fill(std::uint32_t address, std::vector<std::uint32_t> values) {
        ASSERT_EQ(core().IN1_Put_Mem_Endian(address, static_cast<std::uint32_t>(values.size()), 1,
                                            values.data()),
                  1);
    }
};

TEST_F(MemorySetTest, ListWritesUnitsFromTheStart) {
    EXPECT_EQ(run("mb 1000, 1, 2, ff"), 1) << error();
    // The fourth byte stays 0: only as many units are written as values were given.
    EXPECT_EQ(bytes(0x1000, 4), (std::vector<std::uint32_t>{1, 2, 0xFF, 0}));
    EXPECT_EQ(run("mw 2000, 1234, abcd"), 1) << error();
    std::uint32_t words[2] = {};
    ASSERT_EQ(core().IN1_Get_Mem_Endian2NC(0x2000, 2, 2, words), 1);
    EXPECT_EQ(words[0], 0x1234u);
    EXPECT_EQ(words[1], 0xABCDu);
    // An odd start writes through the plain accessor, the same units.
    EXPECT_EQ(run("ml 3001, 12345678"), 1) << error();
    EXPECT_EQ(bytes(0x3001, 4), (std::vector<std::uint32_t>{0x78, 0x56, 0x34, 0x12}));
}

struct ListRefusal {
    const char* line;
    std::uint32_t error;
};

class MemoryRefusalTest : public MemorySetTest, public ::testing::WithParamInterface<ListRefusal> {};

// Both areas the lines aim at are filled with EE first, so a partial write would show. In "mb
// 1000, 1, 100" the first value is good, yet it must not be stored because the second is refused.
TEST_P(MemoryRefusalTest, WritesNothing) {
    fill(0xFFFFF0, std::vector<std::uint32_t>(16, 0xEE));
    fill(0x1000, std::vector<std::uint32_t>(4, 0xEE));
    EXPECT_EQ(run(GetParam().line), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(bytes(0x1000, 4), std::vector<std::uint32_t>(4, 0xEE));
    EXPECT_EQ(bytes(0xFFFFF0, 16), std::vector<std::uint32_t>(16, 0xEE));
}

// The rows have no names, so a test is known by its position from 0, and a row added in between
// renumbers the later ones.
INSTANTIATE_TEST_SUITE_P(
    Lists, MemoryRefusalTest,
    ::testing::Values(ListRefusal{"mb 1000, 1, 100", 2612},        // 256 in a byte
                      ListRefusal{"mw 1000, 1, 10000", 2612},      // 65536 in 16 bits
                      ListRefusal{"mb fffffe, 1, 2, 3", 6601},     // the third byte lies past the top
                      ListRefusal{"ml fffffd, 1", 6601},
                      ListRefusal{"mb 1000,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10,11", 2600},
                      ListRefusal{"mb 1000, , 2", 2600},
                      ListRefusal{"mb", 2600},
                      ListRefusal{"mh 1000, 1", 2601},
                      ListRefusal{"md 1000, 1", 2601}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(MemorySetTest, SixteenValuesAreTheMost) {
    EXPECT_EQ(run("mb 1000,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,10"), 1) << error();
    // The values count up from 1 at address 1000, so the sixteenth, hexadecimal 10, lands at 100F.
    // One value more is refused in the table above.
    EXPECT_EQ(bytes(0x100F, 1), std::vector<std::uint32_t>{0x10});
}

TEST_F(MemorySetTest, InteractiveEditTakesDataLines) {
    fill(0x1000, {0x11, 0x22, 0x33, 0x44});
    // Change, keep, back, a value out of range and one that is no number
    // (both shown, the same unit asked again), change, end.
    for (const char* line : {"5", "", "-", "300", "zz", "7", "."}) ui_->queueDataLine(line);
    EXPECT_EQ(run("mb 1000"), 1) << error();
    EXPECT_EQ(bytes(0x1000, 4), (std::vector<std::uint32_t>{0x05, 0x07, 0x33, 0x44}));
    // Each answer is echoed after its prompt as the person typed it.
    const std::string blank(14, ' ');
    // The six digits of the address and 14 blanks make 20 characters, which puts the old value
    // under OLD.
    EXPECT_EQ(takeOutput(), "ADDRESS  LABEL      OLD -> NEW\n"
                            "001000" + blank + "11  -> 5\n"
                            "001001" + blank + "22  -> \n"
                            "001002" + blank + "33  -> -\n"
                            "001001" + blank + "22  -> 300\n"
                            "001001" + blank + "22  -> zz\n"
                            "001001" + blank + "22  -> 7\n"
                            "001002" + blank + "33  -> .\n");
    std::vector<std::string> shown;
    for (const auto& call : ui_->calls()) {
        if (call.kind == ui::UiCall::Kind::MessageBox) shown.push_back(call.text);
    }
    // One box for 300 and one for zz; the other answers bring up none.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Data value is out of range."), std::string::npos) << shown[0];
}

TEST_F(MemorySetTest, InteractiveEditEndsWhenTheInputEnds) {
    fill(0x1000, {0x11, 0x22});
    ui_->queueDataLine("5");
    // The 5 is already stored when the second prompt meets the end of the input. The command still
    // succeeds and the value stays.
    ui_->queueEndOfInput();
    EXPECT_EQ(run("mb 1000"), 1) << error();
    EXPECT_EQ(bytes(0x1000, 2), (std::vector<std::uint32_t>{0x05, 0x22}));
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::DataLine).size(), 2u) << "not asked again";
}

TEST_F(MemorySetTest, InteractiveWordHeaderAndColumns) {
    fill(0x2000, {0x34, 0x12});
    ui_->queueDataLine(".");
    EXPECT_EQ(run("mw 2000"), 1) << error();
    // A word has four digits, so the header has one blank more before the arrow than it has for
    // bytes.
    EXPECT_EQ(takeOutput(), "ADDRESS  LABEL      OLD  -> NEW\n002000              1234 -> .\n");
}

TEST_F(MemorySetTest, InteractiveEditEndsAtEitherEndOfMemory) {
    // Going back from address 0 wraps past the top and ends.
    ui_->queueDataLine("-");
    EXPECT_EQ(run("mb 0"), 1) << error();
    // Going forward from the top address ends after the next test.
    ui_->queueDataLine("");
    EXPECT_EQ(run("mb ffffff"), 1) << error();
    // Both queued answers were used, so each edit asked once before it ended.
    EXPECT_EQ(ui_->answersLeft(), 0u);
}

}  // namespace
}  // namespace qel::test

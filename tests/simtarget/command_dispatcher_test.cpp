/*
 * Sends command frames to a simulated board as text and compares the replies character for
 * character. A request is a code and its arguments in parentheses; a reply carries 0 and any
 * result, or a single character for the refusal. The table plays short dialogues, each on a fresh
 * board, and the later tests mix commands with slices of execution to follow runs, stops, steps
 * and resets. A board keeps its memory, registers and settings between requests, so the order
 * inside a dialogue matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simtarget/binary_reply.h"
#include "simtarget/hex_text.h"
#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

// Drives one board in-process: the execution thread is left out, so a run
// advances only when the test calls runSlice.
class SimBoard : public testing::Test {
protected:
    explicit SimBoard(SimOptions options = {}) : board_(options) {}

    // Replies come back from the same call, joined in one string when the bytes hold several
    // frames, as in "(8)(0)".
    std::string ask(const std::string& bytes) {
        return board_.session.receive(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    void runToStop() {
        auto held = board_.run.lock();
        board_.run.runSlice(1000);
    }

    SimulatedBoard board_;
};

SimOptions kindA() {
    SimOptions o;
    o.kind = 'A';
    return o;
}

SimOptions smallMap() {
    SimOptions o;
    // Nothing is mapped from 010000 to EFFFFF; the refusal tests aim at that gap and at its lower
    // edge.
    o.areas = {{0x0000, 0x03FF, AreaKind::Sfr}, {0x0400, 0xFFFF, AreaKind::Ram},
               {0xF00000, 0xFFFFFF, AreaKind::Rom}};
    return o;
}

// One download record as the host writes it.
std::string record(uint32_t address, const std::vector<uint8_t>& data) {
    // Six digits of address, four of byte count, then the escaped data and its checksum. The reply
    // writer is borrowed for the escaping and the sum, and its "(0" and ")" are cut off: address
    // 5000 with the byte 9 gives 005000, 0001, the byte itself and F7.
    std::string out;
    appendHex(out, address, 6);
    appendHex(out, static_cast<uint32_t>(data.size()), 4);
    BinaryReplyWriter escaped;
    for (uint8_t b : data) escaped.data(b);
    std::string framed = escaped.finish(2);  // "(0" + data + checksum + ")"
    out += framed.substr(2, framed.size() - 3);
    return out;
}

struct Exchange {
    std::string request;
    std::string reply;
};

struct CommandCase {
    const char* name;
    std::vector<Exchange> exchanges;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class SimCommandTable : public SimBoard, public testing::WithParamInterface<CommandCase> {};

// The exchanges of a case share one board, so a later request sees what an earlier one stored. A
// failed exchange does not end the loop.
TEST_P(SimCommandTable, RepliesAsExpected) {
    for (const auto& e : GetParam().exchanges) EXPECT_EQ(ask(e.request), e.reply) << "request " << e.request;
}

// One zero for each digit of each register, taken from the register table so that the expected
// reply follows its widths.
const std::string kZeroRegisters = [] {
    std::string s;
    for (const auto& row : kRegisterTable) s += std::string(static_cast<std::size_t>(row.digits), '0');
    return s;
}();

// A dump ends in two checksum digits that bring the sum of the bytes sent, escapes included, to
// zero modulo 256: four AB add up to 2AC, so 54 follows. Byte 11 travels as 1B 51, which add up to
// 6C and give 94. A word dump starts at the even address below and sends the high byte first: 00
// 34 12 00 at 1000 reads as 3400 and 0012. Replies with a zero byte need the explicit string
// length, or the literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Table, SimCommandTable,
    testing::Values(
        CommandCase{"configuration_kind_F",
                    {{"(00)", "(0" "0" "00" "0F" "0134" "0001" "0000" "0000" "000000" "F" "021000" "1" "0" ")"}}},
        CommandCase{"unknown_code", {{"(99)", "(Q)"}, {"(7A)", "(Q)"}, {"(3)", "(Q)"}, {"()", "(Q)"}}},
        CommandCase{"arguments_where_none_belong", {{"(0012)", "(8)"}, {"(34X)", "(8)"}}},
        CommandCase{"byte_fill_then_dump",
                    {{"(42" "001000" "0004" "0" "00AB)", "(0)"},
                     {"(41" "001000" "0" "0004)", "(0\xAB\xAB\xAB\xAB" "54)"}}},
        CommandCase{"word_fill_at_odd_address_then_odd_word_dump",
                    {{"(42" "001001" "0001" "1" "1234)", "(0)"},
                     {"(41" "001000" "0" "0004)", std::string("(0\x00\x34\x12\x00", 6) + "BA)"},
                     {"(41" "001001" "1" "0002)", std::string("(0\x34\x00\x00\x12", 6) + "BA)"}}},
        CommandCase{"reserved_bytes_escaped_in_dump",
                    {{"(42" "002000" "0001" "0" "0011)", "(0)"},
                     {"(41" "002000" "0" "0001)", "(0\x1bQ" "94)"}}},
        CommandCase{"dump_of_nothing", {{"(41" "002000" "0" "0000)", "(000)"}}},
        CommandCase{"move_overlapping",
                    {{"(42" "003000" "0002" "0" "0041)", "(0)"},
                     {"(42" "003002" "0002" "0" "0042)", "(0)"},
                     {"(43" "003000" "003001" "0004)", "(0)"},
                     {"(41" "003000" "0" "0005)", "(0AAABB" "B9)"}}},
        CommandCase{"registers_write_and_read",
                    {{"(40)", "(0" + kZeroRegisters + ")"},
                     {"(40" "13" "123456)", "(0)"},
                     {"(40" "00" "ABCD)", "(0)"},
                     // register numbers travel in hexadecimal: 0x18 is DMD0, 8 bits wide
                     {"(40" "18" "00FF)", "(0)"},
                     {"(40" "18" "0100)", "(8)"},
                     {"(40" "18)", "(8)"},
                     {"(40" "18" "00FF0)", "(8)"},
                     {"(40" "24" "0000)", "(8)"},
                     {"(34)", "(010123456)"}}},
        CommandCase{"breakpoints",
                    {{"(20" "0" "001000)", "(0)"},
                     {"(20" "0" "001000)", "(0)"},
                     {"(20" "1" "001000)", "(0)"},
                     {"(20" "1" "001000)", "(H)"},
                     {"(20" "2" "001000)", "(8)"},
                     {"(21)", "(0)"}}},
        CommandCase{"settings_read_back",
                    {{"(2B)", "(00)"}, {"(2B1)", "(0)"}, {"(2B)", "(01)"},
                     {"(D0)", "(000)"}, {"(D012)", "(0)"}, {"(D0)", "(012)"},
                     {"(18)", "(01)"}, {"(180001000)", "(0)"}, {"(18)", "(00001000)"},
                     {"(18X)", "(8)"},
                     {"(15)", "(0" "000" "000000000000)"},
                     {"(15" "3F" "1" "00" "2" "01" "3)", "(0)"},
                     {"(15)", "(0" "3F1" "002013000000)"},
                     {"(C0" "3" "2)", "(0)"}, {"(C1" "3)", "(02)"}, {"(C1" "4)", "(00)"},
                     {"(02)", "(0" "000000" "0003FF" "000400" "002BFF" "F80000" "FFFFFF" ")"}}},
        CommandCase{"status_and_self_check", {{"(0F)", "(00)"}, {"(03)", "(0)"}, {"(D1)", "(000)"}, {"(7C)", "(0)"}}},
        CommandCase{"program_download",
                    {{"(0B)", "(0)"},
                     {"(0B" + record(0x4000, {1, 2, 0x21, 0x1B}) + record(0x4004, {5}) + ".)", "(0)"},
                     {"(0B.)", "(0)"},
                     {"(41" "004000" "0" "0005)", "(0\x01\x02\x1b" "a" "\x1b[" "\x05" "06)"}}},
        CommandCase{"download_with_bad_checksum_stores_nothing",
                    {{"(0B" + record(0x5000, {9}).substr(0, 11) + "00" + ".)", "(2)"},
                     {"(41" "005000" "0" "0001)", std::string("(0\x00", 3) + "00)"}}},
        CommandCase{"oversized_frame_refused", {{"(40" + std::string(3000, '0') + ")(03)", "(8)(0)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 40h is no instruction of the family.
constexpr const char* kPlaceUndefinedAt1000 = "(42" "001000" "0001" "0" "0040)";

TEST_F(SimBoard, RunStopsOnAnInstructionItCannotExecuteAndReportsWhy) {
    // The byte must be in place before the run starts, since the run is expected to stop on it at
    // once.
    ASSERT_EQ(ask(kPlaceUndefinedAt1000), "(0)");
    EXPECT_EQ(ask("(33" "001000)"), "(0)");
    EXPECT_EQ(ask("(34)"), "(000001000)");  // running, no cause yet
    // A second start and a register read are both refused with 4 while the run lasts.
    EXPECT_EQ(ask("(33" "001000)"), "(4)");
    EXPECT_EQ(ask("(40)"), "(4)");
    // Memory stays readable and writable while the program runs.
    EXPECT_EQ(ask("(42" "000100" "0001" "0" "0007)"), "(0)");
    EXPECT_EQ(ask("(41" "000100" "0" "0001)"), "(0\x07" "F9)");
    // No execution thread is there, so the run reaches the bad instruction only through this
    // slice.
    runToStop();
    EXPECT_EQ(ask("(34)"), "(016001000)");  // stopped: undefined instruction
    EXPECT_EQ(ask("(35)"), "(06001000)");
}

// The host's bare "!" brings the link back in step: it is answered "!"
// after the replies owed before it, and it drops a frame left in part.
TEST_F(SimBoard, ABareSyncIsAnsweredAfterEveryReplyOwedBeforeIt) {
    // The stored byte is "!" itself. The dump has to send it as 1B 61, or the host would take it
    // for the answer to a sync.
    ASSERT_EQ(ask("(42" "000100" "0001" "0" "0021)"), "(0)");
    EXPECT_EQ(ask("(41" "000100" "0" "0001)!"), "(0\x1B" "a" "84)!");
    // The fill cut off by "!" gets no reply of its own; the state request behind it is answered as
    // usual.
    EXPECT_EQ(ask("(42" "0001!(34)"), "!(010000000)");
    EXPECT_EQ(ask("!!"), "!!");
}

TEST_F(SimBoard, StopCommandStopsARun) {
    ask("(30" "002000)");
    // No slice has run, so the program is still at its start address; the digit before the address
    // is the cause, 1 for a stop by command and 6 for an undefined instruction.
    EXPECT_EQ(ask("(35)"), "(01002000)");
    EXPECT_EQ(ask("(34)"), "(011002000)");
}

TEST_F(SimBoard, StepStopsAtAnInstructionItCannotExecute) {
    ASSERT_EQ(ask(kPlaceUndefinedAt1000), "(0)");
    ASSERT_EQ(ask("(40" "13" "001000)"), "(0)");
    // Three steps are asked for, but the count in the reply is 0000 because the first instruction
    // already fails.
    EXPECT_EQ(ask("(38" "0003)"), "(00000)");
    EXPECT_EQ(ask("(34)"), "(016001000)");
}

TEST_F(SimBoard, ResetTakesTheVectorOrTheSetting) {
    ask("(0B)");
    // The vector is stored low byte first, so 56 34 12 00 stands for address 123456.
    ask("(0B" + record(0xFFFFFC, {0x56, 0x34, 0x12, 0x00}) + ".)");
    EXPECT_EQ(ask("(07)"), "(0)");
    EXPECT_EQ(ask("(34)"), "(010123456)");
    // With no address set, the reply is the one from the vector; once 00ABCD is set, reset takes
    // that instead.
    EXPECT_EQ(ask("(1F)"), "(0123456)");
    EXPECT_EQ(ask("(1F" "00ABCD)"), "(0)");
    EXPECT_EQ(ask("(07)"), "(0)");
    EXPECT_EQ(ask("(34)"), "(01000ABCD)");
}

TEST_F(SimBoard, MoreThanSixtyFourBreakpointsAreRefused) {
    for (uint32_t i = 0; i < RunControl::kMaxBreakpoints; ++i) {
        std::string request = "(200";
        // Each address must be new, because setting a breakpoint that already exists succeeds and
        // would not fill the table.
        appendHex(request, 0x1000 + 2 * i, 6);
        ASSERT_EQ(ask(request + ")"), "(0)");
    }
    EXPECT_EQ(ask("(200" "009000)"), "(G)");
}

class SimBoardKindA : public SimBoard {
protected:
    SimBoardKindA() : SimBoard(kindA()) {}
};

TEST_F(SimBoardKindA, ReportsOlderFirmwareUntilTheDownloadCompletes) {
    const std::string before = ask("(00)");
    // The kind letter stands at offset 29 of the reply, followed by six digits of version. The
    // image's first bytes 02 10 00 turn 020000 into 021000, which is looked for only after the
    // closing "(04.)".
    EXPECT_EQ(before.substr(29, 7), "A020000");
    EXPECT_EQ(ask("(04)"), "(0)");
    // The firmware image begins with its version and kind identifier.
    EXPECT_EQ(ask("(04" + record(0xF00000, {0x02, 0x10, 0x00, 0x0A, 0x55}) + ".)"), "(0)");
    EXPECT_EQ(ask("(04.)"), "(0)");
    EXPECT_EQ(ask("(00)").substr(29, 7), "A021000");
    // Firmware does not land in the program's memory.
    EXPECT_EQ(ask("(41" "F00000" "0" "0001)"), std::string("(0\x00", 3) + "00)");
}

TEST_F(SimBoardKindA, RunStateUsesTheLongForm) {
    // Four digits stand before the address here, against two on the default board; the first is 4
    // at rest and 0 during a run.
    EXPECT_EQ(ask("(34)"), "(04000000000)");
    ask("(30" "001000)");
    EXPECT_EQ(ask("(34)"), "(00000001000)");
}

class SimBoardSmallMap : public SimBoard {
protected:
    SimBoardSmallMap() : SimBoard(smallMap()) {}
};

TEST_F(SimBoardSmallMap, WritesOutsideTheMapAreRefused) {
    // Two bytes from FFFF would end at 10000, outside the map. The whole fill is refused, and the
    // dump after it shows that FFFF kept its zero.
    EXPECT_EQ(ask("(42" "00FFFF" "0002" "0" "0001)"), "(o)");
    EXPECT_EQ(ask("(41" "00FFFF" "0" "0001)"), std::string("(0\x00", 3) + "00)");
    EXPECT_EQ(ask("(42" "00FFFE" "0002" "0" "0001)"), "(0)");
    EXPECT_EQ(ask("(43" "001000" "020000" "0001)"), "(o)");
    EXPECT_EQ(ask("(0B" + record(0x1FFFF, {1, 2}) + ".)"), "(o)");
    EXPECT_EQ(ask("(0B" + record(0xF00000, {1, 2}) + ".)"), "(0)");
}

}  // namespace
}  // namespace qel::sim

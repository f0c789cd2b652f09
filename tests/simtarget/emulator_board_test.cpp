// The emulator boards' own commands, driven in-process: protection runs,
// which boards answer which commands, the formats they refuse, and the bus
// cycles the trace records for a small program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/target/trace/trace_record.h"
#include "simtarget/protection_map.h"
#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

namespace tb = qel::core::trace::bit;

SimOptions kind(char k) {
    SimOptions o;
    o.kind = k;
    return o;
}

// A plain class and not a fixture, so that one test can build boards of several kinds in a loop.
class Board {
public:
    explicit Board(char k) : board_(kind(k)) {}
    std::string ask(const std::string& bytes) {
        return board_.session.receive(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    // Commands only start a run; this slice executes it, with the run lock held throughout.
    void runToStop() {
        auto held = board_.run.lock();
        board_.run.runSlice(1000);
    }
    SimulatedBoard& board() { return board_; }

private:
    SimulatedBoard board_;
};

TEST(ProtectionMap, RunsSplitAndJoinAsAttributesChange) {
    ProtectionMap map;
    // runAt gives the last address of the run that holds the address, with its attribute. A new
    // map is a single run of '7' up to FFFFFF.
    EXPECT_EQ(map.runAt(0x123456), std::make_pair(0xFFFFFFu, '7'));
    map.set(0x1000, 0x1FFF, '3');
    // The later range wins where the two overlap: '3' shrinks to 1000-17FF and '0' holds
    // 1800-27FF.
    map.set(0x1800, 0x27FF, '0');
    EXPECT_EQ(map.runAt(0), std::make_pair(0xFFFu, '7'));
    EXPECT_EQ(map.runAt(0x1000), std::make_pair(0x17FFu, '3'));
    EXPECT_EQ(map.runAt(0x2000), std::make_pair(0x27FFu, '0'));
    EXPECT_EQ(map.runAt(0x2800), std::make_pair(0xFFFFFFu, '7'));
    // Setting a run back to its neighbours' attribute joins them.
    map.set(0x1000, 0x27FF, '7');
    EXPECT_EQ(map.runAt(0), std::make_pair(0xFFFFFFu, '7'));
    // A run that ends at the very top has no address after it at which a following run could
    // begin.
    map.set(0xFFFFFE, 0xFFFFFF, '1');
    EXPECT_EQ(map.runAt(0xFFFFFE), std::make_pair(0xFFFFFFu, '1'));
}

TEST(ProtectionMap, AttributeBitsAllowReadWriteAndFetch) {
    ProtectionMap map;
    map.set(0x100, 0x1FF, '1');
    map.set(0x200, 0x2FF, '6');
    struct Case {
        uint32_t address;
        uint32_t bytes;
        BusKind kind;
        bool allowed;
    };
    // Attribute '1' permits reads alone, and '6' permits writes but no reads. An access of several
    // bytes needs permission for each of them: a read of two at 1FF also touches 200, which is
    // '6', and is refused, while two at 0FF fall on '7' and '1' and pass.
    for (const Case& c : {Case{0x100, 1, BusKind::Read, true}, Case{0x100, 1, BusKind::Write, false},
                          Case{0x100, 1, BusKind::Fetch, false}, Case{0x200, 2, BusKind::Write, true},
                          Case{0x200, 1, BusKind::Read, false}, Case{0x1FF, 2, BusKind::Read, false},
                          Case{0x0FF, 2, BusKind::Read, true}, Case{0x300, 4, BusKind::Fetch, true}})
        EXPECT_EQ(map.permits(c.address, c.bytes, c.kind), c.allowed) << std::hex << c.address;
}

TEST(EmulatorBoard, OnlyEmulatorsAnswerEmulatorCommandsAndOnlyTracedBoardsTheTrace) {
    struct Row {
        char kind;
        const char* protect;
        const char* cycles;
    };
    // Q means the board does not know the command, while 8 means it knows it but cannot carry it
    // out now. Kind A shows that the two abilities are separate: it answers for the trace but not
    // for protection.
    for (const Row& r : {Row{'F', "(Q)", "(Q)"}, Row{'1', "(Q)", "(Q)"}, Row{'A', "(Q)", "(8)"},
                         Row{'2', "(0)", "(8)"}, Row{'4', "(0)", "(8)"}}) {
        Board b(r.kind);
        EXPECT_EQ(b.ask("(29700000000000FF)"), r.protect) << r.kind;
        // Nothing has run, so nothing is recorded.
        EXPECT_EQ(b.ask("(78)"), r.cycles) << r.kind;
        EXPECT_EQ(b.ask("(7C)"), "(0)") << r.kind;
    }
}

TEST(EmulatorBoard, MalformedSettingsAreRefused) {
    Board b('2');
    // The answer must be 8 and not Q, so each of these codes is known to the board and only its
    // arguments are refused.
    for (const char* bad : {"(29700010000000F)", "(297000200000100)", "(2A12)", "(1012)", "(10C40)", "(75021)",
                            "(750012)", "(7D012)", "(8150)", "(810005)", "(85010001" "0001)", "(77000000810)",
                            "(2512)", "(A25)", "(2CFFFF)"}) {
        EXPECT_EQ(b.ask(bad), "(8)") << bad;
    }
    // Well-formed settings for two of the codes refused above are accepted and read back digit for
    // digit behind the status 0.
    EXPECT_EQ(b.ask("(750014000)"), "(0)");
    EXPECT_EQ(b.ask("(75)"), "(00014000)");
    EXPECT_EQ(b.ask("(7D0110A)"), "(0)");
    EXPECT_EQ(b.ask("(7D)"), "(00110A)");
}

TEST(EmulatorBoard, TheTraceRecordsFetchesQueueStatusAndAccesses) {
    Board b('2');
    auto& board = b.board();
    // 001000 NOP; MOV.W #0033, 3004h; BRK
    board.memory.write(0x1000, std::vector<uint8_t>{0xDE, 0x15, 0x04, 0x30, 0x33, 0x00, 0x00});
    ASSERT_EQ(b.ask("(33001000)"), "(0)");
    b.runToStop();
    const auto& trace = board.units->trace;
    int32_t first = 0, last = 0;
    ASSERT_TRUE(trace.range(first, last));
    // Cycles are numbered back from the end: the newest is 0 and the older ones are negative, so
    // the loop below runs up to and including 0.
    EXPECT_EQ(last, 0);
    std::vector<SimTraceCycle> cycles;
    for (int32_t c = first; c <= last; ++c) cycles.push_back(*trace.at(c));
    // A first fetch at the start brings NOP and the next byte; NOP leaves
    // the queue, and the follow fetch after it carries that status.
    ASSERT_GE(cycles.size(), 6u);
    EXPECT_EQ(cycles[0].address, 0x1000u);
    // The fetch takes a whole word from an even address: DE at 1000 is the low half and 15 at 1001
    // the high half.
    EXPECT_EQ(cycles[0].data, 0x15DE);
    EXPECT_TRUE(qel::core::trace::isFirstFetch(cycles[0].status));
    EXPECT_EQ(cycles[1].status & tb::kIgnore, tb::kIgnore);
    EXPECT_TRUE(qel::core::trace::isFollowFetch(cycles[2].status));
    EXPECT_EQ(cycles[2].address, 0x1002u);
    const auto nop = qel::core::trace::queueStatus(cycles[2].status);
    EXPECT_TRUE(nop.valid);
    EXPECT_EQ(nop.n, 1);
    EXPECT_EQ(nop.m, 0);
    // The word write is one cycle at its even address.
    bool written = false;
    // The whole trace is searched, so the check does not depend on how many fetches come before
    // the write.
    for (const auto& c : cycles)
        if (c.address == 0x3004 && (c.status & tb::kWrite)) written = c.data == 0x0033;
    EXPECT_TRUE(written);
    // The reply gives the first and last cycle as 16-bit numbers, so a first cycle of -5 would
    // read FFFB, followed by 0000 for the last.
    EXPECT_EQ(b.ask("(78)"), "(0" + std::string() + [&] {
        std::string s;
        appendHex(s, static_cast<uint32_t>(first) & 0xFFFF, 4);
        return s;
    }() + "0000)");
    // "34" says stopped with trace data.
    EXPECT_EQ(b.ask("(34)").substr(0, 3), "(06");
}

}  // namespace
}  // namespace qel::sim

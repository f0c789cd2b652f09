// The listing rebuilt from cycle arrays handed in through IN2_Set_rtt_data:
// how code fetches, queue statuses, byte-wide buses, vector reads and broken
// traces turn into listing entries.
#include "core/api/asm.h"
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "trace_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {
namespace {

using core::errorState;

// The value of `next` that marks the last entry; listAll stops on it.
constexpr std::uint32_t kEnd = 0x7FFFFFFF;

struct Entry {
    std::int32_t cycle = 0;
    // Unsigned even though cycles may be negative, so it must be cast back to std::int32_t before
    // it is used as a cycle.
    std::uint32_t next = 0;
    std::string line;
    std::string second;
    std::uint32_t lines = 0;
};

// The instruction text the disassembler gives for these bytes.
std::string instructionText(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    char* a = nullptr;
    char* c = nullptr;
    char* i = nullptr;
    // The expected text comes from the disassembler itself, so the tests check which bytes were
    // joined into an instruction and at which address, without fixing the spelling of the
    // mnemonics.
    EXPECT_EQ(ASM_TranslateUnAsm(&address, bytes.data(), std::uint16_t(bytes.size()), &a, &c, &i), 1);
    std::string text = i ? i : "";
    // Cuts the padding on the right. For a text that is all blanks find_last_not_of gives npos,
    // and npos + 1 wraps to 0, which yields an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class TraceListingTest : public ::testing::Test {
protected:
    void SetUp() override { errorState().clear(); }

    void load(std::vector<QelTraceRecord> records, std::int32_t first = 0) {
        records_ = std::move(records);
        ASSERT_EQ(IN2_Set_rtt_data(0, 0, 0, 0, 0, 0, first, first + std::int32_t(records_.size()) - 1, 0, 0, 1,
                                   records_.data()),
                  1);
    }

    bool entry(std::int32_t cycle, Entry& out) {
        out = Entry{};
        out.cycle = cycle;
        const char* line = nullptr;
        const char* second = nullptr;
        // The cycle goes in and out: the call starts looking at the requested one and writes back
        // the cycle of the entry found, which may be later. Asking for 0 can return 1.
        if (IN2_Get_rtt_dasm(&out.cycle, &out.next, &line, &second, &out.lines) != 1) return false;
        // Copied into strings so that entries collected by listAll do not depend on the returned
        // pointers after further calls.
        out.line = line ? line : "";
        out.second = second ? second : "";
        return true;
    }

    // Every entry from `cycle` on, as a listing window walks them.
    std::vector<Entry> listAll(std::int32_t cycle) {
        std::vector<Entry> all;
        // Bounds the walk: if `next` ever failed to advance, the list would end at 1000 entries
        // and the size check would fail instead of the test hanging.
        for (int guard = 0; guard < 1000; ++guard) {
            Entry e;
            if (!entry(cycle, e)) break;
            all.push_back(e);
            // Tested after the push, because the entry that carries the end mark is itself a valid
            // one.
            if (e.next == kEnd) break;
            cycle = std::int32_t(e.next);
        }
        return all;
    }

    // The instruction column of a listing line.
    static std::string instructionColumn(const std::string& line) {
        // The column starts at offset 42 and is 31 wide. A line too short to reach it gives an
        // empty text instead of an exception from substr.
        std::string text = line.size() > 42 ? line.substr(42, 31) : "";
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The first eight characters hold the cycle number. The line must have at least that many,
    // since substr throws beyond the end, so callers first assert that the entry exists.
    static std::string addressColumn(const std::string& line) { return line.substr(8, 6); }

    std::vector<QelTraceRecord> records_;
};

TEST_F(TraceListingTest, WordFetchesListEveryInstructionOnceInOrder) {
    // 001000 NOP, 001001 NOP, 001002 RTS: one word fetch holds two of them.
    load(TraceBuilder()
             .word(0x1000, 0xDE, 0xDE, true)
             .status(1, 0)
             .word(0x1002, 0xDF, 0x00)
             .status(1, 0)
             .status(1, 0)
             .done());
    const auto all = listAll(0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(addressColumn(all[0].line), "001000");
    EXPECT_EQ(addressColumn(all[1].line), "001001");
    EXPECT_EQ(addressColumn(all[2].line), "001002");
    EXPECT_EQ(instructionColumn(all[0].line), instructionText(0x1000, {0xDE}));
    EXPECT_EQ(instructionColumn(all[2].line), instructionText(0x1002, {0xDF}));
    // Each entry's cycle is where its instruction left the queue.
    EXPECT_EQ(all[0].cycle, 1);
    // status() adds a cycle of its own, so the trace is 0 fetch, 1 status, 2 fetch, 3 and 4
    // status, then 5, the idle cycle done() adds to carry the last status. The two NOPs thus leave
    // at 1 and 3, and the RTS at 4.
    EXPECT_EQ(all[1].cycle, 3);
    EXPECT_EQ(all[1].next, 4u);
    EXPECT_EQ(all[2].next, kEnd);
    for (const auto& e : all) EXPECT_EQ(e.lines, 1u);
}

TEST_F(TraceListingTest, LongInstructionsLeaveTheQueueOverSeveralCycles) {
    // 002000 JSR.A 003000 (four bytes) and 002004 NOP.
    load(TraceBuilder()
             .word(0x2000, 0xCD, 0x00, true)
             .word(0x2002, 0x30, 0x00)
             .status(3, 0)
             .status(0, 1)
             .word(0x2004, 0xDE, 0xDE)
             .status(1, 0)
             .done());
    const auto all = listAll(0);
    ASSERT_EQ(all.size(), 2u);
    // Status (3,0) starts the instruction with three bytes and (0,1) adds the fourth, so the bytes
    // of both word fetches have to end up in one entry.
    EXPECT_EQ(instructionColumn(all[0].line), instructionText(0x2000, {0xCD, 0x00, 0x30, 0x00}));
    EXPECT_EQ(addressColumn(all[1].line), "002004");
}

TEST_F(TraceListingTest, AnOddJumpTargetBringsOnlyTheHighByte) {
    // The low byte 0xAA is filler that must not be listed: from the odd address 0x3001 only 0xDE
    // counts, and the next byte is 0xDF at 0x3002.
    load(TraceBuilder().word(0x3001, 0xAA, 0xDE, true).word(0x3002, 0xDF, 0x00).status(1, 0).status(1, 0).done());
    const auto all = listAll(0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(addressColumn(all[0].line), "003001");
    EXPECT_EQ(instructionColumn(all[0].line), instructionText(0x3001, {0xDE}));
    EXPECT_EQ(addressColumn(all[1].line), "003002");
}

TEST_F(TraceListingTest, ByteWidePairsAreJoinedInAddressOrder) {
    // An even first fetch waits for its odd partner (also a first fetch).
    load(TraceBuilder()
             .byte(0x4000, 0xCD, true)
             .byte(0x4001, 0x00, true)
             .byte(0x4002, 0x50)
             .byte(0x4003, 0x00)
             .status(3, 0)
             .status(0, 1)
             .byte(0x4004, 0xDE)
             .byte(0x4005, 0xDF)
             .status(1, 0)
             .status(1, 0)
             .done());
    const auto all = listAll(0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(instructionColumn(all[0].line), instructionText(0x4000, {0xCD, 0x00, 0x50, 0x00}));
    EXPECT_EQ(addressColumn(all[1].line), "004004");
    EXPECT_EQ(addressColumn(all[2].line), "004005");
    // Starting at the odd partner finds the pair's even half.
    Entry again;
    // Cycle 1 is the fetch at 0x4001. Starting there must not lose the first byte of the
    // instruction, so the entry still begins at 0x4000.
    ASSERT_TRUE(entry(1, again));
    EXPECT_EQ(addressColumn(again.line), "004000");
}

TEST_F(TraceListingTest, InvalidQueueStatusesTakeNothing) {
    // All four bits clear, and the combinations (2,3), (3,2), (3,3).
    for (std::uint16_t bits : {std::uint16_t(0), qel::core::trace::queueStatusBits(2, 3),
                               qel::core::trace::queueStatusBits(3, 2), qel::core::trace::queueStatusBits(3, 3)}) {
        // The two valid statuses afterwards take 0xDE and 0xDF. Had the invalid one removed a
        // byte, the entries would no longer be exactly 001000 and 001001.
        load(TraceBuilder().word(0x1000, 0xDE, 0xDF, true).rawStatus(bits).status(1, 0).status(1, 0).done());
        const auto all = listAll(0);
        ASSERT_EQ(all.size(), 2u) << bits;
        EXPECT_EQ(addressColumn(all[0].line), "001000") << bits;
        EXPECT_EQ(addressColumn(all[1].line), "001001") << bits;
    }
}

TEST_F(TraceListingTest, ManyFetchesWithoutStatusKeepOnlyTheNewestBytes) {
    // Thirty word fetches overflow the 20-byte queue: the oldest bytes go.
    TraceBuilder b;
    b.word(0x1000, 0x01, 0x02, true);
    for (std::uint32_t a = 0x1002; a < 0x1000 + 60; a += 2) b.word(a, 0xDE, 0xDE);
    load(b.status(1, 0).status(1, 0).done());
    Entry e;
    ASSERT_TRUE(entry(0, e));
    // The fetches cover 0x1000 to 0x103B, 60 bytes. The newest 20 start at 0x103C - 0x14 = 0x1028,
    // which is therefore the first address that can be listed.
    EXPECT_EQ(addressColumn(e.line), "001028");
    EXPECT_EQ(instructionColumn(e.line), instructionText(0x1028, {0xDE}));
}

TEST_F(TraceListingTest, AnInstructionLongerThanAnyFailsWith26000) {
    TraceBuilder b;
    b.word(0x1000, 0xDE, 0xDE, true);
    // Eight word fetches supply 16 bytes, fewer than the queue's 20, so all the bytes the statuses
    // ask for are present and the failure comes from the length alone.
    for (std::uint32_t a = 0x1002; a < 0x1010; a += 2) b.word(a, 0xDE, 0xDE);
    b.status(3, 0).status(0, 3).status(0, 3).status(0, 3);  // twelve bytes
    load(b.status(1, 0).done());
    Entry e;
    // The helper returns false for any result but 1, so the error code is checked as well to pin
    // down the cause.
    EXPECT_FALSE(entry(0, e));
    EXPECT_EQ(errorState().error(), 26000u);
}

TEST_F(TraceListingTest, AnInterruptFollowsItsInstructionOnASecondLine) {
    // 005000 INT #1, pushes, the vector read at 00F004, the handler at 006000.
    load(TraceBuilder()
             .word(0x5000, 0xEB, 0xC1, true)
             .status(2, 0)
             .data(0x3FFE, 0x0000, tb::kWrite)
             .data(0x3FFA, 0x5002, tb::kWrite)
             .vector(0xF004, 0x6000)
             .vector(0xF006, 0x0000)
             .word(0x6000, 0xDE, 0xDF, true)
             .status(1, 0)
             .status(1, 0)
             .done());
    Entry e;
    ASSERT_TRUE(entry(0, e));
    EXPECT_EQ(e.lines, 2u);
    EXPECT_EQ(addressColumn(e.line), "005000");
    // The line names the first of the two vector reads, 00F004 and not 00F006. The compared text
    // is exactly 48 characters long; of the rest only a minimum length is required.
    EXPECT_EQ(e.second.substr(0, 48), "   +++  INTERRUPT ---> VECTOR ADDRESS in $00F004");
    EXPECT_GE(e.second.size(), 73u);
    // The handler's first instruction is next.
    Entry handler;
    // The pushes and vector reads belong to the entry before, so following `next` leads straight
    // to the handler, which has no second line of its own.
    ASSERT_TRUE(entry(std::int32_t(e.next), handler));
    EXPECT_EQ(addressColumn(handler.line), "006000");
    EXPECT_EQ(handler.lines, 1u);
}

TEST_F(TraceListingTest, AVectorReadWithoutInstructionBytesIsTheInterruptLineAlone) {
    // An interrupt accepted right after a jump, before its target ran.
    load(TraceBuilder()
             .word(0x7000, 0xDE, 0xDE, true)
             .vector(0xF010, 0x6000)
             .vector(0xF012, 0)
             .word(0x6000, 0xDE, 0xDE, true)
             .status(1, 0)
             .done());
    Entry e;
    ASSERT_TRUE(entry(0, e));
    EXPECT_EQ(e.lines, 1u);
    // No status ever takes the bytes fetched at 0x7000, so they make no instruction and the entry
    // sits on the vector read itself, cycle 1.
    EXPECT_EQ(e.cycle, 1);
    EXPECT_EQ(e.line.substr(0, 48), "   +++  INTERRUPT ---> VECTOR ADDRESS in $00F010");
}

TEST_F(TraceListingTest, ATraceStartingInsideAnInstructionBeginsAtTheNextFirstFetch) {
    load(TraceBuilder()
             .word(0x1006, 0x30, 0x00)  // the tail of an instruction fetched before the trace
             .status(0, 2)
             .word(0x8000, 0xDE, 0xDF, true)
             .status(1, 0)
             .status(1, 0)
             .done());
    const auto all = listAll(0);
    // The fetch at 0x1006 is not marked as a first fetch and its status only continues, so it
    // yields nothing; the two entries are the bytes at 0x8000 and 0x8001.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(addressColumn(all[0].line), "008000");
}

TEST_F(TraceListingTest, ContinuingBytesWithoutTheirStartMakeNoEntry) {
    // The first status continues an instruction the trace never saw start;
    // its byte is dropped, and every entry moves the listing on.
    load(TraceBuilder().word(0x1000, 0xDE, 0xDF, true).status(1, 1).status(1, 0).done());
    const auto all = listAll(0);
    // Status (1,1) takes both fetched bytes: 0xDE at 0x1000 continues and is dropped, 0xDF at
    // 0x1001 starts the one entry. The second status then finds the queue empty and adds none.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(addressColumn(all[0].line), "001001");
    EXPECT_EQ(instructionColumn(all[0].line), instructionText(0x1001, {0xDF}));
}

TEST_F(TraceListingTest, NegativeCyclesAreWrittenWithASignAndFiveDigits) {
    load(TraceBuilder().word(0x1000, 0xDE, 0xDE, true).status(1, 0).status(1, 0).done(), -13);
    Entry e;
    ASSERT_TRUE(entry(-13, e));
    // The fetch is cycle -13 and the first status -12, where the instruction leaves the queue.
    // Sign, five digits and two blanks fill the eight characters compared below.
    EXPECT_EQ(e.cycle, -12);
    EXPECT_EQ(e.line.substr(0, 8), "-00012  ");
    Entry f;
    // `next` holds a negative cycle as a large unsigned number; the cast turns 0xFFFFFFF5 back
    // into -11.
    ASSERT_TRUE(entry(std::int32_t(e.next), f));
    EXPECT_EQ(f.line.substr(0, 8), "-00011  ");
}

TEST_F(TraceListingTest, TheTitleIsTheFixedColumnHeading) {
    const char* title = nullptr;
    // No trace is loaded in this test, so the heading must be available without one.
    ASSERT_EQ(IN2_Get_rtt_title(&title), 1);
    EXPECT_STREQ(title, "Address Data BUS BIU  R/W  RWT  CPU OPC OPR B-T Q-T 76543210   h\" m' s: ms. us");
}

}  // namespace
}  // namespace qel::test

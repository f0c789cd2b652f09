// Cycles as data accesses, their text lines, the cycle cache's windows and
// replacement, and loading given trace data.
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "core/target/trace/cycle_cache.h"
#include "trace_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {
namespace {

using core::errorState;
using core::trace::CycleCache;
using core::trace::TraceRecord;

class TraceAccessTest : public ::testing::Test {
protected:
    // The error state is reached through a global accessor, so it is cleared to keep a code left
    // by an earlier test from satisfying an expectation here.
    void SetUp() override { errorState().clear(); }
    void load(std::vector<QelTraceRecord> records, std::int32_t first = 0) {
        // The fixture keeps the array, so the pointer passed below stays valid until the next load
        // or the end of the test.
        records_ = std::move(records);
        // The last cycle is inclusive, hence the minus one: three records from -1 cover cycles -1
        // to 1.
        ASSERT_EQ(IN2_Set_rtt_data(0, 0, 1, 0, 0, 0, first, first + std::int32_t(records_.size()) - 1, 0, 0, 1,
                                   records_.data()),
                  1);
    }
    std::vector<QelTraceRecord> records_;
};

TEST_F(TraceAccessTest, StatusBitsDecideSizeAndDataOfAnAccess) {
    struct Case {
        const char* name;
        std::uint32_t address;
        std::uint32_t data;
        std::uint16_t status;
        std::int32_t size;  // 0: no access
        std::uint32_t value;
        std::int32_t direction;
        const char* line;
    };
    // The bytes of 0xBEEF differ, so the value shows which one was picked. On the 16-bit bus
    // address 0x1000 with a byte lane gives the low byte EF and 0x1001 the high byte BE; with
    // kByteBus even the odd address 0x1001 gives EF.
    const Case cases[] = {
        {"even word read", 0x1000, 0xBEEF, 0, 2, 0xBEEF, 1, "(001000 BEEF R )"},
        {"even word write", 0x1000, 0xBEEF, tb::kWrite, 2, 0xBEEF, 2, "(001000 BEEF W )"},
        {"odd address without lane bits", 0x1001, 0xBEEF, 0, 1, 0xBE, 1, "(001001   BE R )"},
        {"even byte lane", 0x1000, 0xBEEF, tb::kByteLane, 1, 0xEF, 1, "(001000   EF R )"},
        {"odd byte lane", 0x1001, 0xBEEF, tb::kByteLane | tb::kWrite, 1, 0xBE, 2, "(001001   BE W )"},
        {"byte-wide bus", 0x1001, 0xBEEF, tb::kByteBus, 1, 0xEF, 1, "(001001   EF R )"},
        {"no word access", 0x1000, 0xBEEF, tb::kNoWord, 1, 0xEF, 1, "(001000   EF R )"},
        {"cycle to ignore", 0x1000, 0xBEEF, tb::kIgnore, 0, 0, 0, ""},
        {"fetch", 0x1000, 0xBEEF, tb::kBusKind | tb::kCodeFetch, 0, 0, 0, ""},
        {"vector read", 0x1000, 0xBEEF, tb::kBusKind, 0, 0, 0, ""},
    };
    TraceBuilder b;
    // Each case adds exactly one record and loading starts at 0, so cycle i is case i.
    for (const auto& c : cases) b.data(c.address, c.data, c.status);
    load(b.done());
    for (std::int32_t i = 0; i < std::int32_t(std::size(cases)); ++i) {
        const Case& c = cases[i];
        std::uint32_t address = 0, data = 0;
        std::int32_t size = 0, direction = 0;
        double time = -1;
        const int result = IN2_Rtt_IsDataAccess(i, &address, &data, &size, &direction, &time);
        EXPECT_EQ(result, c.size ? 1 : 0) << c.name;
        const char* line = nullptr;
        // Passed by pointer, so the call gets a copy and cannot disturb the loop index.
        std::int32_t cycle = i;
        EXPECT_EQ(IN2_GetRttAccessData(&cycle, &line), c.size ? 1 : 0) << c.name;
        // For a cycle that is no access only the two return values are checked; the outputs are
        // left out of the comparison.
        if (!c.size) continue;
        EXPECT_EQ(address, c.address) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        EXPECT_EQ(data, c.value) << c.name;
        EXPECT_EQ(direction, c.direction) << c.name;
        // TraceBuilder stamps each record with twice its index, so case 3 must report time 6.
        EXPECT_EQ(time, double(2 * i)) << c.name;
        EXPECT_STREQ(line, c.line) << c.name;
    }
}

TEST_F(TraceAccessTest, TheAccessTimeTextFollowsTheClock) {
    ASSERT_EQ(IN2_Put_RCLK(16.0), 1);
    QelTraceRecord r{};
    r.address = 0x2000;
    // With the clock at 16.0, 16000000 / 16 gives 1000000 microseconds, the one second in the
    // expected text.
    r.time = 16000000.0;
    load({r});
    std::int32_t cycle = 0;
    const char *line = nullptr, *second = nullptr, *time = nullptr;
    std::int32_t direction = 0;
    ASSERT_EQ(IN2_GetRttAccessDataSeparate(&cycle, &line, &second, &time, &direction), 1);
    EXPECT_STREQ(time, "00\"00'01:000.000");
    EXPECT_STREQ(second, "");
}

TEST_F(TraceAccessTest, LoadingGivenDataSetsTheTraceWords) {
    load(TraceBuilder().idle().idle().idle().done(), -1);
    std::int32_t first = 0, last = 0, available = 0, passed = 0, disassemblable = 0;
    ASSERT_EQ(IN2_Get_rtt_area(&first, &last), 1);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, 1);
    IN2_Check_rtt_end(&available);
    IN2_Check_rtt_pass(&passed);
    IN2_Check_rtt_candisasm(&disassemblable);
    EXPECT_EQ(available, 1);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(disassemblable, 1);
    // Outside the loaded range.
    EXPECT_EQ(IN2_Rtt_IsDataAccess(2, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(errorState().error(), 16223u);
    EXPECT_EQ(IN2_Get_rtt_timeinfo(5, nullptr), 0);
    EXPECT_EQ(errorState().error(), 16223u);
    // Cycle 0 is inside the loaded range, so this refusal has its own code, 16222, unlike the
    // 16223 given for cycles 2 and 5.
    EXPECT_EQ(IN2_Get_rtt_timeinfo(0, nullptr), 0);
    EXPECT_EQ(errorState().error(), 16222u);
}

TEST_F(TraceAccessTest, BadLoadsAreRefusedAndOversizedOnesCut) {
    QelTraceRecord one{};
    // First 5 and last 4 make a range that ends before it starts; the next call has a valid
    // one-cycle range but no data, and gets a different code.
    EXPECT_EQ(IN2_Set_rtt_data(0, 0, 0, 0, 0, 0, 5, 4, 0, 0, 0, &one), 0);
    EXPECT_EQ(errorState().error(), 16223u);
    EXPECT_EQ(IN2_Set_rtt_data(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(errorState().error(), 16208u);
    EXPECT_STREQ(errorState().text(0), "IN2_Set_rtt_data");
    // More than the cache holds: the range names what was taken.
    std::vector<QelTraceRecord> many(CycleCache::kMaxCycles + 500);
    ASSERT_EQ(IN2_Set_rtt_data(0, 0, 0, 0, 0, 0, -100, -100 + std::int32_t(many.size()) - 1, 0, 0, 0, many.data()), 1);
    std::int32_t first = 0, last = 0;
    ASSERT_EQ(IN2_Get_rtt_area(&first, &last), 1);
    EXPECT_EQ(first, -100);
    // The start is kept and the surplus falls off the end: of kMaxCycles + 500 records, the last
    // 500 are not taken.
    EXPECT_EQ(last, -100 + CycleCache::kMaxCycles - 1);
}

// The cache against a reader that counts what it is asked for.
class CycleCacheTest : public ::testing::Test {
protected:
    // Each record's address is its own cycle number, so a test can tell that fetch returned the
    // right one. The reader fills `out` even when it is told to fail, so a failed read still
    // leaves plausible data behind.
    CycleCache cache_{[this](std::int32_t first, std::span<TraceRecord> out) {
        reads_.push_back({first, std::int32_t(out.size())});
        for (std::size_t i = 0; i < out.size(); ++i) out[i].address = std::uint32_t(first + std::int32_t(i));
        return !failReads_;
    }};
    std::vector<std::pair<std::int32_t, std::int32_t>> reads_;
    bool failReads_ = false;
};

TEST_F(CycleCacheTest, AMissReadsTheWindowHoldingTheCycle) {
    TraceRecord r;
    ASSERT_TRUE(cache_.fetch(-300, -500, 10, r));
    ASSERT_EQ(reads_.size(), 1u);
    // Windows are 128 cycles long and counted from the first cycle of the trace, not from zero:
    // -300 is 200 cycles after -500, so it falls in the second window, which starts at -500 + 128
    // = -372 and ends at -245.
    EXPECT_EQ(reads_[0], std::make_pair(-372, 128));
    EXPECT_EQ(r.address, std::uint32_t(-300));
    // Every cycle of the window is now a hit.
    for (std::int32_t c = -372; c <= -245; ++c) ASSERT_TRUE(cache_.fetch(c, -500, 10, r));
    EXPECT_EQ(reads_.size(), 1u);
    // The last window is cut at the last cycle; a short trace is read whole.
    ASSERT_TRUE(cache_.fetch(5, -500, 10, r));
    // Cycle 5 is 505 after the start, in the fourth window, which begins at -500 + 384 = -116.
    // Ending at cycle 10 leaves 127 cycles instead of 128.
    EXPECT_EQ(reads_.back(), std::make_pair(-116, 127));
    // The block just read covers -116 to 10 and so holds cycle 3; without clearing, the next fetch
    // would be a hit and no read would be recorded.
    cache_.clear();
    ASSERT_TRUE(cache_.fetch(3, -20, 40, r));
    EXPECT_EQ(reads_.back(), std::make_pair(-20, 61));
}

TEST_F(CycleCacheTest, AFullCacheReplacesBlocksRoundRobin) {
    TraceRecord r;
    // The trace spans 300 windows, more than the 258 blocks filled below, so there are further
    // windows left to miss on.
    const std::int32_t last = 300 * 128 - 1;
    for (std::int32_t b = 0; b < 258; ++b) ASSERT_TRUE(cache_.fetch(b * 128, 0, last, r));
    EXPECT_EQ(cache_.usedBlocks(), 258u);
    // The next misses replace blocks 0, 1, ... in turn.
    ASSERT_TRUE(cache_.fetch(258 * 128, 0, last, r));
    EXPECT_EQ(cache_.blockRange(0).first, 258 * 128);
    ASSERT_TRUE(cache_.fetch(259 * 128, 0, last, r));
    EXPECT_EQ(cache_.blockRange(1).first, 259 * 128);
    EXPECT_EQ(cache_.blockRange(2).first, 2 * 128);
    // The replaced window is read again when asked for.
    const auto before = reads_.size();
    ASSERT_TRUE(cache_.fetch(0, 0, last, r));
    EXPECT_EQ(reads_.size(), before + 1);
}

TEST_F(CycleCacheTest, AFailedReadLeavesTheBlocksAsTheyWere) {
    TraceRecord r;
    ASSERT_TRUE(cache_.fetch(0, 0, 1000, r));
    failReads_ = true;
    // Cycle 500 lies in the window from 384, not in the loaded one from 0 to 127, so this fetch
    // has to call the reader.
    EXPECT_FALSE(cache_.fetch(500, 0, 1000, r));
    // The reader had already filled its buffer when it reported failure; the unchanged count shows
    // that the block was not taken into use.
    EXPECT_EQ(cache_.usedBlocks(), 1u);
    failReads_ = false;
    ASSERT_TRUE(cache_.fetch(500, 0, 1000, r));
    EXPECT_EQ(r.address, 500u);
}

}  // namespace
}  // namespace qel::test

// Data windows reached from inside target work (a timer, a scroll, a key,
// a resize run by the work's pump): they keep what they show, read nothing
// of the target, and read once after the work has ended. The models over
// an in-memory target that records every call; the skipped read over the
// platform's own marker and link pump.
#include "asm_watch_fixture.h"
#include "cwatch_fixture.h"

#include "core/api/cexp.h"
#include "host/datawin/dump/dump_view_model.h"
#include "host/datawin/memory/memory_view_model.h"
#include "host/datawin/skipped_read.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include "fake_watch_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// What the window's event loop would run later.
struct PostedCalls {
    std::vector<std::function<void()>> calls;
    SkippedRead::Post post() {
        return [this](std::function<void()> call) { calls.push_back(std::move(call)); };
    }
    void run() {
        auto now = std::move(calls);
        calls.clear();
        for (auto& call : now) call();
    }
};

// A link's pump that runs one handler, as a timer firing in its wait: one
// delivery, as every event loop counts it.
class HandlerPump final : public win::MessagePump {
public:
    explicit HandlerPump(std::function<void()> handler) : handler_(std::move(handler)) {
        win::setMessagePump(this);
    }
    ~HandlerPump() override { win::setMessagePump(nullptr); }
    void pumpPending() override {
        const win::EventDelivery delivery;
        handler_();
    }
    bool queueEmpty() const override { return true; }

private:
    std::function<void()> handler_;
};

TEST(SkippedRead, ReadsOnceWhenTheOutermostWorkEnds) {
    PostedCalls loop;
    int reads = 0;
    SkippedRead skipped(loop.post(), [&] { ++reads; });
    EXPECT_TRUE(skipped.mayRead());
    {
        const win::TargetTurn load;
        EXPECT_FALSE(skipped.mayRead());
        {
            const win::TargetTurn frame;
            EXPECT_FALSE(skipped.mayRead());
        }
        // A frame of the load ended, not the load.
        EXPECT_TRUE(loop.calls.empty());
        EXPECT_FALSE(skipped.mayRead());
    }
    ASSERT_EQ(loop.calls.size(), 1u);
    loop.run();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(skipped.owed());
    // Nothing skipped in the next work: nothing owed after it.
    { const win::TargetTurn step; }
    EXPECT_TRUE(loop.calls.empty());
}

TEST(SkippedRead, WorkBegunBeforeThePostedReadPutsItOffToItsOwnEnd) {
    PostedCalls loop;
    int reads = 0;
    SkippedRead skipped(loop.post(), [&] { ++reads; });
    { const win::TargetTurn first; EXPECT_FALSE(skipped.mayRead()); }
    {
        const win::TargetTurn second;
        loop.run();
        EXPECT_EQ(reads, 0);
    }
    loop.run();
    EXPECT_EQ(reads, 1);
}

TEST(SkippedRead, AHandlerRunByALinksWaitReadsAfterTheWait) {
    PostedCalls loop;
    int reads = 0;
    SkippedRead skipped(loop.post(), [&] { ++reads; });
    bool readInWait = true;
    {
        const HandlerPump pump([&] { readInWait = skipped.mayRead(); });
        // The link's exchange holds the turn while it waits for the reply.
        const win::TargetTurn exchange;
        win::messagePump().pumpPending();
    }
    EXPECT_FALSE(readInWait);
    loop.run();
    EXPECT_EQ(reads, 1);
}

TEST(SkippedRead, AWindowGoneBeforeTheWorkEndsHearsNothing) {
    PostedCalls loop;
    auto skipped = std::make_unique<SkippedRead>(loop.post(), [] { FAIL() << "read for a window gone"; });
    {
        const win::TargetTurn load;
        EXPECT_FALSE(skipped->mayRead());
        skipped.reset();
    }
    EXPECT_TRUE(loop.calls.empty());
}

struct FreshTarget {
    FreshTarget() {
        fakeWatchCore().reset();
        fakeWatchCore().mcu[298] = 16;
        for (std::uint32_t a = 0x0F00; a < 0x1400; ++a) fakeWatchCore().memory[a] = static_cast<std::uint8_t>(a);
        MemoryViewModel::ForgetChosenAddress();
        DumpViewModel::ForgetChosenAddress();
    }
};

class MemoryWindowInWork : public ::testing::Test {
protected:
    FakeWatchCore& target() { return fakeWatchCore(); }
    DialogErrors errors() { return recordedErrors(shown); }
    void open() {
        ASSERT_TRUE(model.Open(false, [](std::uint32_t, int) {
            return std::optional<MemoryViewModel::Choice>({0x1000, 1});
        }));
        ASSERT_TRUE(dump.Open(false, [](std::uint32_t, int) {
            return std::optional<DumpViewModel::Choice>({0x1000, 1});
        }));
        model.Resize(11);
        ASSERT_EQ(dump.Resize(11, 100, true), 1);
        target().calls.clear();
    }

    FreshTarget fresh_;
    CoreFunctions core = fakeMemoryCoreFunctions();
    std::vector<std::string> shown;
    MemoryViewModel model{core, errors()};
    DumpViewModel dump{core, errors()};
};

TEST_F(MemoryWindowInWork, ScrollsKeepTheLinesAndReadNothingUntilTheWorkEnds) {
    open();
    // The bar, the keys, the wheel and the selection's auto-scroll all
    // come to these.
    for (auto how : {ViewScroll::LineDown, ViewScroll::LineUp, ViewScroll::PageDown, ViewScroll::PageUp,
                     ViewScroll::Top, ViewScroll::Bottom, ViewScroll::Thumb}) {
        SCOPED_TRACE(static_cast<int>(how));
        {
            const win::TargetTurn download;
            EXPECT_FALSE(model.ScrollVertical(how, 40));
            EXPECT_EQ(dump.ScrollVertical(how, 40), DumpViewModel::Outcome::Unchanged);
        }
        EXPECT_EQ(model.top(), 0x1000u);
        EXPECT_EQ(model.valueText(0), "00");
        EXPECT_EQ(model.linesShown(), 10);
        EXPECT_EQ(dump.top(), 0x1000u);
        EXPECT_TRUE(target().calls.empty());
    }
    // After the work they move and read.
    EXPECT_TRUE(model.ScrollVertical(ViewScroll::LineDown));
    EXPECT_EQ(model.valueText(0), "01");
    EXPECT_EQ(dump.ScrollVertical(ViewScroll::LineDown), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(dump.top(), 0x1010u);
    EXPECT_FALSE(target().calls.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(MemoryWindowInWork, AWriteSeenDuringTheWorkIsReadAfterIt) {
    open();
    {
        const win::TargetTurn fill;
        target().poke(0x1000, 0x5A, 1);
        // The memory-written and stopped events raised inside the work.
        EXPECT_EQ(model.OnUpdate(1003), MemoryViewModel::Reaction::Repaint);
        EXPECT_EQ(dump.OnUpdate(1003), DumpViewModel::Reaction::Repaint);
        EXPECT_EQ(model.valueText(0), "00");
        EXPECT_EQ(dump.lineText(0x1000).substr(0, 1), ".");
        EXPECT_TRUE(target().calls.empty());
    }
    model.ReadAgain();
    EXPECT_EQ(model.valueText(0), "5A");
    EXPECT_EQ(dump.Refill(), 1);
    EXPECT_EQ(dump.lineText(0x1000).substr(0, 1), "Z");
    EXPECT_TRUE(shown.empty());
}

TEST_F(MemoryWindowInWork, AWindowGrownDuringTheWorkShowsNoBytesItDidNotRead) {
    open();
    {
        const win::TargetTurn download;
        model.Resize(21);
        ASSERT_EQ(dump.Resize(21, 100, false), 1);
        EXPECT_TRUE(target().calls.empty());
    }
    // The lines read before keep their bytes; the new ones have none.
    EXPECT_EQ(model.linesShown(), 10);
    EXPECT_EQ(model.valueText(9), "09");
    EXPECT_EQ(model.valueText(10), "");
    EXPECT_TRUE(dump.holds(0x1090));
    EXPECT_FALSE(dump.holds(0x10A0));
    // Read again once the work has returned.
    model.ReadAgain();
    EXPECT_EQ(model.linesShown(), 20);
    EXPECT_EQ(model.valueText(19), "13");
    ASSERT_EQ(dump.Resize(21, 100, false), 1);
    EXPECT_TRUE(dump.holds(0x1130));
    EXPECT_TRUE(shown.empty());
}

TEST_F(AsmWatchTest, TicksAndStopsInsideTargetWorkReadNothingUntilItEnds) {
    fakeWatchCore().monitorStart = 0x1000;
    fakeWatchCore().monitorSize = 0x10;
    fakeWatchCore().monitorAccess = 2;
    model().InsertMemWatch("1002", WatchSizeCode::Word, WatchRadix::Hex);
    model().InsertMemWatch("1020", WatchSizeCode::Word, WatchRadix::Hex);
    const std::string shown = model().row(1).point.valueText;
    fakeWatchCore().poke(0x1002, 0x5678, 2);
    fakeWatchCore().poke(0x1020, 0x9ABC, 2);
    fakeWatchCore().calls.clear();
    {
        const win::TargetTurn step;
        now_ = 100000;
        model().OnUpdate(1204);
        model().OnUpdate(1002);
        EXPECT_TRUE(fakeWatchCore().calls.empty());
        EXPECT_EQ(model().row(1).point.valueText, shown);
    }
    model().ReadAgain();
    EXPECT_EQ(model().row(0).point.valueText, "9ABC");
    EXPECT_EQ(model().row(1).point.valueText, "5678");
}

class CwatchInWork : public CwatchTest {
protected:
    std::string valueOfX() {
        const int row = find(kCwatchWatch, "x");
        return row < 0 ? "<no row>" : model().list(kCwatchWatch).items[std::size_t(row)].value;
    }
};

TEST_P(CwatchInWork, EventsTicksScrollsAndResizesInsideTargetWorkKeepTheValuesUntilItEnds) {
    if (!loadProgram()) FAIL() << "gcc -m32 is not usable here";
    CwatchViewModel& watch = open(kCwatchWatch, 2);
    for (const char* name : {"x", "b", "A", "a"}) ASSERT_TRUE(model().AddItem(name, kCwatchWatch));
    watch.scrollVertical(CwatchViewModel::Scroll::Top);
    ASSERT_EQ(model().list(kCwatchWatch).topIndex, 0);
    watch.OnUpdate(1002);
    ASSERT_EQ(valueOfX(), "7");
    model().ramMonitorEnabled = true;
    model().samplingPeriod = 100;
    std::uint32_t at = 0;
    ASSERT_EQ(CEXP_Eval("&x", &at), 1);
    poke(at, {42, 0, 0, 0});
    const int topBefore = model().list(kCwatchWatch).topIndex;
    {
        const win::TargetTurn fill;
        watch.OnUpdate(1003);
        now_ = 1000;
        watch.OnUpdate(1204);
        EXPECT_EQ(watch.scrollVertical(CwatchViewModel::Scroll::LineDown), 0);
        watch.OnSize(4, 4, 40, true);
        EXPECT_EQ(valueOfX(), "7");
        EXPECT_EQ(model().list(kCwatchWatch).topIndex, topBefore);
    }
    watch.ReadAgain();
    EXPECT_EQ(valueOfX(), "42");
}

INSTANTIATE_TEST_SUITE_P(Links, CwatchInWork, ::testing::Values(qel::test::Link::SharedMemory), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

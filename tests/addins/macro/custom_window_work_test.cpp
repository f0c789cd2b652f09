// A custom window's messages while target work is under way (a load, a
// command and its reply, a kernel request): the program's handlers may read
// the target, so none runs inside the work. The messages wait, in order, and
// reach the program once the work has returned; a paint or a timer that
// came more than once meanwhile comes once.
#include "support/service_numbers.h"
#include "support/window_fixture.h"
#include "platform/window/target_work.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

using window::CustomViewModel;
namespace w = qel::macro::window;
using namespace std::chrono_literals;

TEST(CustomWindowInWork, MessagesWaitForTheWorkAndComeInOrderAfterIt) {
    WindowHarness harness;
    std::vector<HandlerSpec> handlers;
    // Created, it sets timer 3 every 10 ms; every other code just counts.
    handlers.push_back({2, {svc(306, {3u, 10u})}});
    for (const std::uint32_t code : {4u, 5u, 7u, 10u, 16u, 17u, 18u}) handlers.push_back({code, {}});
    const WindowProgram program({}, handlers);
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    const auto runs = [&](std::uint32_t code) { return harness.word(*view, program, WindowProgram::runs(code)); };
    const auto firstWord = [&](std::uint32_t code) {
        return harness.word(*view, program, WindowProgram::word(code, 0));
    };
    const auto start = harness.port.clock;
    harness.port.posted.clear();
    {
        const win::TargetTurn download;
        view->onKeyDown(0x41, 1, 0);
        view->paint();
        view->pollTimers(start + 10ms);
        view->onMouse(w::kMsgLButtonDown, w::MK_LBUTTON, 10, 20);
        view->onHostEvent(1002);
        view->onScroll(false, w::SB_LINEDOWN, 2);
        view->onSize(w::SIZE_RESTORED, 300, 200);
        view->paint();
        view->pollTimers(start + 20ms);
        view->onKeyDown(0x42, 1, 0);
        for (const std::uint32_t code : {4u, 5u, 7u, 10u, 16u, 17u, 18u}) EXPECT_EQ(runs(code), 0u) << code;
        EXPECT_EQ(view->heldMessages(), 8u);
        EXPECT_TRUE(harness.port.posted.empty());
    }
    // A key after the work, before the held ones are delivered, waits
    // behind them.
    view->onKeyDown(0x43, 1, 0);
    EXPECT_EQ(runs(7), 0u);
    ASSERT_EQ(harness.port.posted.size(), 1u);
    harness.port.runPosted();
    EXPECT_EQ(view->heldMessages(), 0u);
    EXPECT_EQ(runs(7), 3u);
    EXPECT_EQ(firstWord(7), 0x43u);
    EXPECT_EQ(runs(4), 1u);
    EXPECT_EQ(runs(17), 1u);
    EXPECT_EQ(firstWord(17), 3u);
    EXPECT_EQ(runs(10), 1u);
    EXPECT_EQ(runs(5), 1u);
    EXPECT_EQ(firstWord(5), 1002u);
    EXPECT_EQ(runs(18), 1u);
    EXPECT_EQ(runs(16), 1u);
    // Free again: a message reaches the program at once.
    view->onKeyDown(0x44, 1, 0);
    EXPECT_EQ(runs(7), 4u);
}

TEST(CustomWindowInWork, WorkBegunBeforeTheHeldMessagesComePutsThemOffAgain) {
    WindowHarness harness;
    const WindowProgram program({}, {{7, {}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    const auto keys = [&] { return harness.word(*view, program, WindowProgram::runs(7)); };
    harness.port.posted.clear();
    {
        const win::TargetTurn step;
        view->onKeyDown(0x41, 1, 0);
    }
    {
        const win::TargetTurn command;
        harness.port.runPosted();
        EXPECT_EQ(keys(), 0u);
    }
    harness.port.runPosted();
    EXPECT_EQ(keys(), 1u);
}

TEST(CustomWindowInWork, HeldMessagesAreBounded) {
    WindowHarness harness;
    const WindowProgram program({}, {{12, {}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    {
        const win::TargetTurn download;
        for (int i = 0; i < 3 * int(CustomViewModel::kMaxHeld); ++i) view->onMouse(w::kMsgMouseMove, 0, i, i);
        EXPECT_EQ(view->heldMessages(), CustomViewModel::kMaxHeld);
    }
    harness.port.runPosted();
    EXPECT_EQ(harness.word(*view, program, WindowProgram::runs(12)), std::uint32_t(CustomViewModel::kMaxHeld));
}

}  // namespace
}  // namespace qel::test::macro

// A custom window's messages while target work is under way (a load, a
// command and its reply, a kernel request): the program's handlers may read
// the target, so none runs inside the work. The messages wait, in order, and
// reach the program once the work has returned; a paint or a timer that
// came more than once meanwhile comes once.
#include "support/service_numbers.h"
#include "support/window_fixture.h"
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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

// Input that comes during work, each handler telling the window where it
// was (its code and word 0 as a frame move), so the order is seen.
struct HeldInput {
    const char* name;
    // Sent to the window while the work runs.
    std::function<void(CustomViewModel&)> send;
    // The (word 0, code) pairs the program hears after the work, in order.
    std::vector<std::pair<int, int>> heard;
    int beeps;
    // Sent once the held input has been delivered; heard after it.
    std::function<void(CustomViewModel&)> after = nullptr;
};

std::vector<std::pair<int, int>> typed(int keys) {
    std::vector<std::pair<int, int>> heard;
    for (int i = 0; i < keys; ++i) {
        const int key = 0x41 + i % 26;
        heard.insert(heard.end(), {{key, w::kMsgKeyDown}, {key + 0x20, w::kMsgChar}, {key, w::kMsgKeyUp}});
    }
    return heard;
}

void type(CustomViewModel& view, int keys) {
    for (int i = 0; i < keys; ++i) {
        const std::uint32_t key = 0x41 + std::uint32_t(i % 26);
        view.onKeyDown(key, 1, 0);
        view.onChar(std::uint8_t(key + 0x20), 1, 0);
        view.onKeyUp(key, 1, 0);
    }
}

const std::vector<HeldInput>& heldInputs() {
    constexpr int kFull = int(CustomViewModel::kMaxHeld);
    static const std::vector<HeldInput> cases = [] {
        std::vector<HeldInput> table;
        table.push_back({"120 keys, each a key-down, a character and a key-up", [](CustomViewModel& v) { type(v, 120); },
                         typed(120), 0});
        // Only the last of the moves between two clicks counts.
        std::vector<std::pair<int, int>> clicks;
        for (int i = 0; i < 3; ++i)
            clicks.insert(clicks.end(), {{i * 10 + 9, w::kMsgMouseMove}, {w::MK_LBUTTON, w::kMsgLButtonDown},
                                         {0, w::kMsgLButtonUp}});
        table.push_back({"clicks with moves between them",
                         [](CustomViewModel& v) {
                             for (int i = 0; i < 3; ++i) {
                                 for (int x = i * 10; x < i * 10 + 10; ++x) v.onMouse(w::kMsgMouseMove, 0, x, x);
                                 v.onMouse(w::kMsgLButtonDown, w::MK_LBUTTON, 1, 1);
                                 v.onMouse(w::kMsgLButtonUp, 0, 1, 1);
                             }
                         },
                         clicks, 0});
        // Full: what comes next is refused with a beep. A release goes with
        // its press: kept past the bound when the program heard the key or
        // button go down (a refused repeat keeps it down), refused with a
        // refused press, also once the window takes input again.
        std::vector<std::pair<int, int>> full = typed(kFull / 3);
        while (full.size() < std::size_t(kFull)) full.push_back({0x41, w::kMsgKeyDown});
        std::vector<std::pair<int, int>> overflow = full;
        overflow.insert(overflow.end(), {{0x41, w::kMsgKeyUp}, {0, w::kMsgRButtonUp}, {0x44, w::kMsgKeyDown},
                                         {0x44, w::kMsgKeyUp}});
        table.push_back({"more than the window holds",
                         [](CustomViewModel& v) {
                             type(v, kFull / 3);
                             while (v.heldMessages() < CustomViewModel::kMaxHeld) v.onKeyDown(0x41, 1, 0);
                             v.onKeyDown(0x42, 1, 0);
                             v.onChar(0x62, 1, 0);
                             v.onKeyDown(0x41, 1, 0);
                             v.onKeyUp(0x42, 1, 0);
                             v.onKeyUp(0x41, 1, 0);
                             v.onKeyDown(0x43, 1, 0);
                             v.onMouse(w::kMsgLButtonDown, w::MK_LBUTTON, 1, 1);
                             v.onMouse(w::kMsgLButtonUp, 0, 1, 1);
                             v.onMouse(w::kMsgRButtonUp, 0, 1, 1);
                             v.onMouse(w::kMsgMouseMove, 0, 5, 5);
                         },
                         overflow, 6,
                         [](CustomViewModel& v) {
                             // Held through the work, let go after it.
                             v.onKeyUp(0x43, 1, 0);
                             v.onKeyDown(0x44, 1, 0);
                             v.onKeyUp(0x44, 1, 0);
                         }});
        return table;
    }();
    return cases;
}

TEST(CustomWindowInWork, HeldInputIsAllHeardInOrderAfterTheWork) {
    for (const HeldInput& input : heldInputs()) {
        SCOPED_TRACE(input.name);
        WindowHarness harness;
        std::vector<HandlerSpec> handlers;
        for (const std::uint32_t code : {w::kMsgChar, w::kMsgKeyDown, w::kMsgKeyUp, w::kMsgLButtonDown,
                                         w::kMsgLButtonUp, w::kMsgRButtonUp, w::kMsgMouseMove})
            // A move tells where the pointer was; the others their word 0.
            handlers.push_back(
                {code, {svc(309, {WordAt{WindowProgram::word(code, code == w::kMsgMouseMove ? 1 : 0)}, code})}});
        const WindowProgram program({}, handlers);
        CustomViewModel* view = harness.open(program);
        ASSERT_NE(view, nullptr);
        harness.port.moves.clear();
        {
            const win::TargetTurn write;
            input.send(*view);
            EXPECT_TRUE(harness.port.moves.empty());
        }
        harness.port.runPosted();
        EXPECT_EQ(view->heldMessages(), 0u);
        if (input.after) input.after(*view);
        EXPECT_EQ(harness.port.beeps, input.beeps);
        // Said once in words, however much was refused.
        const std::vector<std::string> said =
            input.beeps ? std::vector<std::string>{CustomViewModel::kInputRefusedText} : std::vector<std::string>{};
        EXPECT_EQ(harness.port.said, said);
        ASSERT_EQ(harness.port.moves.size(), input.heard.size());
        EXPECT_EQ(harness.port.moves, input.heard);
    }
}

// A handler that waits in a dialog lets input through meanwhile, as the
// dialog's loop does: input that comes while the held messages are being
// delivered waits behind those still held.
TEST(CustomWindowInWork, InputDuringTheHeldMessagesDeliveryComesAfterThem) {
    WindowHarness harness;
    const auto tells = [](std::uint32_t code) { return svc(309, {WordAt{WindowProgram::word(code, 0)}, code}); };
    const WindowProgram program(
        {}, {{w::kMsgKeyDown, {tells(w::kMsgKeyDown), svc(229, {std::string("Key"), std::string("Keys"), 0u})}},
             {w::kMsgChar, {tells(w::kMsgChar)}},
             {w::kMsgKeyUp, {tells(w::kMsgKeyUp)}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    harness.port.moves.clear();
    int boxes = 0;
    harness.prompt.whileOpen = [&] {
        if (++boxes != 1) return;
        for (const std::uint32_t key : {0x58u, 0x59u}) {
            view->onKeyDown(key, 1, 0);
            view->onChar(std::uint8_t(key + 0x20), 1, 0);
            view->onKeyUp(key, 1, 0);
        }
    };
    {
        const win::TargetTurn write;
        type(*view, 3);
    }
    harness.port.runPosted();
    harness.port.runPosted();
    std::vector<std::pair<int, int>> heard = typed(3);
    for (const int key : {0x58, 0x59})
        heard.insert(heard.end(), {{key, w::kMsgKeyDown}, {key + 0x20, w::kMsgChar}, {key, w::kMsgKeyUp}});
    EXPECT_EQ(boxes, 5);
    EXPECT_EQ(view->heldMessages(), 0u);
    EXPECT_EQ(harness.port.moves, heard);
}

}  // namespace
}  // namespace qel::test::macro

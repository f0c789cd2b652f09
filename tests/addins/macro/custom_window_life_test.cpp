// A custom window's program from its hand-off to its end: the messages it
// hears, its timers, closing, and the engine the window owns.
#include "support/service_numbers.h"
#include "support/window_fixture.h"

#include <gtest/gtest.h>

namespace qel::test::macro {
namespace {

using window::CustomViewModel;
namespace w = qel::macro::window;
using namespace std::chrono_literals;

// Every code has a handler that keeps its words; code 4 draws a mark.
std::vector<HandlerSpec> listeners() {
    // The vector index equals the code, 0 to 18, so that all[4] and all[3] below reach the
    // handlers for these codes.
    std::vector<HandlerSpec> all;
    for (std::uint32_t code = 0; code < 19; ++code) all.push_back({code, {}});
    all[4].calls = {svc(203, {0u, 0u, std::string("painted")})};
    all[3].calls = {svc(203, {0u, 0u, std::string("bye")})};
    return all;
}

TEST(CustomWindowLife, TurnsEventsIntoCodesAndWords) {
    WindowHarness harness;
    const WindowProgram program({}, listeners());
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    const auto runs = [&](std::uint32_t code) { return harness.word(*view, program, WindowProgram::runs(code)); };
    const auto words = [&](std::uint32_t code) {
        return std::vector<std::uint32_t>{harness.word(*view, program, WindowProgram::word(code, 0)),
                                          harness.word(*view, program, WindowProgram::word(code, 1)),
                                          harness.word(*view, program, WindowProgram::word(code, 2))};
    };
    // Opening the window has already delivered code 2 once.
    EXPECT_EQ(runs(2), 1u);
    // The rows depend on their order, as unset words carry over: 42 from the button is still in
    // word 2 up to the key press, and 200 from the size is there in the last row. Scroll positions
    // are handed on less one and not below 0: 7 arrives as 6, 1 and 0 both as 0.
    const struct {
        const char* what;
        std::function<void()> event;
        std::uint32_t code;
        std::vector<std::uint32_t> words;
    } cases[] = {
        {"character", [&] { view->onChar(0xC3, 1, 0x1E); }, 0, {0xC3, 1, 0x1E}},
        {"button", [&] { view->onCommand(7, w::BN_CLICKED, 42); }, 1, {7, 0, 42}},
        // Words a code does not carry keep what the last message left.
        {"stop event", [&] { view->onHostEvent(1002); }, 5, {1002, 0, 42}},
        {"thumb at 1", [&] { view->onScroll(true, w::SB_THUMBPOSITION, 1); }, 6, {4, 0, 42}},
        {"thumb at 0", [&] { view->onScroll(true, w::SB_THUMBTRACK, 0); }, 6, {5, 0, 42}},
        {"key down", [&] { view->onKeyDown(0x41, 1, 0x1E); }, 7, {0x41, 1, 0x1E}},
        {"key up", [&] { view->onKeyUp(0x41, 1, 0xC01E); }, 8, {0x41, 1, 0xC01E}},
        {"left press", [&] { view->onMouse(w::kMsgLButtonDown, w::MK_LBUTTON, 10, 20); }, 10, {1, 10, 20}},
        {"move", [&] { view->onMouse(w::kMsgMouseMove, w::MK_SHIFT, 11, 21); }, 12, {4, 11, 21}},
        {"size", [&] { view->onSize(w::SIZE_RESTORED, 300, 200); }, 16, {0, 300, 200}},
        {"vertical line down", [&] { view->onScroll(false, w::SB_LINEDOWN, 7); }, 18, {1, 6, 200}},
    };
    for (const auto& c : cases) {
        // Counted as a difference because code 6 appears in two rows.
        const std::uint32_t before = runs(c.code);
        c.event();
        EXPECT_EQ(runs(c.code), before + 1) << c.what;
        EXPECT_EQ(words(c.code), c.words) << c.what;
    }
    // Hints that are not the program's business.
    for (const long hint : {1023L, 1029L, 1034L, 1205L, 0L}) view->onHostEvent(hint);
    EXPECT_EQ(runs(5), 1u);
}

TEST(CustomWindowLife, RunsTimersNoCloserThanTenMilliseconds) {
    WindowHarness harness;
    // Results in order: timer 3 asks for 1 ms and is accepted, id 0 is refused, and stopping timer
    // 9 fails because it was not running.
    const WindowProgram program({}, {{2, {svc(306, {3u, 1u}), svc(306, {0u, 100u}), svc(307, {9u})}}, {17, {}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(harness.word(*view, program.resultAddress(0)), 1u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(1)), 0u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(2)), 0u);
    const auto start = harness.port.clock;
    // The 1 ms asked for became 10, so 9 ms is too early and 10 ms is due.
    view->pollTimers(start + 9ms);
    EXPECT_EQ(harness.word(*view, program, WindowProgram::runs(17)), 0u);
    view->pollTimers(start + 10ms);
    EXPECT_EQ(harness.word(*view, program, WindowProgram::runs(17)), 1u);
    EXPECT_EQ(harness.word(*view, program, WindowProgram::word(17, 0)), 3u);
    // Missed periods fold into one delivery.
    view->pollTimers(start + 45ms);
    // The periods ending at 20, 30 and 40 ms have passed by 45, and the count goes from 1 to 2,
    // not to 4.
    EXPECT_EQ(harness.word(*view, program, WindowProgram::runs(17)), 2u);

    // At most 64 at once; a running one may be set again.
    for (std::uint32_t id = 10; id < 10 + 63; ++id) EXPECT_TRUE(view->setTimer(id, 50));
    // Ids 10 to 72 make 63 and timer 3 is the 64th, so a new id finds no room; setting 3 again
    // needs none, and stopping it frees the place for 200.
    EXPECT_FALSE(view->setTimer(200, 50));
    EXPECT_TRUE(view->setTimer(3, 20));
    EXPECT_TRUE(view->killTimer(3));
    EXPECT_FALSE(view->killTimer(3));
    EXPECT_TRUE(view->setTimer(200, 50));
}

TEST(CustomWindowLife, RefusesToCloseWhileAHandlerWaitsInADialog) {
    WindowHarness harness;
    const WindowProgram program({}, {{4, {svc(228, {std::string("Value?"), At{"buffer"}})}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    int refused = 0;
    // Runs while the prompt is open, that is, with the paint handler still waiting inside service
    // 228.
    harness.prompt.whileOpen = [&] {
        refused += harness.close(*view) ? 0 : 1;
        // A message arriving meanwhile waits for the handler.
        view->onSize(w::SIZE_RESTORED, 10, 10);
    };
    harness.prompt.texts.push_back(std::string(300, 'q'));
    view->paint();
    // Exactly 1 shows both that the hook ran and that close answered false from within it.
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(harness.word(*view, program.resultAddress(0)), 1u);
    // The whole answer is taken, however long the prompt was.
    EXPECT_EQ(harness.text(*view, program.address("buffer")), std::string(300, 'q'));
    harness.prompt.whileOpen = nullptr;
    EXPECT_TRUE(harness.close(*view));
    EXPECT_EQ(harness.library.liveEngines(), 0u);
}

TEST(CustomWindowLife, AnEndedProgramHearsNothingAndItsWindowCloses) {
    WindowHarness harness;
    auto handlers = listeners();
    // The timer handler calls the exit service, which a window program is told not to use: the
    // message below is printed and the window loses its program and engine.
    handlers[17].calls = {svc(kExit, {0u})};
    const WindowProgram program({}, handlers);
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    view->setTimer(1, 10);
    view->pollTimers(harness.port.clock + 10ms);
    EXPECT_NE(harness.ports.output.find("You should not use the exit function in the Custom Window program.\n"),
              std::string::npos);
    EXPECT_FALSE(view->hasProgram());
    EXPECT_EQ(harness.library.liveEngines(), 0u);
    // The paint handler from listeners would record its mark, so an empty record afterwards means
    // that it did not run.
    harness.port.recorded.calls.clear();
    view->paint();
    view->onHostEvent(1002);
    EXPECT_TRUE(harness.port.recorded.calls.empty());
    EXPECT_TRUE(harness.close(*view));
}

TEST(CustomWindowLife, ADestroyedWindowReleasesItsEngineAfterCodeThree) {
    WindowHarness harness;
    const WindowProgram program({}, listeners());
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(harness.library.liveEngines(), 1u);
    EXPECT_EQ(view->engine()->AttachedView, view);
    harness.port.recorded.calls.clear();
    EXPECT_TRUE(harness.close(*view));
    // Cleared just before the close, the record holds one call, the text drawn by code 3; it could
    // not be there if the engine had gone before that handler ran.
    ASSERT_EQ(harness.port.recorded.calls.size(), 1u);
    EXPECT_NE(harness.port.recorded.calls[0].find("'bye'"), std::string::npos);
    EXPECT_EQ(harness.library.liveEngines(), 0u);
}

TEST(CustomWindowLife, KeepsItsDrawingContextPerScope) {
    WindowHarness harness;
    const WindowProgram program({}, listeners());
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    // Within a scope doneWithContext keeps the context, settings included, until closeScope.
    view->openScope();
    view->context().opaque = false;
    view->doneWithContext();
    EXPECT_TRUE(view->hasContext());
    view->openScope();  // a message delivered while a handler runs
    // The inner scope starts without a context and makes its own with default settings, so the
    // outer opaque = false neither shows here nor gets lost: it is back after closeScope.
    EXPECT_FALSE(view->hasContext());
    EXPECT_TRUE(view->context().opaque);
    view->closeScope();
    EXPECT_FALSE(view->context().opaque);
    view->closeScope();
    EXPECT_FALSE(view->hasContext());
    // Outside a scope the context made on demand lasts until doneWithContext, which drops it at
    // once.
    view->context();
    view->doneWithContext();
    EXPECT_FALSE(view->hasContext());
}

}  // namespace
}  // namespace qel::test::macro

namespace qel::test::macro {
namespace {

TEST(CustomWindowLife, AWindowGoingUnderARunningHandlerStopsItsProgram) {
    WindowHarness harness;
    const WindowProgram program({}, {{4, {svc(228, {std::string("Value?"), At{"buffer"}}), svc(203, {0u, 0u, std::string("after")})}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    harness.prompt.whileOpen = [&] {
        // The window goes away while service 228 is on the stack; deleting the engine here would
        // make the run return into freed memory, so that has to wait until the run unwinds.
        view->orphan();
        EXPECT_EQ(harness.library.liveEngines(), 1u);  // its run is still on the stack
    };
    harness.port.recorded.calls.clear();
    view->paint();
    EXPECT_EQ(harness.library.liveEngines(), 0u);
    EXPECT_EQ(view->engine(), nullptr);
    // The handler's second call would have drawn the word after; an empty record shows that the
    // run stopped when the prompt returned.
    EXPECT_TRUE(harness.port.recorded.calls.empty());
}

}  // namespace
}  // namespace qel::test::macro

namespace qel::test::macro {
namespace {

TEST(CustomWindowLife, KeepsToItsLimits) {
    WindowHarness harness;
    // Refused and accepted values in pairs: 257 panes against 256, a width of 16385 against 400.
    // Results 0 and 2 are the refusals, and the port sees just the one size that passed.
    const WindowProgram program({}, {{2, {svc(225, {257u}), svc(225, {256u}), svc(310, {16385u, 100u}),
                                          svc(310, {400u, 300u}), svc(309, {5u, 6u})}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(harness.word(*view, program.resultAddress(0)), 0u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(1)), 1u);
    EXPECT_EQ(view->panes().size(), 256u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(2)), 0u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(3)), 1u);
    EXPECT_EQ(harness.port.sizes, (std::vector<std::pair<int, int>>{{400, 300}}));
    EXPECT_EQ(harness.port.moves, (std::vector<std::pair<int, int>>{{5, 6}}));

    for (std::size_t i = 0; i < w::kMaxControls; ++i)
        ASSERT_NE(view->createControl(w::ControlKind::Button, {}, 0, 1, "b"), 0u);
    EXPECT_EQ(view->createControl(w::ControlKind::Edit, {}, 0, 1, {}), 0u);

    // 64 fonts at most; the one in use stays.
    ASSERT_TRUE(view->selectFont(10, 1));
    const auto inUse = view->drawingFont();
    // 70 more heights make 71 different fonts, beyond the 64 the cache holds. The scope gives each
    // height a context of its own and 10 is selected again after it, so the font in use outside
    // must survive the evictions.
    for (std::int32_t h = 11; h < 11 + 70; ++h) {
        view->openScope();
        ASSERT_TRUE(view->selectFont(h, 3));
        view->closeScope();
        ASSERT_TRUE(view->selectFont(10, 1));
    }
    EXPECT_EQ(view->cachedFonts(), w::kMaxCachedFonts);
    EXPECT_EQ(view->drawingFont(), inUse);
    // A height beyond the limit is cut to it, not refused.
    ASSERT_TRUE(view->selectFont(5000, 0));
    EXPECT_EQ(view->drawingFont().height, w::kMaxFontHeight);
}

}  // namespace
}  // namespace qel::test::macro

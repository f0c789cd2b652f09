// The target's turn as the process's window registry delivers events: work
// holds it, a handler any pump delivers below the work is refused, the work's
// own nested calls are not, the events the work tells the host of are handed
// over, and a STOP belongs to the work under way and never outlives it.
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/message_pump.h"
#include "platform/window/window_registry.h"

namespace qel::win {
namespace {

// A window whose handler runs what the case gives it, posted or sent.
class Handler {
public:
    Handler()
        : window_(windowRegistry().registerWindow([this](const WindowMessage&) -> LResult {
              if (run) run();
              return 0;
          })) {}
    void post() { postMessage(window_.handle(), 0x400, 0, 0); }
    void send() { sendMessage(window_.handle(), 0x400, 0, 0); }
    void timer() { setTimer(window_.handle(), 1, std::chrono::milliseconds(1)); }
    void killTimer() { win::killTimer(window_.handle(), 1); }

    std::function<void()> run;

private:
    WindowRegistration window_;
};

// What a handler's attempt at target work came to.
std::optional<bool> tryTurn() {
    const TargetTurn turn;
    return bool(turn);
}

TEST(TargetTurn, TheWorksOwnNestedCallsTakeItAndAHandlerAnyPumpDeliversIsRefused) {
    ASSERT_FALSE(targetTurnHeld());
    Handler handler;
    std::optional<bool> posted, sent, timed;
    {
        const TargetTurn work;
        ASSERT_TRUE(work);
        EXPECT_TRUE(targetTurnHeld());
        EXPECT_TRUE(tryTurn().value()) << "the work's own call, at its depth";
        EXPECT_FALSE(turnRefusedHere());

        handler.run = [&] { posted = tryTurn(); };
        handler.post();
        messagePump().pumpPending();
        handler.run = [&] { sent = tryTurn(); };
        handler.send();
        handler.run = [&] {
            timed = tryTurn();
            handler.killTimer();
        };
        handler.timer();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!timed && std::chrono::steady_clock::now() < limit) messagePump().pumpPending();
    }
    EXPECT_EQ(posted, std::optional<bool>(false));
    EXPECT_EQ(sent, std::optional<bool>(false));
    EXPECT_EQ(timed, std::optional<bool>(false));
    EXPECT_FALSE(targetTurnHeld());

    // With no work under way the same handler takes it.
    handler.run = [&] { posted = tryTurn(); };
    handler.post();
    messagePump().pumpPending();
    EXPECT_EQ(posted, std::optional<bool>(true));
}

TEST(TargetTurn, WorkBegunInsideAHandlerOwnsItAndItsOwnHandlersAreRefused) {
    Handler outer;
    Handler inner;
    std::optional<bool> took, innerTook;
    outer.run = [&] {
        const TargetTurn work;
        took = bool(work);
        inner.run = [&] { innerTook = tryTurn(); };
        inner.post();
        messagePump().pumpPending();
    };
    outer.post();
    messagePump().pumpPending();
    EXPECT_EQ(took, std::optional<bool>(true));
    EXPECT_EQ(innerTook, std::optional<bool>(false));
}

TEST(TargetTurn, EventsTheWorkTellsAreHandedOverButABoxInsideThemIsNot) {
    Handler told;
    Handler box;
    std::optional<bool> view, viewSawWork, insideView;
    {
        const TargetTurn work;
        box.run = [&] { insideView = tryTurn(); };
        told.run = [&] {
            view = tryTurn();
            viewSawWork = targetTurnHeld();
            box.post();
            messagePump().pumpPending();
        };
        const TurnHandedOver handedOver;
        told.send();
    }
    EXPECT_EQ(view, std::optional<bool>(true));
    EXPECT_EQ(viewSawWork, std::optional<bool>(false)) << "a view told of the event reads the target";
    EXPECT_EQ(insideView, std::optional<bool>(false));
}

TEST(TargetTurn, AHandOverGivenByARefusedHandlerHandsNothingOver) {
    Handler handler;
    Handler told;
    std::optional<bool> view;
    const TargetTurn work;
    told.run = [&] { view = tryTurn(); };
    handler.run = [&] {
        const TurnHandedOver handedOver;
        told.send();
    };
    handler.post();
    messagePump().pumpPending();
    EXPECT_EQ(view, std::optional<bool>(false));
}

TEST(TargetTurn, ListenersHearTheOutermostStartAndEndOnly) {
    std::vector<std::string> heard;
    const TargetTurnListener listener([&] { heard.push_back("start"); }, [&] { heard.push_back("end"); });
    {
        const TargetTurn work;
        const TargetTurn nested;
        { const TargetTurn again; }
        EXPECT_EQ(heard, (std::vector<std::string>{"start"}));
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "end"}));
}

TEST(TargetTurn, ARunIsKnownForItsLength) {
    EXPECT_FALSE(runOwnsTarget());
    {
        const TargetTurn work;
        EXPECT_FALSE(runOwnsTarget());
        {
            const TargetTurn run(TurnKind::Run);
            EXPECT_TRUE(runOwnsTarget());
        }
        EXPECT_FALSE(runOwnsTarget());
    }
}

// The stop sender stands for the core: "running" until it is sent.
class StopTest : public ::testing::Test {
protected:
    void SetUp() override {
        setStopSender([this] {
            const std::optional<bool> free = tryTurn();
            sentWithTurnFree.push_back(free.value());
            if (!running) return StopSent::NothingRan;
            running = false;
            return StopSent::Stopped;
        });
    }
    void TearDown() override { setStopSender({}); }

    bool running = true;
    std::vector<bool> sentWithTurnFree;
};

TEST_F(StopTest, AStopGivenDuringWorkIsTakenByItAndNeverSentAfter) {
    Handler stop;
    stop.run = [&] { EXPECT_EQ(requestStop(), StopOutcome::Bound); };
    {
        const TargetTurn work;
        stop.post();
        messagePump().pumpPending();
        EXPECT_TRUE(stopRequested());
        EXPECT_TRUE(takeStop());
        EXPECT_FALSE(takeStop()) << "taken once";
    }
    EXPECT_TRUE(sentWithTurnFree.empty());
    EXPECT_TRUE(running);
}

TEST_F(StopTest, AHandlerBelowTheWorkCannotTakeItsStop) {
    Handler handler;
    std::optional<bool> takenBelow, seenBelow;
    handler.run = [&] {
        seenBelow = stopRequested();
        takenBelow = takeStop();
    };
    {
        const TargetTurn work;
        requestStop();
        handler.post();
        messagePump().pumpPending();
        EXPECT_TRUE(stopRequested());
    }
    EXPECT_EQ(seenBelow, std::optional<bool>(false));
    EXPECT_EQ(takenBelow, std::optional<bool>(false));
    EXPECT_EQ(sentWithTurnFree, std::vector<bool>{true});
    EXPECT_FALSE(running);
}

TEST_F(StopTest, AStopTheWorkDidNotTakeIsSentAtItsEndWithTheTurnFree) {
    Handler stop;
    stop.run = [&] { requestStop(); };
    {
        const TargetTurn work;
        stop.post();
        messagePump().pumpPending();
    }
    EXPECT_EQ(sentWithTurnFree, std::vector<bool>{true});
    EXPECT_FALSE(running);
}

// Whoever answers for a STOP hears the work's end once the stop it owed
// has gone out, never before, and hears it after work that owed none too.
TEST_F(StopTest, TheTurnIsFreedAfterTheStopItOwedWasSent) {
    std::vector<std::string> heard;
    setStopSender([&] {
        heard.push_back(running ? "sent" : "nothing to send");
        running = false;
        return StopSent::Stopped;
    });
    const TurnFreedListener freed([&] { heard.push_back(running ? "freed, running" : "freed, stopped"); });
    Handler stop;
    stop.run = [&] { requestStop(); };
    {
        const TargetTurn work;
        stop.post();
        messagePump().pumpPending();
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"sent", "freed, stopped"}));
    { const TargetTurn quiet; }
    EXPECT_EQ(heard, (std::vector<std::string>{"sent", "freed, stopped", "freed, stopped"}));
}

// Whoever answers for a STOP bound to work hears, as the turn is freed,
// whether the target was left running: the stop sent at the work's end
// failed, or the work took the STOP and the target runs on. The sender's
// own turn frees nothing before its outcome is known.
TEST(TargetTurn, TheFreedTurnSaysWhetherItsStopLeftTheTargetRunning) {
    struct Case {
        const char* name;
        bool given;     // a STOP given below the work
        bool taken;     // the work takes it
        StopSent sent;  // what the sender comes to
        bool runs;      // the core's knowledge after the work
        bool failed;
    };
    const Case cases[] = {
        {"sent and stopped", true, false, StopSent::Stopped, false, false},
        {"sent, nothing ran", true, false, StopSent::NothingRan, false, false},
        {"sent and failed", true, false, StopSent::Failed, true, true},
        {"taken, target stopped", true, true, StopSent::Stopped, false, false},
        {"taken, target runs on", true, true, StopSent::Stopped, true, true},
        {"no STOP, target runs", false, false, StopSent::Stopped, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> heard;
        setStopSender([&] {
            // The stop's own exchange takes the turn, as the core's does.
            { const TargetTurn exchange; }
            heard.push_back("sent");
            return c.sent;
        });
        setTargetRunsQuery([&] { return c.runs; });
        const TurnFreedListener freed([&] { heard.push_back(lastTurnsStopFailed() ? "failed" : "stopped"); });
        Handler stop;
        stop.run = [&] { EXPECT_EQ(requestStop(), StopOutcome::Bound); };
        {
            const TargetTurn work;
            if (c.given) {
                stop.post();
                messagePump().pumpPending();
            }
            if (c.taken) EXPECT_TRUE(takeStop());
        }
        const bool sent = c.given && !c.taken;
        const std::vector<std::string> expected =
            sent ? std::vector<std::string>{"sent", c.failed ? "failed" : "stopped"}
                 : std::vector<std::string>{c.failed ? "failed" : "stopped"};
        EXPECT_EQ(heard, expected);
        setTargetRunsQuery({});
        setStopSender({});
    }
}

// A STOP given by a handler delivered below the noting code is noted, bound
// to work or not; one the code gives itself, at its own depth, is not.
TEST(TargetTurn, OnlyAStopGivenFromBelowIsNoted) {
    const StopsFromBelow notes;
    noteStopGiven();
    EXPECT_FALSE(notes.given()) << "its own STOP";
    Handler below;
    below.run = [] { noteStopGiven(); };
    below.post();
    messagePump().pumpPending();
    EXPECT_TRUE(notes.given());
}

TEST_F(StopTest, AStopDoesNotOutliveItsWork) {
    running = false;
    {
        const TargetTurn work;
        requestStop();
    }
    // Sent once at the work's end (nothing ran); the next work knows nothing of it.
    EXPECT_EQ(sentWithTurnFree.size(), 1u);
    running = true;
    {
        const TargetTurn next;
        EXPECT_FALSE(stopRequested());
        EXPECT_FALSE(takeStop());
    }
    EXPECT_EQ(sentWithTurnFree.size(), 1u);
    EXPECT_TRUE(running);
}

TEST_F(StopTest, ACancelIsBoundToTheWorkUnderWayAndStopsNothingWithout) {
    EXPECT_FALSE(requestStopOfWork());
    EXPECT_TRUE(running);
    {
        // Not taken: a Cancel is dropped with its work, the target runs on.
        const TargetTurn work;
        EXPECT_TRUE(requestStopOfWork());
    }
    EXPECT_TRUE(running);
    {
        const TargetTurn work;
        EXPECT_TRUE(requestStopOfWork());
        EXPECT_TRUE(takeStop());
    }
    EXPECT_TRUE(running);
    EXPECT_TRUE(sentWithTurnFree.empty());
}

// A piece of larger work (a write or a load inside a command line) gives
// back, as it ends, a STOP taken while it lived: the work around it sees
// it, and the target is stopped with the turn free as that work ends. A
// Cancel, and a STOP taken before the piece began, stay taken.
TEST_F(StopTest, APieceGivesBackTheStopTakenWhileItLivedAndNothingElse) {
    const auto takeAStop = [] {
        requestStop();
        EXPECT_TRUE(takeStop());
    };
    const auto takeACancel = [] {
        requestStopOfWork();
        EXPECT_TRUE(takeStop());
    };
    const auto takeAStopInAPiece = [&] {
        const TakenStopGoesBack inner;
        takeAStop();
    };
    const auto takeItAgain = [&] {
        takeAStopInAPiece();
        EXPECT_TRUE(takeStop()) << "the inner piece gave nothing back";
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> inPiece;
        bool given;
    };
    const Case cases[] = {
        {"a STOP taken in the piece", {}, takeAStop, true},
        {"a Cancel taken in the piece", {}, takeACancel, false},
        {"a STOP taken before the piece", takeAStop, {}, false},
        {"a STOP an inner piece gave back, taken again", {}, takeItAgain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        running = true;
        sentWithTurnFree.clear();
        {
            const TargetTurn work;
            if (c.before) c.before();
            {
                const TakenStopGoesBack piece;
                if (c.inPiece) c.inPiece();
            }
            EXPECT_EQ(stopRequested(), c.given);
        }
        EXPECT_EQ(sentWithTurnFree, c.given ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(running, !c.given);
    }
}

TEST_F(StopTest, WithNoWorkUnderWayTheStopIsSentAtOnce) {
    EXPECT_EQ(requestStop(), StopOutcome::Sent);
    EXPECT_FALSE(running);
    EXPECT_EQ(requestStop(), StopOutcome::Nothing);
    EXPECT_FALSE(takeStop());
}

TEST(TargetTurn, WhatANestedHandlerChangesOfTheWorksStateIsPutBack) {
    int workState = 1;
    setNestedDeliveryHook([&] {
        const int saved = workState;
        return [&workState, saved] { workState = saved; };
    });
    Handler handler;
    handler.run = [&] { workState = 2; };
    {
        const TargetTurn work;
        handler.post();
        messagePump().pumpPending();
        EXPECT_EQ(workState, 1);
    }
    handler.post();
    messagePump().pumpPending();
    EXPECT_EQ(workState, 2) << "outside work a handler's change is its own";
    setNestedDeliveryHook({});
}

TEST(TargetTurn, ADeliveryIsUnderWayUntilItsHandlerReturnsAndNoLater) {
    Handler handler;
    std::optional<DeliveryMark> first;
    bool underWayInside = false;
    bool firstUnderWayInNext = true;
    bool underWayBelow = false;
    handler.run = [&] {
        first = currentDelivery();
        underWayInside = deliveryUnderWay(*first);
        Handler inner;
        inner.run = [&] { underWayBelow = deliveryUnderWay(*first); };
        inner.post();
        messagePump().pumpPending();
    };
    handler.post();
    messagePump().pumpPending();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->depth, 1);
    EXPECT_TRUE(underWayInside);
    EXPECT_TRUE(underWayBelow) << "a handler its pump ran is below it";
    EXPECT_FALSE(deliveryUnderWay(*first)) << "returned to the loop";
    // Another delivery at the same depth is not the first one.
    handler.run = [&] { firstUnderWayInNext = deliveryUnderWay(*first); };
    handler.post();
    messagePump().pumpPending();
    EXPECT_FALSE(firstUnderWayInNext);
}

// Code that no event delivered (the start-up, the shut-down, the terminal
// session) is a delivery of its own, whatever entry point ran it: a handler
// that its pump delivers runs below it, until it runs the program's loop,
// whose handlers it is no longer under way below; after the loop it is
// under way anew.
TEST(TargetTurn, CodeNoEventDeliveredIsUnderWayUntilItRunsTheProgramsLoop) {
    ASSERT_EQ(deliveryDepth(), 0);
    const DeliveryMark outside = currentDelivery();
    EXPECT_TRUE(deliveryUnderWay(outside));
    Handler handler;
    std::optional<bool> belowIt;
    int handlersDepth = 0;
    handler.run = [&] {
        belowIt = deliveryUnderWay(outside);
        handlersDepth = deliveryDepth();
    };
    handler.post();
    messagePump().pumpPending();
    EXPECT_EQ(belowIt, std::optional<bool>(true)) << "a handler its pump delivered";
    EXPECT_EQ(handlersDepth, 1);
    EXPECT_TRUE(deliveryUnderWay(outside));

    belowIt.reset();
    {
        const ProgramEventLoop loop;
        handler.post();
        messagePump().pumpPending();
    }
    EXPECT_EQ(belowIt, std::optional<bool>(false)) << "a handler the program's loop delivered";
    EXPECT_FALSE(deliveryUnderWay(outside));
    EXPECT_TRUE(deliveryUnderWay(currentDelivery())) << "the code after the loop";
}

// A turn kept across a caller's calls: what its delivery's pumps deliver is
// refused until the caller releases it, returns to its loop (or, outside
// every delivery, runs the program's loop), or says it has ended; a STOP
// given meanwhile is the caller's and goes as the turn ends.
TEST(TargetTurn, AKeptTurnRefusesHandlersBelowItsCallerAndEndsWithItsDelivery) {
    enum class Ends { Released, Returned, EndedHere };
    for (const Ends ends : {Ends::Released, Ends::Returned, Ends::EndedHere}) {
        SCOPED_TRACE(int(ends));
        KeptTurn kept;
        Handler caller;
        Handler below;
        std::optional<bool> belowTook, ownTook, heldAfter;
        int stopsSent = 0;
        setStopSender([&] {
            ++stopsSent;
            return StopSent::Stopped;
        });
        caller.run = [&] {
            ASSERT_TRUE(kept.keep());
            EXPECT_TRUE(kept.keep()) << "kept again by the same delivery";
            ownTook = tryTurn();
            below.run = [&] {
                belowTook = tryTurn();
                EXPECT_EQ(requestStop(), StopOutcome::Bound);
            };
            below.post();
            messagePump().pumpPending();
            EXPECT_EQ(stopsSent, 0) << "the STOP overtook the caller";
            if (ends == Ends::Released) kept.release();
            if (ends == Ends::EndedHere) releaseKeptTurnsHere();
            if (ends != Ends::Returned) heldAfter = targetTurnHeld();
        };
        caller.post();
        messagePump().pumpPending();
        EXPECT_EQ(ownTook, true);
        EXPECT_EQ(belowTook, false);
        if (ends != Ends::Returned) EXPECT_EQ(heldAfter, false);
        EXPECT_FALSE(kept.held());
        EXPECT_FALSE(targetTurnHeld());
        EXPECT_EQ(stopsSent, 1) << "the STOP never went";
        setStopSender({});
    }
    // Kept by code no event delivered, it lasts until that code runs the
    // program's event loop, whose handlers then take the turn.
    KeptTurn kept;
    ASSERT_TRUE(kept.keep());
    Handler handler;
    std::optional<bool> took;
    handler.run = [&] { took = tryTurn(); };
    handler.post();
    messagePump().pumpPending();
    EXPECT_EQ(took, false);
    EXPECT_TRUE(targetTurnHeld());
    {
        const ProgramEventLoop loop;
        EXPECT_FALSE(kept.held());
        handler.post();
        messagePump().pumpPending();
        EXPECT_EQ(took, true);
    }
    EXPECT_FALSE(targetTurnHeld());
}

TEST(TargetTurnDeathTest, TakenOffTheMainThreadItEndsTheProcessLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { const TargetTurn turn; }).join(), "off the main thread");
}

}  // namespace
}  // namespace qel::win

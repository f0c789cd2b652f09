// The main window's commands follow target work through the turn itself
// (a real TargetTurn taken and given back, the event loop delivering the
// follower's timers as a work's wait does): short work leaves them as they
// are drawn, work that lasts greys them after a delay, and so does work
// that begins before the end of the last one was looked at.
#include "host/frame/app/counting_application.h"
#include "host/frame/mainframe/commands_follow_work.h"
#include "platform/window/target_turn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using qel::host::CommandsFollowWork;

// Delivers the events for `span`, as a work's wait on the target does; at
// least once, however late the thread was given the processor.
void pumpFor(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    } while (!clock.hasExpired(span.count()));
}

// Delivers the events until `done` holds, for 10 s at the most; whether it
// came.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(10000)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The grey passes that ran while work held the turn, and how long the work
// had held it at the first and at the earliest of them.
class Follower {
public:
    Follower() {
        const auto grey = [this] {
            if (!qel::win::targetTurnHeld()) return;
            const std::chrono::milliseconds held(sinceTaken_.elapsed());
            if (greysInWork_++ == 0) firstGreyAfter_ = held;
            earliestGreyAfter_ = std::min(earliestGreyAfter_, held);
        };
        follow_.emplace(&owner_, grey, [this] { ++settles_; });
    }
    // Marks the moment just before the turn is taken.
    void taken() { sinceTaken_.start(); }
    int greysInWork() const { return greysInWork_; }
    int settles() const { return settles_; }
    std::chrono::milliseconds firstGreyAfter() const { return firstGreyAfter_; }
    std::chrono::milliseconds earliestGreyAfter() const { return earliestGreyAfter_; }

private:
    QObject owner_;
    int greysInWork_ = 0;
    int settles_ = 0;
    QElapsedTimer sinceTaken_;
    std::chrono::milliseconds firstGreyAfter_{-1};
    std::chrono::milliseconds earliestGreyAfter_ = std::chrono::milliseconds::max();
    std::optional<CommandsFollowWork> follow_;
};

// Not before about a tenth of a second of work; a loaded machine only makes
// a grey later.
constexpr auto kNeverGreyedBefore = 100ms;

// The desktop's application object, which counts the deliveries as the
// desktop's does; made and ended within each test.
class CommandsFollowWorkTest : public ::testing::Test {
protected:
    void SetUp() override { application_ = std::make_unique<qel::host::CountingApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[32] = "commands_follow_work_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<qel::host::CountingApplication> application_;
};

TEST_F(CommandsFollowWorkTest, AStreamOfShortWorkIsNeverGreyed) {
    // Each read is over long before the delay; a grey may only come to a
    // read the scheduler itself held that long, never from the stream.
    Follower follower;
    for (int call = 0; call < 50; ++call) {
        {
            follower.taken();
            const qel::win::TargetTurn turn;
            ASSERT_TRUE(turn);
            // A client's read: an exchange that needs no wait of its own.
            std::this_thread::sleep_for(2ms);
            QCoreApplication::processEvents();
        }
        pumpFor(5ms);
    }
    // Each end was looked at, and the commands asked again.
    EXPECT_TRUE(pumpUntil([&] { return follower.settles() >= 1; })) << "no end was looked at";
    if (follower.greysInWork() > 0) {
        EXPECT_GE(follower.earliestGreyAfter(), kNeverGreyedBefore)
            << follower.greysInWork() << " greys, one " << follower.earliestGreyAfter().count()
            << " ms into its read";
    }
}

TEST_F(CommandsFollowWorkTest, WorkThatLastsIsGreyedAfterTheDelayAndComesBack) {
    Follower follower;
    {
        follower.taken();
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        ASSERT_TRUE(pumpUntil([&] { return follower.greysInWork() > 0; })) << "work that lasts was never greyed";
    }
    EXPECT_GE(follower.firstGreyAfter(), kNeverGreyedBefore);
    const int settlesBefore = follower.settles();
    ASSERT_TRUE(pumpUntil([&] { return follower.settles() > settlesBefore; })) << "the end was never looked at";
    EXPECT_EQ(follower.settles(), settlesBefore + 1);
}

TEST_F(CommandsFollowWorkTest, WorkBegunBeforeTheLastEndWasLookedAtIsGreyedToo) {
    // Work that holds the turn past the delay without a wait (the delay
    // runs out once it has returned), then, before the loop looks at its
    // end, work that lasts: the second is greyed all the same. The timers
    // due while the first work held the turn come in the order of their
    // due times, however late the loop gets to them: the delay's (about
    // 120 ms after the first work took the turn), the second work's, then
    // the look at the first work's end.
    Follower follower;
    bool secondRan = false;
    bool secondGreyed = false;
    QTimer second;
    second.setSingleShot(true);
    second.setTimerType(Qt::PreciseTimer);
    QObject::connect(&second, &QTimer::timeout, [&] {
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        secondRan = true;
        secondGreyed = pumpUntil([&] { return follower.greysInWork() > 0; });
    });
    second.start(250ms);
    {
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(pumpUntil([&] { return secondRan; })) << "the second work never ran";
    EXPECT_TRUE(secondGreyed) << "the second work was never greyed";
}

TEST_F(CommandsFollowWorkTest, ADialogShownAfterTheWorkIsNoWork) {
    // From the application's loop: work that lasts, then a dialog shown
    // once it has returned, whose own loop waits for the person (a box
    // that tells the work's failure, a dialog back for another try). The
    // commands come back while it waits: nothing runs.
    Follower follower;
    QEventLoop application;
    bool turnTaken = false;
    bool greyed = false;
    bool settledUnderTheDialog = false;
    QTimer::singleShot(0, &application, [&] {
        // However the work goes, the loop ends: a failure below is told
        // once it has, never waited out.
        const auto ended = qScopeGuard([&] { application.quit(); });
        {
            follower.taken();
            const qel::win::TargetTurn turn;
            turnTaken = static_cast<bool>(turn);
            if (!turnTaken) return;
            greyed = pumpUntil([&] { return follower.greysInWork() > 0; });
        }
        QEventLoop dialog;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (follower.settles() == 0) return;
            settledUnderTheDialog = true;
            dialog.quit();
        });
        look.start(5);
        QTimer::singleShot(10000, &dialog, [&dialog] { dialog.quit(); });
        dialog.exec();
    });
    application.exec();
    ASSERT_TRUE(turnTaken) << "the work never had the target's turn";
    ASSERT_TRUE(greyed) << "work that lasts was never greyed";
    EXPECT_TRUE(settledUnderTheDialog) << "the commands stayed as during the work for the 10 s a dialog shown after it waited";
}

}  // namespace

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
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using qel::host::CommandsFollowWork;

// Delivers the events for `span`, as a work's wait on the target does.
void pumpFor(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(span.count())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
}

// The grey passes that ran while work held the turn, and when the first
// came after the turn was taken.
class Follower {
public:
    Follower() {
        const auto grey = [this] {
            if (!qel::win::targetTurnHeld()) return;
            if (greysInWork_++ == 0) firstGreyAfter_ = std::chrono::milliseconds(sinceTaken_.elapsed());
        };
        follow_.emplace(&owner_, grey, [this] { ++settles_; });
    }
    // Marks the moment just before the turn is taken.
    void taken() { sinceTaken_.start(); }
    int greysInWork() const { return greysInWork_; }
    int settles() const { return settles_; }
    std::chrono::milliseconds firstGreyAfter() const { return firstGreyAfter_; }

private:
    QObject owner_;
    int greysInWork_ = 0;
    int settles_ = 0;
    QElapsedTimer sinceTaken_;
    std::chrono::milliseconds firstGreyAfter_{-1};
    std::optional<CommandsFollowWork> follow_;
};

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
    Follower follower;
    for (int call = 0; call < 50; ++call) {
        {
            const qel::win::TargetTurn turn;
            ASSERT_TRUE(turn);
            // A client's read: an exchange that needs no wait of its own.
            std::this_thread::sleep_for(2ms);
            QCoreApplication::processEvents();
        }
        pumpFor(5ms);
    }
    pumpFor(100ms);
    EXPECT_EQ(follower.greysInWork(), 0);
    // Each end was looked at, and the commands asked again.
    EXPECT_GE(follower.settles(), 1);
}

TEST_F(CommandsFollowWorkTest, WorkThatLastsIsGreyedAfterTheDelayAndComesBack) {
    Follower follower;
    {
        follower.taken();
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        pumpFor(400ms);
    }
    EXPECT_GE(follower.greysInWork(), 1);
    // Not before about a tenth of a second; a loaded machine only makes it later.
    EXPECT_GE(follower.firstGreyAfter(), 100ms);
    const int settlesBefore = follower.settles();
    pumpFor(100ms);
    EXPECT_EQ(follower.settles(), settlesBefore + 1);
}

TEST_F(CommandsFollowWorkTest, WorkBegunBeforeTheLastEndWasLookedAtIsGreyedToo) {
    // Work that holds the turn past the delay without a wait (the delay
    // runs out once it has returned), then, before the loop looks at its
    // end, work that lasts: the second is greyed all the same.
    Follower follower;
    bool secondRan = false;
    QTimer second;
    second.setSingleShot(true);
    second.setTimerType(Qt::PreciseTimer);
    QObject::connect(&second, &QTimer::timeout, [&] {
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        secondRan = true;
        pumpFor(400ms);
    });
    // Due after the follower's delay (about 120 ms, up to 5 % late) and
    // before the first work's end (200 ms) is looked at.
    second.start(135ms);
    {
        const qel::win::TargetTurn turn;
        ASSERT_TRUE(turn);
        std::this_thread::sleep_for(200ms);
    }
    pumpFor(600ms);
    ASSERT_TRUE(secondRan);
    EXPECT_GE(follower.greysInWork(), 1);
}

}  // namespace

// Commands the person gives while a client's brief call holds the target:
// kept until the call has returned to the loop that delivered it, never run
// from under its pump, then given in the order given, one after another;
// one that meets the work an earlier one started is given at once, for that
// work to answer; one after a command that opened a box waits for the
// box's answer; a call that keeps the target past the bound has them
// refused, and they never run.
#include "host/frame/mainframe/commands_after_brief_work.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "platform/window/target_turn.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Named, since the tests of this program are compiled as one unit.
namespace commands_after_brief_work_test {

using namespace std::chrono_literals;
using qel::host::CommandsAfterBriefWork;
using qel::host::test::QtWidgetTest;

constexpr int kWithinMs = 5000;

// A client's brief call delivered by the loop, holding the target, and
// `inside` run from a pump of its link's wait, one delivery deeper.
void briefCall(const std::function<void()>& inside) {
    const qel::win::EventDelivery call;
    const qel::host::BriefTargetWork brief;
    const qel::win::TargetTurn turn;
    const qel::win::EventDelivery pumped;
    inside();
}

class CommandsAfterBriefWorkTest : public QtWidgetTest {};

TEST_F(CommandsAfterBriefWorkTest, KeepsNothingWithNoBriefCall) {
    bool refused = false;
    CommandsAfterBriefWork after(1s, [&] { refused = true; });
    EXPECT_FALSE(after.wait([] {}));
    EXPECT_FALSE(after.waiting());
    // Other work holding the target is no brief call: its commands are
    // answered as they are given.
    const qel::win::TargetTurn other;
    EXPECT_FALSE(after.wait([] {}));
    EXPECT_FALSE(refused);
}

TEST_F(CommandsAfterBriefWorkTest, RunsInOrderOnceTheCallHasReturned) {
    bool refused = false;
    CommandsAfterBriefWork after(10s, [&] { refused = true; });
    std::vector<std::string> given;
    briefCall([&] {
        ASSERT_TRUE(after.wait([&] { given.push_back("first"); }));
        ASSERT_TRUE(after.wait([&] { given.push_back("second"); }));
        // The call's pump turns and delivers what is posted: nothing of the
        // person's runs from under it.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        EXPECT_TRUE(given.empty());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return given.size() == 2; }, kWithinMs))
        << given.size() << " of the 2 commands ran once the call was over";
    EXPECT_EQ(given, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(after.waiting());
    EXPECT_FALSE(refused);
}

TEST_F(CommandsAfterBriefWorkTest, OneThatMeetsTheWorkOfTheOneBeforeIsGivenForThatWorkToAnswer) {
    CommandsAfterBriefWork after(10s, [] {});
    std::vector<std::string> given;
    bool stepping = false;
    briefCall([&] {
        ASSERT_TRUE(after.wait([&] {
            // A step: it holds the target and pumps while the target runs.
            const qel::win::TargetTurn step;
            stepping = true;
            given.push_back("step");
            EXPECT_TRUE(QTest::qWaitFor([&] { return given.size() == 2; }, kWithinMs)) << "nothing came during the step";
            stepping = false;
        }));
        ASSERT_TRUE(after.wait([&] { given.push_back(stepping ? "during the step" : "after the step"); }));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return given.size() == 2; }, kWithinMs)) << given.size() << " ran";
    EXPECT_EQ(given, (std::vector<std::string>{"step", "during the step"}));
}

TEST_F(CommandsAfterBriefWorkTest, OneAfterACommandThatOpensABoxWaitsForTheBoxsAnswerAndIsNotRefused) {
    int refusals = 0;
    constexpr auto kBound = 50ms;
    CommandsAfterBriefWork after(kBound, [&] { ++refusals; });
    std::vector<std::string> given;
    std::vector<std::string> whileUp;
    briefCall([&] {
        ASSERT_TRUE(after.wait([&] {
            QDialog box;
            given.push_back("box");
            // Answered once it has been up well past the bound: what ran
            // from under its loop meanwhile, and any refusal, has come.
            QElapsedTimer up;
            QTimer person;
            QObject::connect(&person, &QTimer::timeout, [&] {
                if (!box.isVisible()) return;
                if (!up.isValid()) up.start();
                if (!up.hasExpired(std::chrono::milliseconds(kBound * 6).count())) return;
                whileUp = given;
                box.reject();
            });
            person.start(10);
            box.exec();
        }));
        ASSERT_TRUE(after.wait([&] { given.push_back("second"); }));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return given.size() == 2 || refusals != 0; }, kWithinMs))
        << given.size() << " of the 2 commands ran";
    EXPECT_EQ(whileUp, (std::vector<std::string>{"box"}));
    EXPECT_EQ(given, (std::vector<std::string>{"box", "second"}));
    EXPECT_EQ(refusals, 0);
}

TEST_F(CommandsAfterBriefWorkTest, ACallPastTheBoundHasThemRefusedAndNeverRun) {
    int refusals = 0;
    CommandsAfterBriefWork after(50ms, [&] { ++refusals; });
    std::vector<std::string> given;
    briefCall([&] {
        ASSERT_TRUE(after.wait([&] { given.push_back("first"); }));
        ASSERT_TRUE(after.wait([&] { given.push_back("second"); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return refusals != 0; }, kWithinMs)) << "the bound never ran out";
    });
    EXPECT_FALSE(after.waiting());
    QTest::qWait(100);
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(refusals, 1);
}

}  // namespace commands_after_brief_work_test

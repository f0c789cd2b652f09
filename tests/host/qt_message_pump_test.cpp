// The desktop's message pump under the offscreen platform: a long operation
// that only pumps through the platform's pump still gets Qt's events (a
// click on Cancel), the Qt loop delivers the platform's queue while it
// idles, and passes nested in handlers stay bounded.
#include "host/frame/pump/idle_delivery.h"
#include "host/frame/pump/qt_message_pump.h"
#include "platform/window/message_ids.h"
#include "platform/window/message_pump.h"
#include "platform/window/window_registry.h"
#include "qt_application_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace qel::host {
namespace {

using namespace std::chrono_literals;
using test::QtWidgetTest;

class QtMessagePumpTest : public QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        // What earlier tests left behind is not this test's business.
        win::windowRegistry().pumpPending();
        QApplication::processEvents();
    }

    // Runs the Qt event loop until `done`, for at most two seconds; whether
    // `done` came true.
    template <typename Done>
    bool idleUntil(Done done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        if (!done()) loop.exec();
        return done();
    }
};

TEST_F(QtMessagePumpTest, InstalledForItsLifetimeThenTheDefaultComesBack) {
    win::MessagePump* before = &win::messagePump();
    {
        QtMessagePump pump;
        EXPECT_EQ(&win::messagePump(), &pump);
    }
    EXPECT_EQ(&win::messagePump(), before);
    EXPECT_EQ(dynamic_cast<QtMessagePump*>(&win::messagePump()), nullptr);
}

// The core's busy wait in small: pump until the queue is empty, and look at
// the cancel flag after each delivery.
TEST_F(QtMessagePumpTest, ALongOperationPumpingThePlatformTakesAClickOnCancel) {
    QtMessagePump pump;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel("Working: 0", &window);
    auto* cancel = new QPushButton("Cancel", &window);
    layout->addWidget(status);
    layout->addWidget(cancel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool cancelled = false;
    int stepWhenCancelled = -1;
    int step = 0;
    std::filesystem::path shot;
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        cancelled = true;
        stepWhenCancelled = step;
        // The window as it stands mid-operation.
        shot = test::saveScreenshot(window, "pump-cancel-mid-operation.png");
    });
    // Queued now, clicked by the operation's own pumping.
    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });

    constexpr int kSteps = 1000;
    for (step = 0; step < kSteps && !cancelled; ++step) {
        status->setText(QString("Working: %1").arg(step));
        win::MessagePump& platform = win::messagePump();
        while (!platform.queueEmpty() && !cancelled) platform.pumpPending();
    }
    EXPECT_TRUE(cancelled);
    EXPECT_GE(stepWhenCancelled, 0);
    EXPECT_LT(stepWhenCancelled, 3);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(QtMessagePumpTest, QueueEmptyAnswersForBothQueues) {
    QtMessagePump pump;
    EXPECT_FALSE(pump.queueEmpty());  // Qt's side unknown before a pass
    pump.pumpPending();
    EXPECT_TRUE(pump.queueEmpty());
    EXPECT_FALSE(pump.queueEmpty());  // known no longer: asks for a pass

    // A Qt event delivered by a pass: there may be more.
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    pump.pumpPending();
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(pump.queueEmpty());
    pump.pumpPending();
    EXPECT_TRUE(pump.queueEmpty());

    // A platform message waits: not empty until a pass delivers it.
    std::vector<win::LParam> seen;
    auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage& m) -> win::LResult {
        seen.push_back(m.lParam);
        return 0;
    });
    pump.pumpPending();
    ASSERT_TRUE(win::postMessage(window.handle(), win::kTargetEventMessage, 0, 7));
    EXPECT_FALSE(pump.queueEmpty());
    EXPECT_TRUE(seen.empty());
    pump.pumpPending();
    EXPECT_EQ(seen, std::vector<win::LParam>{7});
    EXPECT_FALSE(pump.queueEmpty());  // that pass delivered
    pump.pumpPending();
    EXPECT_TRUE(pump.queueEmpty());
}

TEST_F(QtMessagePumpTest, TheIdleLoopDeliversPostsAndTimersAndRestsWithoutWork) {
    QtMessagePump pump;
    std::vector<win::WindowMessage> seen;
    auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage& m) -> win::LResult {
        seen.push_back(m);
        return 0;
    });
    ASSERT_TRUE(win::postMessage(window.handle(), win::kTargetEventMessage, 0x400, 1208));
    ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().lParam, 1208);

    // Posted from another thread, as the registry allows.
    seen.clear();
    std::thread([&] { win::postMessage(window.handle(), win::kTargetEventMessage, 0x400, 1); }).join();
    ASSERT_TRUE(idleUntil([&] { return !seen.empty(); }));

    seen.clear();
    ASSERT_TRUE(win::setTimer(window.handle(), 17, 5ms));
    const auto ticks = [&] {
        return std::count_if(seen.begin(), seen.end(),
                             [](const win::WindowMessage& m) { return m.id == win::kTimerMessage; });
    };
    ASSERT_TRUE(idleUntil([&] { return ticks() >= 3; }));
    EXPECT_TRUE(pump.idle().waitingForTimer());
    ASSERT_TRUE(win::killTimer(window.handle(), 17));

    // Nothing to deliver: after one look at the killed timer's time the loop
    // rests, no delivery runs again however long it idles.
    ASSERT_TRUE(idleUntil([&] { return !pump.idle().waitingForTimer(); }));
    const int deliveries = pump.idle().deliveries();
    QTest::qWait(30);
    EXPECT_EQ(pump.idle().deliveries(), deliveries);
}

TEST_F(QtMessagePumpTest, HandlersThatPumpAgainNestOnlyAFewPassesDeep) {
    QtMessagePump pump;
    constexpr int kChain = 20;
    int ran = 0;
    int deepest = 0;
    // Each link queues the next, then pumps as a long operation would.
    std::function<void()> link = [&] {
        ++ran;
        deepest = std::max(deepest, pump.depth());
        if (ran < kChain) QTimer::singleShot(0, link);
        win::messagePump().pumpPending();
    };
    QTimer::singleShot(0, link);
    for (int pass = 0; pass < kChain && ran < kChain; ++pass) pump.pumpPending();
    EXPECT_EQ(ran, kChain);
    EXPECT_EQ(deepest, PumpPasses::kMaxLoopDepth);
    EXPECT_EQ(pump.depth(), 0);
}

}  // namespace
}  // namespace qel::host

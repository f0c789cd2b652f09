// Events and the busy-wait pump through the platform's real window registry
// and default message pump, as the host's main frame receives them.
#include "core/api/automation_sink.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/qdb.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"

#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qel::win::LResult;
using qel::win::WindowMessage;

// Registers a window as the main frame and records each message it receives. A test sets onMessage
// when it wants to act during the delivery itself.
class EventDeliveryTest : public ::testing::Test {
protected:
    EventDeliveryTest() {
        frame = qel::win::windowRegistry().registerWindow([this](const WindowMessage& m) {
            received.push_back(m);
            if (onMessage) onMessage(m);
            return LResult{0};
        });
        EVT_SetHWND(frame.handle());
        EVT_RequestMode(1);
        ERR_InitTable();
    }
    ~EventDeliveryTest() override {
        // Runs before the members are destroyed, so events stop going to the frame before its
        // registration ends. The request mode is put back as well, since it belongs to the process
        // and some tests switch it off.
        EVT_SetHWND(nullptr);
        EVT_RequestMode(1);
    }

    qel::win::WindowRegistration frame;
    std::vector<WindowMessage> received;
    std::function<void(const WindowMessage&)> onMessage;
};

TEST_F(EventDeliveryTest, EachEventReachesTheMainFrameBeforeHappenReturns) {
    // Holds the number of messages received right after each call. The values 1 and 2 show that
    // delivery is finished when EVT_Happen returns; queued messages would give 0 and 0, as no pump
    // runs here.
    std::vector<std::intptr_t> seenDuring;
    EXPECT_EQ(EVT_Happen(1029), 1);
    seenDuring.push_back(std::intptr_t(received.size()));
    EXPECT_EQ(EVT_Happen(1001), 1);
    seenDuring.push_back(std::intptr_t(received.size()));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(seenDuring, (std::vector<std::intptr_t>{1, 2}));
    for (const auto& m : received) {
        EXPECT_EQ(m.window, frame.handle());
        EXPECT_EQ(m.id, 0x501u);
        EXPECT_EQ(m.wParam, 1024u);
    }
    EXPECT_EQ(received[0].lParam, 1029);
    EXPECT_EQ(received[1].lParam, 1001);
}

TEST_F(EventDeliveryTest, OnceConnectedTheAutomationClientsHearEachEventFirst) {
    struct Sink final : qel::core::AutomationSink {
        explicit Sink(std::vector<std::string>& log) : log(log) {}
        void targetEvent(std::int32_t code) override {
            log.push_back("automation " + std::to_string(code));
        }
        // A reference to the test's own list, because a sink is made by the factory and does not
        // live as long as the test.
        std::vector<std::string>& log;
    };
    std::vector<std::string> log;
    onMessage = [&](const WindowMessage& m) { log.push_back("frame " + std::to_string(m.lParam)); };
    qel::core::setAutomationSinkFactory([&] { return std::make_unique<Sink>(log); });
    EVT_ConnectionStartCOM();
    EVT_Happen(1005);
    EVT_RequestMode(0);
    EVT_Happen(1006);
    // The factory captures the local log by reference, so it is removed before log goes out of
    // scope.
    qel::core::setAutomationSinkFactory({});
    // With delivery off neither hears anything.
    EXPECT_EQ(log, (std::vector<std::string>{"automation 1005", "frame 1005"}));
}

TEST_F(EventDeliveryTest, RequestModeZeroHoldsEverythingBack) {
    EXPECT_EQ(EVT_RequestMode(0), 1);
    EXPECT_EQ(EVT_Happen(1009), 1);
    EXPECT_EQ(EVT_RequestMode(2), 0);  // refused: still off
    EXPECT_EQ(EVT_Happen(1009), 1);
    EXPECT_TRUE(received.empty());
    EVT_RequestMode(1);
    EVT_Happen(1013);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].lParam, 1013);
}

TEST_F(EventDeliveryTest, AHandlerCannotReplaceTheErrorWaitingToBeShown) {
    onMessage = [](const WindowMessage& m) {
        // Ends the nesting: the 1009 raised below comes back through this same handler and returns
        // here. That makes two messages for the one EVT_Happen of the test.
        if (m.lParam != 1002) return;
        ERR_SetErrdata(0, 1);
        ERR_SetErrID(16004);
        EVT_Happen(1009);  // a handler may raise events of its own
    };
    ERR_SetErrstr(2, "pending");
    ERR_SetErrID(6609);
    EVT_Happen(1002);
    EXPECT_EQ(received.size(), 2u);
    // The error that was pending before 1002 is back in full after the nested event: the number,
    // the slot the handler had set to 1, and the text in slot 2 that it never touched.
    EXPECT_EQ(ERR_GetErrID(), 6609u);
    EXPECT_EQ(ERR_GetErrdata(0), 0u);
    EXPECT_STREQ(ERR_GetErrstr(2), "pending");
}

TEST_F(EventDeliveryTest, TheBusyWaitPumpDeliversPostedMessagesAndReportsTheWorksStop) {
    const qel::win::TargetTurn work;
    int delivered = 0;
    onMessage = [&](const WindowMessage& m) {
        ++delivered;
        if (m.lParam == 2) EVT_Cancel();
    };
    // Posting only queues the messages; nothing reaches the handler until the event loop is
    // called.
    for (int i = 1; i <= 3; ++i) qel::win::postMessage(frame.handle(), 0x400, 0, i);
    // The cancel raised while message 2 is handled comes out as 1. It is reported once: the next
    // call answers 0, and by then all three messages have been delivered.
    EXPECT_EQ(QDB_EventLoop(), 1);
    EXPECT_EQ(QDB_EventLoop(), 0);
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(QDB_EventLoop(), 0);  // empty queue: back at once
}

}  // namespace

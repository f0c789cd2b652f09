/*
 * Checks how an event code travels from EventChannel::happen to the host: first to an automation
 * object, if automation is connected, then to the main window. The fixture replaces the window
 * message with a callback, and it and the recording sink append to one shared list, so the order
 * across both receivers can be compared. The error state is global and takes part, since happen
 * keeps a pending error across delivery. The last tests use the exported EVT_ functions, whose
 * records and flags belong to the process.
 */
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/target/core_frame.h"
#include "core/target/event_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qel::core::AutomationSink;
using qel::core::EventChannel;

// What reached the host, in order: "window:<code>" or "automation:<code>".
std::vector<std::string> deliveries;

class RecordingSink final : public AutomationSink {
public:
    void targetEvent(std::int32_t code) override {
        deliveries.push_back("automation:" + std::to_string(code));
    }
};

class EventChannelTest : public ::testing::Test {
protected:
    EventChannelTest()
        : channel([this](qel::WindowHandle window, std::uint32_t message, std::uintptr_t first,
                         std::intptr_t second) {
              // The window, message number and first parameter are the same for every event; only
              // the second parameter carries the event code.
              EXPECT_EQ(window, frameWindow);
              EXPECT_EQ(message, 0x501u);
              EXPECT_EQ(first, 1024u);
              deliveries.push_back("window:" + std::to_string(second));
              if (handler) handler(std::int32_t(second));
          }) {
        deliveries.clear();
        ERR_InitTable();
    }

    // These members stand before channel, whose callback uses them through this: they are built
    // before it and destroyed after it.
    int frameTag = 0;
    qel::WindowHandle frameWindow = &frameTag;
    std::function<void(std::int32_t)> handler;
    EventChannel channel;
};

TEST_F(EventChannelTest, AutomationHearsTheEventBeforeTheMainFrame) {
    channel.setWindow(frameWindow);
    int made = 0;
    // Called anew for each event once automation is connected. The event before the connection
    // makes no object, so three events give a count of 2.
    channel.setAutomationFactory([&]() -> std::unique_ptr<AutomationSink> {
        ++made;
        return std::make_unique<RecordingSink>();
    });
    channel.happen(1009);  // automation not connected yet
    channel.connectAutomation();
    channel.happen(1029);
    channel.happen(1001);
    EXPECT_EQ(deliveries, (std::vector<std::string>{"window:1009", "automation:1029",
                                                    "window:1029", "automation:1001",
                                                    "window:1001"}));
    EXPECT_EQ(made, 2);  // one automation object per event
}

TEST_F(EventChannelTest, ModeZeroDeliversNothingAndOtherModesAreRefused) {
    channel.setWindow(frameWindow);
    channel.connectAutomation();
    channel.setAutomationFactory([] { return std::make_unique<RecordingSink>(); });
    EXPECT_TRUE(channel.setRequestMode(0));
    channel.happen(1009);
    // A refused mode changes nothing: 0 is still in force, so the event after it is not delivered
    // either.
    EXPECT_FALSE(channel.setRequestMode(2));
    channel.happen(1009);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(channel.setRequestMode(1));
    channel.happen(1013);
    EXPECT_EQ(deliveries, (std::vector<std::string>{"automation:1013", "window:1013"}));
}

TEST_F(EventChannelTest, AnErrorPendingBeforeTheEventIsTheCurrentOneAfterIt) {
    channel.setWindow(frameWindow);
    // Runs inside happen, while the window receives the event, and overwrites both the number and
    // a slot of the pending error.
    handler = [](std::int32_t) {
        ERR_SetErrstr(0, "from the handler");
        ERR_SetErrID(1561);
    };
    ERR_SetErrstr(0, "main.c");
    ERR_SetErrdata(1, 77);
    ERR_SetErrID(6609);
    channel.happen(1002);
    // The number and the slots are put back together. Restoring the number alone would show error
    // 6609 with the handler's text in place of "main.c".
    EXPECT_EQ(ERR_GetErrID(), 6609u);
    EXPECT_STREQ(ERR_GetErrstr(0), "main.c");
    EXPECT_EQ(ERR_GetErrdata(1), 77u);

    // With nothing pending, what the handler raised stays.
    ERR_InitTable();
    channel.happen(1002);
    EXPECT_EQ(ERR_GetErrID(), 1561u);
    EXPECT_STREQ(ERR_GetErrstr(0), "from the handler");
}

TEST_F(EventChannelTest, WithoutAWindowNothingIsSent) {
    channel.happen(1009);
    EXPECT_TRUE(deliveries.empty());
}

TEST(EventRequests, RecordsKeepTheirContentAndGiveNullForAnEmptyText) {
    EVT_SetFile(12, nullptr, 0);
    std::uint16_t line = 0;
    // Starts non-null so that the null checked below must have been written by the call.
    const char* text = "x";
    std::uint32_t value = 9;
    // The stored value comes back twice, as the result and through the last pointer.
    EXPECT_EQ(EVT_ChkFile(&line, &text, &value), 0u);
    EXPECT_EQ(line, 12);
    EXPECT_EQ(text, nullptr);

    EVT_SetFunc(3, "main", 0x1000);
    EXPECT_EQ(EVT_ChkFunc(&line, &text, &value), 0x1000u);
    EXPECT_STREQ(text, "main");
    EXPECT_EQ(EVT_ChkFunc(&line, &text, &value), 0x1000u);  // reading does not clear

    const std::string tooLong(3000, 'n');
    EVT_SetUp(1, tooLong.c_str(), 0);
    EVT_ChkUp(&line, &text, &value);
    // A record holds 1023 characters and the terminator; longer texts are cut.
    EXPECT_EQ(std::string(text), std::string(1023, 'n'));
}

TEST(EventRequests, LoadPathLosesLeadingBlanksAndTabs) {
    EVT_SetLoadfile("  \tC:\\work\\demo.x", 3);
    const char* path = nullptr;
    std::int32_t mode = 0;
    EVT_ChkLoadfile(&path, &mode);
    EXPECT_STREQ(path, "C:\\work\\demo.x");
    EXPECT_EQ(mode, 3);
    EVT_SetLoadfile(nullptr, 0);
    EVT_ChkLoadfile(&path, &mode);
    EXPECT_EQ(path, nullptr);
}

TEST(EventExports, RequestModeAndAutomationFlag) {
    EXPECT_EQ(EVT_RequestMode(2), 0);
    EXPECT_EQ(EVT_RequestMode(0), 1);
    // Reports success although mode 0 delivers nothing, so the result does not tell whether anyone
    // heard the event.
    EXPECT_EQ(EVT_Happen(1009), 1);
    EXPECT_EQ(EVT_RequestMode(1), 1);
    // Has to be asked before the connection call below, which raises the flag.
    EXPECT_EQ(EVT_ChkConnectionStartCOM(), 0);
    EVT_ConnectionStartCOM();
    EXPECT_EQ(EVT_ChkConnectionStartCOM(), 1);
}

}  // namespace

/*
 * Checks that posted messages wait in the process registry's queue until the current pump runs,
 * and that callers of messagePump() get whichever pump is installed. A replacement set with
 * setMessagePump takes over until a null pointer brings the default back.
 */
#include "platform/window/message_pump.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/window_registry.h"

namespace qel::win {
namespace {

TEST(MessagePump, DefaultPumpDeliversThePostsOfTheProcessRegistry) {
    std::vector<LParam> seen;
    auto window = windowRegistry().registerWindow([&](const WindowMessage& m) -> LResult {
        seen.push_back(m.lParam);
        return 0;
    });
    EXPECT_TRUE(messagePump().queueEmpty());
    postMessage(window.handle(), 0x400, 0, 1);
    postMessage(window.handle(), 0x400, 0, 2);
    EXPECT_FALSE(messagePump().queueEmpty());
    messagePump().pumpPending();
    EXPECT_EQ(seen, (std::vector<LParam>{1, 2}));
    EXPECT_TRUE(messagePump().queueEmpty());
}

class CountingPump final : public MessagePump {
public:
    // Counts the call but delivers nothing, so a posted message stays in the registry's queue.
    void pumpPending() override { ++pumped; }
    bool queueEmpty() const override { return false; }
    int pumped = 0;
};

TEST(MessagePump, ReplacementServesEveryCallerUntilRestored) {
    int delivered = 0;
    auto window = windowRegistry().registerWindow([&](const WindowMessage&) -> LResult {
        ++delivered;
        return 0;
    });
    postMessage(window.handle(), 0x400, 0, 0);

    CountingPump replacement;
    // The pump is a local handed over by address, so it must be taken out again before the test
    // returns.
    setMessagePump(&replacement);
    messagePump().pumpPending();
    EXPECT_EQ(replacement.pumped, 1);
    EXPECT_FALSE(messagePump().queueEmpty());
    EXPECT_EQ(delivered, 0);  // the registry's queue is the replacement's business now

    setMessagePump(nullptr);
    messagePump().pumpPending();
    // The message posted before the replacement came was kept, and the default pump now delivers
    // it.
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(replacement.pumped, 1);
}

}  // namespace
}  // namespace qel::win

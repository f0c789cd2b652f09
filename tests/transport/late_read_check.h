// A link over a driver's device whose first read the device answers only
// after the link gave it up, as a target held still for a while does: the
// bytes that late answer hands out the device holds no more, and they are a
// reply the target gave late, which the monitor protocol counts owed.
#pragma once

#include "transport/transport.h"
#include "transport/transport_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace qel::testing {

// The read fails after the time-out; once `letGo` has let its answer go, a
// poll says the bytes it handed out (`late`) wait, and the receive after a
// send takes them. What the device holds then is left for the next receive.
inline void expectTheLateReadsBytesKept(transport::Transport& link, const std::function<void()>& letGo,
                                        const std::string& late) {
    ASSERT_EQ(link.SetTimeOut(1), 1);
    char buffer[2048];
    EXPECT_EQ(link.Receive(buffer, sizeof buffer), 0) << "the device answered the held read";
    EXPECT_EQ(link.lastError(), transport::error::kCannotReceive);
    letGo();
    ASSERT_EQ(link.SetTimeOut(30), 1);
    int pending = 0;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 1) << "the bytes the late read handed out were not seen to wait";
    ASSERT_EQ(link.Send("(", 1), 1);
    EXPECT_EQ(link.Receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(link.lastError(), transport::error::kShortBlock);
    const auto size = std::size_t(std::clamp(link.lastReceiveSize(), 0, int(sizeof buffer)));
    EXPECT_EQ(std::string(buffer, size), late) << "the bytes the late read handed out were lost";
}

}  // namespace qel::testing

// Looking before sleeping: how many looks each wait of a stream costs, on a
// clock that moves only as the looks take time.
#include "platform/system/spin_before_sleep.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace qel::system {
namespace {

using namespace std::chrono_literals;

// One wait: what the peer does, and what it must cost.
struct Wait {
    int comesAtLook;                  // the look that finds it; 0: none within the budget
    std::chrono::microseconds slept;  // after the looks, until it came (or a time-out)
    int looks;                        // looks it costs
};

struct Stream {
    const char* what;
    std::vector<Wait> waits;
};

constexpr auto kLook = 10us;
constexpr auto kBudget = 100us;
// Every look until the budget is spent: one at its start and one each kLook
// while it lasts.
constexpr int kWholeBudget = int(kBudget / kLook);

class SpinBeforeSleepStreams : public ::testing::TestWithParam<Stream> {};

TEST_P(SpinBeforeSleepStreams, LooksOnlyWhileThePeerAnswersWithinTheBudget) {
    SpinBeforeSleep::Clock::time_point now{};
    SpinBeforeSleep spin(kBudget, [&now] { return now; }, SpinBeforeSleep::kFewestProcessorsToLook);
    int index = 0;
    for (const Wait& wait : GetParam().waits) {
        ++index;
        int looks = 0;
        const bool came = spin.spin([&] {
            ++looks;
            const bool here = looks == wait.comesAtLook;
            now += kLook;
            return here;
        });
        EXPECT_EQ(came, wait.comesAtLook != 0) << "wait " << index;
        EXPECT_EQ(looks, wait.looks) << "wait " << index;
        if (!came) {
            now += wait.slept;
            spin.ended();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SpinBeforeSleepStreams,
    ::testing::Values(
        Stream{"replies already there cost one look each", {{1, 0us, 1}, {1, 0us, 1}, {1, 0us, 1}}},
        Stream{"a reply within the budget is waited for by looking", {{7, 0us, 7}, {kWholeBudget, 0us, kWholeBudget}, {1, 0us, 1}}},
        Stream{"a slow peer is looked for during one budget, then slept on",
               {{0, 5ms, kWholeBudget}, {0, 5ms, 0}, {0, 5ms, 0}, {0, 20s, 0}}},
        Stream{"a wait that ends within the budget after a sleep lets the next look again",
               {{0, 5ms, kWholeBudget}, {0, 50us, 0}, {3, 0us, 3}, {1, 0us, 1}}},
        Stream{"a sleep as long as the budget is too long to look again",
               {{0, 5ms, kWholeBudget}, {0, kBudget, 0}, {0, 5ms, 0}}},
        Stream{"one late answer in a stream costs one budget, and the stream looks again",
               {{1, 0us, 1}, {0, 300us, kWholeBudget}, {0, 20us, 0}, {2, 0us, 2}}}),
    [](const ::testing::TestParamInfo<Stream>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// On a machine of few processors (or a process held to few) the look would
// take the core the peer needs: every wait sleeps at once, even one whose
// answer is already there.
TEST(SpinBeforeSleep, OnFewerProcessorsThanItNeedsEveryWaitSleepsAtOnce) {
    for (const int processors : {0, 1, 2, SpinBeforeSleep::kFewestProcessorsToLook - 1}) {
        SpinBeforeSleep::Clock::time_point now{};
        SpinBeforeSleep spin(kBudget, [&now] { return now; }, processors);
        for (int wait = 1; wait <= 3; ++wait) {
            int looks = 0;
            EXPECT_FALSE(spin.spin([&] {
                ++looks;
                now += kLook;
                return true;
            })) << processors << " processors, wait " << wait;
            EXPECT_EQ(looks, 0) << processors << " processors, wait " << wait;
            now += 10us;
            spin.ended();
        }
    }
}

}  // namespace
}  // namespace qel::system

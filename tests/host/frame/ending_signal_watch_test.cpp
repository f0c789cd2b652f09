// A termination or a hang-up reaches the desktop's event loop as one call
// instead of ending the process; a signal the program was started ignoring
// (nohup) stays ignored, and the handlers are given back when the watch goes.
#include "host/frame/app/ending_signal_watch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>

namespace qel::host::test {
namespace {

using namespace std::chrono_literals;

sighandler_t handlerOf(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Runs the loop until `calls` reaches `wanted`, for at most `limit`.
bool callsReach(const int& calls, int wanted, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (calls < wanted && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return calls >= wanted;
}

class EndingSignalWatchTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "host_frame_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) application_ = std::make_unique<QCoreApplication>(argc, argv);
        previous_ = ::signal(GetParam(), SIG_DFL);
    }
    void TearDown() override { ::signal(GetParam(), previous_); }

    std::unique_ptr<QCoreApplication> application_;
    sighandler_t previous_ = SIG_DFL;
};

TEST_P(EndingSignalWatchTest, TheSignalBecomesOneCallInTheLoop) {
    const int signal = GetParam();
    int calls = 0;
    {
        const EndingSignalWatch watch([&calls] { ++calls; });
        // Without the watch this would end the test program.
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(callsReach(calls, 1, 5s)) << "the signal never reached the loop";
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(callsReach(calls, 2, 5s)) << "a second signal never reached the loop";
    }
    EXPECT_EQ(handlerOf(signal), SIG_DFL) << "the handler was not given back";
}

TEST_P(EndingSignalWatchTest, ASignalStartedIgnoredStaysIgnored) {
    const int signal = GetParam();
    ::signal(signal, SIG_IGN);
    int calls = 0;
    {
        const EndingSignalWatch watch([&calls] { ++calls; });
        EXPECT_EQ(handlerOf(signal), SIG_IGN);
        ASSERT_EQ(::raise(signal), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(handlerOf(signal), SIG_IGN);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalWatchTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return info.param == SIGTERM ? "Termination" : "HangUp"; });

}  // namespace
}  // namespace qel::host::test

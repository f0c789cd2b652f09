#include "transport/tcp/tcp_transport.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::TcpTransport;

class TcpLink : public TransportTest {
protected:
    // A link opened on the listener, with a short time-out.
    void openLink(TcpTransport& link, const char* host = "127.0.0.1") { openLink(link, listener, host); }
    static void openLink(TcpTransport& link, LoopbackListener& on, const char* host) {
        link.setTimeOutMilliseconds(1s);
        ASSERT_EQ(link.Open(3, host, on.port()), 1);
        link.setTimeOutMilliseconds(50ms);
    }
    LoopbackListener listener;
};

TEST_F(TcpLink, DottedAddressAndHostNameBothConnect) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        LoopbackListener target;
        TcpTransport link;
        openLink(link, target, host);
        EXPECT_EQ(link.openKind(), 3) << host;
        EXPECT_EQ(link.Send("hi", 2), 1) << host;
        char got[2];
        ASSERT_EQ(::recv(target.peer(), got, 2, MSG_WAITALL), 2) << host;
    }
}

TEST_F(TcpLink, EveryFailureToConnectIsCannotConnect) {
    // Nothing listening refuses the connection; that says nothing about a
    // target in use.
    const int refusedPort = listener.port();
    listener.stopListening();
    SilentListener silent;
    ASSERT_GT(silent.port(), 0);
    struct Case {
        const char* what;
        const char* host;
        int port;
    };
    for (const Case c : {Case{"refused", "127.0.0.1", refusedPort}, Case{"silent", "127.0.0.1", silent.port()},
                         Case{"unknown host", "no-such-host.invalid", refusedPort},
                         Case{"port 0", "127.0.0.1", 0}, Case{"port -1", "127.0.0.1", -1},
                         Case{"port 65536", "127.0.0.1", 65536}}) {
        TcpTransport link;
        link.setTimeOutMilliseconds(200ms);
        EXPECT_EQ(link.Open(3, c.host, c.port), 0) << c.what;
        EXPECT_EQ(link.lastError(), kCannotConnect) << c.what;
    }
}

TEST_F(TcpLink, ShortReceiveKeepsItsCountThroughTheInterface) {
    std::string host = "127.0.0.1";
    ASSERT_EQ(COM_Open(3, host.data(), listener.port()), 1);
    listener.write("abc");
    char buffer[10];
    EXPECT_EQ(COM_ReceiveBlock(buffer, 10), 0);
    EXPECT_EQ(COM_GetLastError(), kShortBlock);
    int count = 0;
    EXPECT_EQ(COM_Return_data_size(&count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST_F(TcpLink, ReceiveTimeOutGives16014WithSizeMinusOne) {
    TcpTransport link;
    openLink(link);
    char buffer[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Receive(buffer, 4), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
    EXPECT_EQ(link.lastReceiveSize(), -1);
    EXPECT_GE(elapsedSince(start), 50ms);
    EXPECT_LT(elapsedSince(start), 1s);
}

TEST_F(TcpLink, PeerThatClosesGivesAnEmptyShortReceiveAndFailingSends) {
    TcpTransport link;
    openLink(link);
    listener.closePeer();
    char buffer[4];
    EXPECT_EQ(link.Receive(buffer, 4), 0);
    EXPECT_EQ(link.lastError(), kShortBlock);
    EXPECT_EQ(link.lastReceiveSize(), 0);
    // The first send may still be taken by the kernel; the peer's reset
    // fails the next ones, without a signal ending the process.
    int failures = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         failures == 0 && std::chrono::steady_clock::now() < deadline;) {
        if (link.Send("xxxx", 4) == 0) ++failures;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(link.lastError(), kCannotSend);
}

// A board across a network answers each command late: the link sleeps on
// it, spending next to no time of its own, instead of looking for the reply
// again and again as it does for a peer that answers within microseconds.
TEST_F(TcpLink, APeerThatAnswersLateIsSleptOnNotWatched) {
    TcpTransport link;
    openLink(link);
    link.setTimeOutMilliseconds(5s);
    constexpr int kExchanges = 100;
    const int peer = listener.peer();
    std::thread board([peer] {
        char command = 0;
        for (int i = 0; i < kExchanges && ::recv(peer, &command, 1, MSG_WAITALL) == 1; ++i) {
            std::this_thread::sleep_for(1ms);
            if (::send(peer, &command, 1, MSG_NOSIGNAL) != 1) return;
        }
    });
    const auto threadTime = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    std::chrono::nanoseconds receiving{};
    int answered = 0;
    for (int i = 0; i < kExchanges; ++i) {
        if (link.Send("c", 1) != 1) break;
        char reply = 0;
        const auto before = threadTime();
        const int got = link.Receive(&reply, 1);
        receiving += threadTime() - before;
        if (got != 1) break;
        ++answered;
    }
    // Closed, the link ends the peer's wait for a command however the loop ended.
    link.Close();
    board.join();
    ASSERT_EQ(answered, kExchanges) << "the peer's replies stopped coming";
    // Watching each wait for its 100 us would cost 10 ms here; sleeping, a
    // small part of that.
    EXPECT_LT(receiving, 4ms);
}

TEST_F(TcpLink, WholeBlockIsSentWhileThePeerReads) {
    TcpTransport link;
    openLink(link);
    link.setTimeOutMilliseconds(5s);
    const std::string block(4 << 20, 'q');
    std::atomic<std::size_t> received{0};
    std::thread reader([&, peer = listener.peer()] {
        char buffer[65536];
        while (received < block.size()) {
            const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received += static_cast<std::size_t>(n);
        }
    });
    EXPECT_EQ(link.Send(block.data(), static_cast<int>(block.size())), 1);
    reader.join();
    EXPECT_EQ(received, block.size());
}

TEST_F(TcpLink, PeerThatStopsReadingEndsTheSendWith16013AtTheTimeOut) {
    TcpTransport link;
    openLink(link);
    listener.peer();
    const std::string block(32 << 20, 'q');  // more than both socket buffers
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Send(block.data(), static_cast<int>(block.size())), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
    EXPECT_LT(elapsedSince(start), 1s);
}

TEST_F(TcpLink, FloodIsReadInTheSizesAsked) {
    TcpTransport link;
    openLink(link);
    int pending = 1;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0);
    const std::string flood(100000, 'f');
    std::thread writer([&] { listener.write(flood); });
    std::size_t total = 0;
    char buffer[2048 + 1];
    buffer[2048] = 0x5A;
    std::string failed;
    while (total < flood.size() && failed.empty()) {
        const int ok = link.Receive(buffer, 2048);
        if (!ok && link.lastError() != kShortBlock)
            failed = "a read failed with " + std::to_string(link.lastError()) + " after " + std::to_string(total);
        else if (link.lastReceiveSize() <= 0)
            failed = "a read took nothing after " + std::to_string(total);
        else
            total += static_cast<std::size_t>(link.lastReceiveSize());
    }
    // A failed read closes the link, which ends the writer's send: the case
    // fails, never the whole program for a thread left running.
    if (!failed.empty()) link.Close();
    writer.join();
    ASSERT_TRUE(failed.empty()) << failed;
    EXPECT_EQ(total, flood.size());
    EXPECT_EQ(buffer[2048], 0x5A);
}

TEST_F(TcpLink, PollSeesWaitingData) {
    TcpTransport link;
    openLink(link);
    listener.write("z");
    // Until the byte has come through (at most 5 s).
    int pending = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         pending == 0 && std::chrono::steady_clock::now() < deadline;) {
        ASSERT_EQ(link.Poll(&pending), 1);
        if (pending == 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(link.Close(), 1);
    EXPECT_EQ(link.Close(), 1);
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0);
}

}  // namespace
}  // namespace qel::testing

// The desktop started for automation over qelvarsim, and clients as scripts
// write them: one that ends its side of the connection once its requests
// are written, and one that asks one value after another. Each gets every
// answer, as soon as the desktop has it.
#include "tests/host/automation/automation_process_fixture.h"

#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "platform/system/write_all.h"

#include <QJsonDocument>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class DesktopServingTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        const auto init = folder_.path() / "init";
        std::filesystem::create_directories(init);
        sim_ = startSimulatorFor(init);
        if (!sim_) return;
        desktop_ = spawn({program("qelvar"), "-INITDIR=" + init.string(), "-Automation"});
    }

    // A blocking connection; -1 when nobody answers.
    int connection() const {
        return connectTo(socket_).release();
    }

    std::optional<qel::test::SimProcess> sim_;
    pid_t desktop_ = -1;
};

// What a client reads until the desktop closes the connection: the ids of
// the replies with a PC in them, and whether the close came (within a
// generous safety limit).
struct ReadToEnd {
    std::vector<int> answered;
    bool closed = false;
};

ReadToEnd readToEnd(int fd) {
    ReadToEnd result;
    FrameReader reader;
    std::string body;
    char bytes[4096];
    for (const auto limit = Clock::now() + 30s; Clock::now() < limit;) {
        while (reader.next(body) == FrameReader::Next::Message) {
            const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            if (reply.value("hr").toInt(-1) == 0 && reply.value("out").toObject().contains("pc"))
                result.answered.push_back(reply.value("id").toInt());
        }
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 1000) < 0) break;
        if (ready.revents == 0) continue;
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
        if (got <= 0) {
            result.closed = got == 0;
            break;
        }
        reader.append(std::string_view(bytes, std::size_t(got)));
    }
    return result;
}

// Twenty clients, as `socat` or `nc -N` at the end of their input: three
// Get_PC requests written, then their side shut. Each reads all three
// replies, in order, and then the desktop's close.
TEST_F(DesktopServingTest, ClientsThatShutTheirSideAfterTheirRequestsGetEveryReplyAndThenTheClose) {
    constexpr int kClients = 20;
    SocketClient keeper(socket_, 30s);
    ASSERT_TRUE(keeper.connected()) << lastErr();
    std::vector<int> fds;
    for (int i = 0; i < kClients; ++i) {
        const int fd = connection();
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        std::string requests;
        for (int id = 1; id <= 3; ++id) {
            requests += encodeFrame(R"({"id":)" + std::to_string(id) + R"(,"method":"Get_PC"})");
        }
        ASSERT_TRUE(system::writeAll(fd, requests.data(), requests.size()));
        ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    }
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE("client " + std::to_string(i + 1));
        const ReadToEnd read = readToEnd(fds[std::size_t(i)]);
        EXPECT_EQ(read.answered, (std::vector<int>{1, 2, 3})) << lastErr();
        EXPECT_TRUE(read.closed) << "the desktop kept the connection open";
        ::close(fds[std::size_t(i)]);
    }
    // The desktop still serves, and ends with its last client.
    EXPECT_EQ(keeper.call("Get_PC").value("hr").toInt(-1), 0);
    keeper.close();
    EXPECT_EQ(waitFor(desktop_, 10s), 0);
}

// A script that asks one value after another is answered as fast as the
// desktop and the target allow, not once per tick of a timer: a server that
// looked at its sockets every 5 ms could answer no run of 200 within a
// second, however fast the machine. The fastest of three runs counts, so a
// moment the machine spends elsewhere does not decide.
TEST_F(DesktopServingTest, OneGetPcAfterAnotherIsAnsweredWithoutWaitingForATimer) {
    constexpr int kRequests = 200;
    SocketClient client(socket_, 30s);
    ASSERT_TRUE(client.connected()) << lastErr();
    ASSERT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0) << lastErr();
    auto fastest = Clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            ASSERT_EQ(client.call("Get_PC", {}, 30s).value("hr").toInt(-1), 0) << "request " << i;
        }
        fastest = std::min(fastest, Clock::now() - start);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(fastest).count();
    RecordProperty("fastest_200_get_pc_ms", int(ms));
    EXPECT_LT(fastest, 900ms) << "the fastest run of " << kRequests << " Get_PC calls took " << ms << " ms";
    client.close();
    EXPECT_EQ(waitFor(desktop_, 10s), 0);
}

// The read and write calls the process has made: its loop's wake-ups are
// such calls (the socket's sends and receives are not counted).
std::optional<long> readsAndWrites(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    long total = 0;
    int found = 0;
    for (std::string line; std::getline(io, line);) {
        if (line.rfind("syscr: ", 0) == 0 || line.rfind("syscw: ", 0) == 0) {
            total += std::atol(line.c_str() + 7);
            ++found;
        }
    }
    if (found != 2) return std::nullopt;
    return total;
}

// A script reading target memory one call after another gets each call
// served in the round of the desktop's loop that heard it: a call that woke
// the loop again (a notifier enabled and disabled around it) would cost
// every read a write and a read of the loop's wake-up and a round more.
TEST_F(DesktopServingTest, OneGetMemAfterAnotherCostsNoWakeOfTheDesktopsOwnLoop) {
    constexpr int kRequests = 200;
    SocketClient client(socket_, 30s);
    ASSERT_TRUE(client.connected()) << lastErr();
    const QJsonArray oneByte{0x400, 1};
    ASSERT_EQ(client.call("Get_Mem", oneByte, 30s).value("out").toObject().value("ret").toInt(-1), 1) << lastErr();
    const auto before = readsAndWrites(desktop_);
    ASSERT_TRUE(before) << "the desktop's counts of reads and writes cannot be read";
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_EQ(client.call("Get_Mem", oneByte, 30s).value("out").toObject().value("ret").toInt(-1), 1)
            << "request " << i;
    }
    const long calls = *readsAndWrites(desktop_) - *before;
    EXPECT_LT(calls, kRequests / 10) << "the desktop made " << calls << " read and write calls over " << kRequests
                                     << " reads";
    client.close();
    EXPECT_EQ(waitFor(desktop_, 10s), 0);
}

}  // namespace
}  // namespace qel::host::automation::test

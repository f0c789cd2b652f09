// The desktop program started for automation (-Automation), as a client
// finds it: its own process, its settings in a folder named on its command
// line, qelvarsim as the target. Calls that wait for the target keep every
// other client served, a client that leaves ends its own call, nothing waits
// for a person, and a start that fails ends the program with its reason.
#include "tests/host/automation/automation_process_fixture.h"

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "platform/system/write_all.h"
#include "tests/support/automation_edge_inputs.h"
#include "tests/support/desktop_start_files.h"

#include <QJsonDocument>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <thread>
#include <type_traits>
#include <variant>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;


// A port nothing listens on: bound once, then given up.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Descriptors the process holds open now.
int descriptorCount(pid_t pid) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

// The table size that leaves the process `free` more descriptors: new
// ones take the lowest numbers not open.
int tableWithRoomFor(pid_t pid, int free) {
    std::set<int> open;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        open.insert(std::atoi(it->path().filename().c_str()));
    }
    int number = 0;
    for (; free > 0; ++number) free -= open.count(number) ? 0 : 1;
    return number;
}

// A connection that only waits in the server's listen queue or in its
// table: non-blocking, so a full queue answers EAGAIN instead of holding
// the caller; -1 when the queue stayed full for `patience`.
int connectWithin(const std::filesystem::path& socket, std::chrono::milliseconds patience) {
    std::string why;
    const auto address = SocketAddress::of(socket, why);
    if (!address) return -1;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, address->get(), address->size()) == 0) return fd;
        const int why = errno;
        ::close(fd);
        if (why != EAGAIN || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class DesktopAutomationTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        // A blank in the name: the folder must reach the program as one word.
        init_ = folder_.path() / "init dir";
        std::filesystem::create_directories(init_);
    }

    // The settings the start-up dialogs would have saved for a LAN link to
    // `port`, with both start-up sheets hidden.
    void configure(int port, const std::string& coreLibrary = "libqelvardll.so") {
        qel::test::writeDefinitionFiles(init_, coreLibrary);
        const auto mcu = init_ / "dulo.mcu";
        std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n";
        char portText[16];
        std::snprintf(portText, sizeof portText, "%X", unsigned(port));
        std::ofstream(init_ / "vq_dove.ini") << "[PARLEX]\nIF=2\nIPADDR=127.0.0.1\nLANPORT=" << portText
                                             << "\n[MCU]\nPATH=" << mcu.string()
                                             << "\n[OTHER]\nHIDE=1\n[EMEM]\nNextHide=1\n[INIT]\nMULTIBOOT=1\n";
    }

    void startTarget() {
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        ASSERT_TRUE(sim_) << why;
        const auto port = sim_->tcpPort();
        ASSERT_TRUE(port) << sim_->firstLine();
        configure(*port);
    }

    // Starts the program; the test's first client waits for it to serve
    // (kStartUp), by connecting: one that came and went would end a start
    // for automation.
    pid_t startServing(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{program("qelvar")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return spawn(argv);
    }
    static constexpr auto kStartUp = 20s;

    // The target running for ever and `waiter`'s Wait_run waiting for it.
    static void runAndWait(SocketClient& waiter, SocketClient& other) {
        startRunningForEver(other);
        if (::testing::Test::HasFatalFailure()) return;
        const int waiting = waiter.send("Wait_run");
        ASSERT_TRUE(waiter.reply(waiting, 200ms).isEmpty()) << "Wait_run did not wait";
    }

    // `client`'s Get_PC, failing the test unless it is answered within a
    // second.
    static void getPcAnswersWithinASecond(SocketClient& client, const char* when) {
        const auto asked = std::chrono::steady_clock::now();
        const QJsonObject reply = client.call("Get_PC", {}, 5s);
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_EQ(reply.value("hr").toInt(-1), 0) << when;
        EXPECT_LT(took, 1s) << "Get_PC took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                            << " ms " << when;
    }

    std::filesystem::path init_;
    std::optional<qel::test::SimProcess> sim_;
};

// From PC 0 on zeroed memory no return instruction ever comes: Return_exe
// steps for ever, and only a stop ends it.
TEST_F(DesktopAutomationTest, ACallThatNeverEndsLeavesTheOtherClientsServedAndTheirStopEndsIt) {
    startTarget();
    if (HasFatalFailure()) return;
    // The folder as a word of its own after the option.
    const pid_t server = startServing({"-INITDIR", init_.string(), "-Automation"});
    SocketClient first(socket_, kStartUp);
    SocketClient other(socket_);
    ASSERT_TRUE(first.connected() && other.connected());
    ASSERT_EQ(first.call("Put_PC", {0}).value("hr").toInt(-1), 0) << lastErr();

    const int returning = first.send("Return_exe");
    // The target is being stepped, and the other client hears so.
    EXPECT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    const QJsonObject stop = other.call("Stop_exe");
    ASSERT_FALSE(stop.isEmpty()) << "Stop_exe got no answer";
    EXPECT_EQ(stop.value("out").toObject().value("ret").toInt(), 1);
    EXPECT_FALSE(first.reply(returning, 5s).isEmpty()) << "the stopped call never answered";
    EXPECT_EQ(runStateBecomes(other, kStopped, 5s), kStopped);

    // A client that leaves while its own call runs takes the call along.
    first.send("Return_exe");
    EXPECT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    first.close();
    EXPECT_EQ(runStateBecomes(other, kStopped, 5s), kStopped);
    EXPECT_EQ(other.call("Get_PC").value("hr").toInt(-1), 0);

    other.close();
    EXPECT_EQ(waitFor(server, 10s), 0) << "the program ends with its last client";
}

// A person's desktop: a box a call shows waits for OK. Meanwhile every other
// client is served, and a Stop_exe is answered. A call that waits for the
// target, served under the box, holds the other calls until it returns,
// and a Stop_exe ends it.
TEST_F(DesktopAutomationTest, WhileABoxWaitsForOkTheOtherClientsAreServedAndTheirStopAnswered) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string()});
    SocketClient waiting(socket_, kStartUp);
    SocketClient shower(socket_);
    SocketClient other(socket_);
    ASSERT_TRUE(waiting.connected() && shower.connected() && other.connected());
    // An address beyond the target's memory leaves its error behind, for
    // DispErrMsg to show in a box that nobody closes.
    ASSERT_EQ(shower.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1) << lastErr();

    // The box is the call's own.
    const int shown = shower.send("DispErrMsg");
    EXPECT_TRUE(shower.reply(shown, 500ms).isEmpty()) << "no box held DispErrMsg up";
    EXPECT_EQ(other.call("Get_PC").value("hr").toInt(-1), 0) << "no client is served under the box";
    EXPECT_FALSE(other.call("Stop_exe").isEmpty()) << "Stop_exe got no answer under the box";

    // A call that waits for the target, served under the box, holds the
    // other calls until it returns: a Stop_exe and Check_run come through,
    // and the stop ends it.
    ASSERT_EQ(other.call("Put_PC", {0}).value("hr").toInt(-1), 0);
    const int returning = waiting.send("Return_exe");
    ASSERT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    SocketClient second(socket_);
    const int read = second.send("Get_PC");
    EXPECT_TRUE(second.reply(read, 300ms).isEmpty()) << "Get_PC answered inside the return";
    const QJsonObject stop = other.call("Stop_exe");
    ASSERT_FALSE(stop.isEmpty()) << "Stop_exe got no answer during the return";
    EXPECT_EQ(stop.value("out").toObject().value("ret").toInt(), 1);
    EXPECT_FALSE(waiting.reply(returning, 5s).isEmpty()) << "the stop did not end Return_exe";
    EXPECT_EQ(second.reply(read, 5s).value("hr").toInt(-1), 0) << "Get_PC never answered after the return";

    // A second box over the first: the other clients are still served.
    ASSERT_EQ(second.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1);
    const int again = second.send("DispErrMsg");
    EXPECT_TRUE(second.reply(again, 500ms).isEmpty()) << "no box held DispErrMsg up";
    EXPECT_FALSE(other.call("Check_run").isEmpty()) << "Check_run got no answer under the box";
    EXPECT_FALSE(other.call("Get_PC").isEmpty()) << "Get_PC got no answer under the box";

    // Nobody presses OK in a test.
    ::kill(desktop, SIGKILL);
    EXPECT_EQ(waitFor(desktop, 10s), 128);
}

// Without a window nobody could close an error box: it goes to standard
// error and to the advised clients, and the call that showed it returns.
TEST_F(DesktopAutomationTest, AnErrorBoxIsWrittenOutAndTheCallReturns) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t server = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient client(socket_, kStartUp);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.call("advise").value("hr").toInt(-1), 0);
    // An address beyond the target's memory leaves its error behind.
    ASSERT_EQ(client.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1);
    const QJsonObject shown = client.call("DispErrMsg");
    ASSERT_FALSE(shown.isEmpty()) << "DispErrMsg never returned";
    std::optional<QJsonObject> message;
    for (const QJsonObject& earlier : client.takeEarlier()) {
        if (earlier.contains("message")) message = earlier;
    }
    ASSERT_TRUE(message) << "no message reached the client";
    EXPECT_EQ(message->value("title").toString(), "Error");
    EXPECT_EQ(message->value("answer").toString(), "Ok");
    const std::string text = message->value("message").toString().toStdString();
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;

    // Start-up ended before the command language started: a command line
    // is refused, not run through entry points never bound.
    EXPECT_EQ(client.call("Cmd_parse", {"sleep 2"}).value("hr").toInt(-1), 1);
    EXPECT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);
    client.close();
    EXPECT_EQ(waitFor(server, 10s), 0);
    EXPECT_NE(lastErr().find(text.substr(0, text.find('\n'))), std::string::npos) << lastErr();
}

// With the usual table of 1,024 descriptors, clients that come and go while
// another's Wait_run waits must give their descriptors back at once. A
// table filled by clients that stay leaves the connected clients served,
// and new clients are taken once there is room again.
TEST_F(DesktopAutomationTest, ClientsThatComeAndGoDuringAWaitRunGiveTheirDescriptorsBack) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    const rlimit table{1024, 1024};
    if (::prlimit(desktop, RLIMIT_NOFILE, &table, nullptr) != 0) {
        const int why = errno;
        rlimit given{};
        if (why == EPERM && ::prlimit(desktop, RLIMIT_NOFILE, nullptr, &given) == 0 && given.rlim_max < 1024) {
            GTEST_SKIP() << "needs the usual table of 1,024 descriptors, and the hard limit here is "
                         << given.rlim_max << ", which this process may not raise";
        }
        FAIL() << std::strerror(why);
    }
    SocketClient waiter(socket_, kStartUp);
    SocketClient watcher(socket_);
    ASSERT_TRUE(waiter.connected() && watcher.connected());
    runAndWait(waiter, watcher);
    if (HasFatalFailure()) return;
    const int before = descriptorCount(desktop);

    // 1,100 short clients, four at a time, as four shell loops would run.
    constexpr int kLoops = 4;
    constexpr int kPerLoop = 275;
    std::atomic<int> answered{0};
    std::atomic<int> running{kLoops};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < kLoops; ++loop) {
        loops.emplace_back([&] {
            for (int i = 0; i < kPerLoop; ++i) {
                SocketClient shortClient(socket_);
                // One left unanswered means the table is full: the rest
                // would only wait as long.
                if (shortClient.call("Check_run").value("out").toObject().value("state").toInt() != kRunning) break;
                ++answered;
            }
            --running;
        });
    }
    while (running > 0) {
        getPcAnswersWithinASecond(watcher, "while short clients come and go");
        std::this_thread::sleep_for(20ms);
    }
    for (auto& loop : loops) loop.join();
    EXPECT_EQ(answered, kLoops * kPerLoop);
    const auto settled = std::chrono::steady_clock::now() + 5s;
    while (descriptorCount(desktop) != before && std::chrono::steady_clock::now() < settled) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(descriptorCount(desktop), before);

    // Clients that stay fill a table left with three free places; the
    // next ones wait in the listen queue, which keeps the listener readable.
    constexpr int kFree = 3;
    const rlimit small{rlim_t(tableWithRoomFor(desktop, kFree)), 1024};
    ASSERT_EQ(::prlimit(desktop, RLIMIT_NOFILE, &small, nullptr), 0) << std::strerror(errno);
    std::vector<int> staying;
    while (staying.size() < 40) {
        const int fd = connectWithin(socket_, 300ms);
        if (fd < 0) break;
        staying.push_back(fd);
    }
    const auto filled = std::chrono::steady_clock::now() + 5s;
    while (descriptorCount(desktop) < before + kFree && std::chrono::steady_clock::now() < filled) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(descriptorCount(desktop), before + kFree) << "the table is not full";
    // Meanwhile the connected clients are served.
    for (int i = 0; i < 10; ++i) {
        getPcAnswersWithinASecond(watcher, "while the table is full");
        std::this_thread::sleep_for(100ms);
    }
    for (const int fd : staying) ::close(fd);
    ASSERT_EQ(::prlimit(desktop, RLIMIT_NOFILE, &table, nullptr), 0) << std::strerror(errno);

    // The listener takes new clients again, and the table empties.
    SocketClient late(socket_);
    EXPECT_EQ(late.call("Check_run").value("out").toObject().value("state").toInt(), kRunning);
    late.close();
    const auto emptied = std::chrono::steady_clock::now() + 5s;
    while (descriptorCount(desktop) != before && std::chrono::steady_clock::now() < emptied) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(descriptorCount(desktop), before);

    EXPECT_EQ(watcher.call("Stop_exe").value("hr").toInt(-1), 0);
    EXPECT_EQ(waiter.reply(1, 5s).value("hr").toInt(-1), 0) << "Wait_run never answered";
    waiter.close();
    watcher.close();
    EXPECT_EQ(waitFor(desktop, 10s), 0);
}

// The replies to `count` requests read from `fd` as they come, `pause`
// after each read of at most `chunk` bytes; fewer when the connection ended
// or nothing came for 30 s. Counted only while each reply's id is the next
// one wanted, when `ids` says so.
int readReplies(int fd, int count, bool ids, std::size_t chunk, std::chrono::milliseconds pause,
                std::atomic<int>* progress = nullptr) {
    FrameReader reader;
    std::string body;
    std::vector<char> bytes(chunk);
    int answered = 0;
    while (answered < count) {
        while (answered < count && reader.next(body) == FrameReader::Next::Message) {
            // Read by hand: parsing each reply whole would take the time
            // the desktop needs on a machine of two busy cores.
            const auto at = body.find("\"id\":");
            int id = 0;
            if (at != std::string::npos) std::from_chars(body.data() + at + 5, body.data() + body.size(), id);
            if (ids && id != answered + 1) return answered;
            ++answered;
        }
        if (progress) *progress = answered;
        if (answered == count) break;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) != 1) break;
        const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), 0);
        if (got <= 0) break;
        reader.append(std::string_view(bytes.data(), std::size_t(got)));
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    return answered;
}

// A blocking connection the test reads and writes by descriptor from two
// threads at once; -1 when none.
int blockingConnection(const std::filesystem::path& socket) {
    const int fd = connectWithin(socket, std::chrono::seconds(5));
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// 150,000 Get_Mem requests written in one go by one client, which reads its
// replies only once all are written: they are answered in turns with the
// other clients, so another client's Get_PC is answered while the queue's
// replies still come, and every one of the queue is answered, in order.
// Only Get_PC calls asked and answered while the queue's replies were
// still coming show the turns: the test fails unless many were, and when a
// call asked before half the queue was answered came back only after all
// of it. (What a call takes meanwhile is a figure, not a check: a busy
// machine's scheduler alone holds one for a fraction of a second.)
TEST_F(DesktopAutomationTest, OneClientsQueueOfRequestsHoldsNoOtherClientUp) {
    constexpr int kRequests = 150000;
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient other(socket_, kStartUp);
    ASSERT_TRUE(other.connected()) << lastErr();
    const int queue = blockingConnection(socket_);
    ASSERT_GE(queue, 0);
    std::string requests;
    for (int id = 1; id <= kRequests; ++id) {
        requests += encodeFrame(R"({"id":)" + std::to_string(id) + R"(,"method":"Get_Mem","params":[0,1]})");
    }
    ASSERT_LT(requests.size(), std::size_t(8) << 20) << "more than a client may write before it reads";
    // What a Get_PC takes on this machine now, with no queue, for the
    // figures below.
    std::chrono::milliseconds alone{0};
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(other.call("Get_PC", {}, 30s).value("hr").toInt(-1), 0);
        alone = std::max(alone, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start));
        std::this_thread::sleep_for(20ms);
    }
    std::atomic<bool> written{false};
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::atomic<int> progress{0};
    std::thread queuer([&] {
        written = system::writeAll(queue, requests.data(), requests.size());
        if (written) answered = readReplies(queue, kRequests, true, 65536, 0ms, &progress);
        done = true;
    });
    std::chrono::milliseconds slowest{0};
    int asked = 0;
    int amidQueue = 0;
    int heldBehindTheQueue = 0;
    const auto limit = std::chrono::steady_clock::now() + 180s;
    while (!done && std::chrono::steady_clock::now() < limit) {
        const auto start = std::chrono::steady_clock::now();
        const int before = progress;
        const QJsonObject reply = other.call("Get_PC", {}, 30s);
        const int after = progress;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        slowest = std::max(slowest, took);
        ++asked;
        if (reply.value("hr").toInt(-1) != 0) {
            ADD_FAILURE() << "Get_PC " << asked << " got no answer";
            break;
        }
        if (before > 0 && after < kRequests) ++amidQueue;
        if (before < kRequests / 2 && after >= kRequests) ++heldBehindTheQueue;
        std::this_thread::sleep_for(20ms);
    }
    // A write the server never takes ends here.
    ::shutdown(queue, SHUT_RDWR);
    queuer.join();
    ::close(queue);
    EXPECT_TRUE(written) << "the queue's client was dropped while it wrote";
    EXPECT_EQ(answered, kRequests) << "the queue's client was dropped or answered out of order";
    // A queue of 150,000 takes seconds; calls every 20 ms meet it many times.
    EXPECT_GE(amidQueue, 10) << "Get_PC calls answered while the queue's replies came: the turns went unseen";
    EXPECT_EQ(heldBehindTheQueue, 0) << "Get_PC calls asked before half the queue was answered that waited for "
                                        "all of it";
    RecordProperty("get_pc_amid_queue", amidQueue);
    RecordProperty("slowest_get_pc_ms", int(slowest.count()));
    RecordProperty("get_pc_calls", asked);
    RecordProperty("slowest_get_pc_alone_ms", int(alone.count()));
    other.close();
    EXPECT_EQ(waitFor(desktop, 10s), 0);
}

// A client that reads every reply as it comes is never dropped, however
// much it writes at once and however slowly it reads: 300,000 requests
// (that are not calls, so each is answered with an error) in one write.
TEST_F(DesktopAutomationTest, AClientThatReadsAsItGoesIsNeverDropped) {
    constexpr int kRequests = 300000;
    const struct {
        const char* name;
        std::size_t chunk;
        std::chrono::milliseconds pause;
    } readers[] = {
        {"a reader as fast as it can", 65536, 0ms},
        {"a reader of 64 KiB every 10 ms", 65536, 10ms},
    };
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient watcher(socket_, kStartUp);
    ASSERT_TRUE(watcher.connected()) << lastErr();
    std::string requests;
    for (int i = 0; i < kRequests; ++i) requests += encodeFrame("{}");
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        const int client = blockingConnection(socket_);
        ASSERT_GE(client, 0);
        int answered = 0;
        std::thread reading([&] {
            answered = readReplies(client, kRequests, false, reader.chunk, reader.pause);
            // A write the server no longer takes ends with the reading.
            ::shutdown(client, SHUT_RDWR);
        });
        const bool written = system::writeAll(client, requests.data(), requests.size());
        reading.join();
        EXPECT_TRUE(written) << "dropped while it wrote";
        EXPECT_EQ(answered, kRequests) << "dropped after " << answered << " replies";
        ::close(client);
    }
    EXPECT_EQ(watcher.call("Get_PC").value("hr").toInt(-1), 0);
    watcher.close();
    EXPECT_EQ(waitFor(desktop, 10s), 0);
}

// Each waiting call serves the next from its own stack frame: beyond the
// bound a call that would wait is refused at once, while calls that do not
// wait, Stop_exe among them, are still answered.
TEST_F(DesktopAutomationTest, WaitingCallsBeyondTheBoundAreRefusedAtOnce) {
    constexpr int kBound = 64;
    constexpr int kSurplus = 6;
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient watcher(socket_, kStartUp);
    ASSERT_TRUE(watcher.connected());
    startRunningForEver(watcher);
    if (HasFatalFailure()) return;

    std::vector<std::unique_ptr<SocketClient>> clients;
    for (int i = 0; i < kBound + kSurplus; ++i) {
        clients.push_back(std::make_unique<SocketClient>(socket_));
        ASSERT_TRUE(clients.back()->connected());
    }
    for (auto& client : clients) client->send("Wait_run");
    // The surplus is answered without waiting for the target.
    std::vector<bool> answered(clients.size(), false);
    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (refused < kSurplus && std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (answered[i]) continue;
            const QJsonObject reply = clients[i]->reply(1, 5ms);
            if (reply.isEmpty()) continue;
            answered[i] = true;
            const std::string error = reply.value("error").toString().toStdString();
            EXPECT_NE(error.find("too many calls wait"), std::string::npos) << error;
            ++refused;
        }
    }
    EXPECT_EQ(refused, kSurplus);
    getPcAnswersWithinASecond(watcher, "with the waiting calls at their bound");
    EXPECT_EQ(runStateBecomes(watcher, kRunning, 1s), kRunning);

    EXPECT_EQ(watcher.call("Stop_exe").value("hr").toInt(-1), 0);
    int ended = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (answered[i]) continue;
        const QJsonObject reply = clients[i]->reply(1, 10s);
        EXPECT_EQ(reply.value("hr").toInt(-1), 0)
            << "Wait_run " << i << " answered " << QJsonDocument(reply).toJson().toStdString();
        ended += reply.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(ended, kBound);
    clients.clear();
    watcher.close();
    EXPECT_EQ(waitFor(desktop, 10s), 0);
}

// A reply past the 1 MiB a message may hold is not sent; its client still
// learns which call ran.
TEST_F(DesktopAutomationTest, AReplyTooLongToSendFailsUnderItsRequestsId) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient client(socket_, kStartUp);
    ASSERT_TRUE(client.connected());
    // 60,000 values of a byte and an id of a million characters: the reply
    // needs room for both.
    const QJsonArray read{0xF80000, 60000, 1};
    ASSERT_EQ(client.call("Get_Mem_Array", read).value("hr").toInt(-1), 0) << lastErr();
    const QString id(1000000, QChar('x'));
    const QJsonObject request{{"id", id}, {"method", "Get_Mem_Array"}, {"params", read}};
    client.sendBody(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    const QJsonObject reply = client.next(10s);
    ASSERT_FALSE(reply.isEmpty()) << "no reply came";
    EXPECT_EQ(reply.value("id").toString(), id);
    const std::string error = reply.value("error").toString().toStdString();
    EXPECT_NE(error.find("1 MiB"), std::string::npos) << error;
    EXPECT_NE(error.find("the call ran"), std::string::npos) << error;
    // The connection goes on.
    EXPECT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);
    client.close();
    EXPECT_EQ(waitFor(desktop, 10s), 0);
}

// The call's inputs as the client sends them.
std::optional<QJsonArray> inputsWith(const MethodRow& row, std::size_t which, qint64 value) {
    const auto inputs = qel::test::automation_edges::inputsWith(row, which, value);
    if (!inputs) return std::nullopt;
    QJsonArray params;
    for (const auto& input : *inputs) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::int64_t>) {
                    params.append(qint64(v));
                } else if constexpr (std::is_same_v<V, std::string>) {
                    params.append(QString::fromStdString(v));
                } else if constexpr (std::is_same_v<V, std::vector<std::int32_t>>) {
                    QJsonArray values;
                    for (const std::int32_t n : v) values.append(n);
                    params.append(values);
                } else {
                    const QByteArray bytes(v.bytes.data(), qsizetype(v.bytes.size()));
                    params.append(QString::fromLatin1(bytes.toBase64()));
                }
            },
            input);
    }
    return params;
}

// Every method that takes a number, with every number of the table in each
// of its numeric inputs, over qelvarsim: each call gets S_OK or S_FALSE and
// the desktop stays up. [0, 0xFFFFFFFF] for Get_cv_data once ended it: the
// coverage array was sized from a signed count, the core wrote 512 MiB.
TEST_F(DesktopAutomationTest, EveryNumberInEveryNumericInputGetsADefinedReply) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t server = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient client(socket_, kStartUp);
    ASSERT_TRUE(client.connected());
    for (const MethodRow& row : kMethodTable) {
        // Raw blocks would reach the monitor as commands on this link, or
        // wait for bytes it never sends: their table runs over a stub.
        const std::string_view name = row.name;
        if (name == "SendBlock" || name == "ReceiveBlock") continue;
        for (std::size_t which = 0;; ++which) {
            const auto first = inputsWith(row, which, 0);
            if (!first) break;
            for (const qint64 number : qel::test::automation_edges::kNumbers) {
                const QJsonArray params = *inputsWith(row, which, number);
                const std::string call =
                    std::string(name) + QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
                const QJsonObject reply = client.call(row.name, params, 30s);
                ASSERT_FALSE(reply.isEmpty()) << call << " got no reply\n" << lastErr();
                const int hr = reply.value("hr").toInt(-1);
                EXPECT_TRUE(hr == 0 || hr == 1) << call << " " << QJsonDocument(reply).toJson().toStdString();
            }
        }
    }
    for (const QJsonArray& range : {QJsonArray{0, qint64(4294967295)}, QJsonArray{7, qint64(4294967289)}}) {
        const QJsonObject reply = client.call("Get_cv_data", range);
        EXPECT_EQ(reply.value("hr").toInt(-1), 1);
        EXPECT_TRUE(reply.value("out").toObject().isEmpty());
    }
    EXPECT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);
    client.close();
    EXPECT_EQ(waitFor(server, 20s), 0) << lastErr();
}

TEST_F(DesktopAutomationTest, AStartThatFailsEndsWithItsReasonAndStatusOne) {
    struct Case {
        const char* name;
        int port;
        const char* coreLibrary;
        const char* reason;  // on standard error, as it was shown
        const char* step;    // the start-up's own words, at the end
    };
    const Case cases[] = {
        {"a definition file naming no such library", 0, "nosuch.so", "nosuch.so is not found.",
         "a library it names did not load"},
        {"a target nobody answers for", closedPort(), "libqelvardll.so", "Can't connect with the target.",
         "the target was not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.port, c.coreLibrary);
        const Finished finished =
            run({program("qelvar"), "-INITDIR=" + init_.string(), "-Automation"}, {}, 60s);
        EXPECT_EQ(finished.status, 1) << finished.err;
        EXPECT_NE(finished.err.find(c.reason), std::string::npos) << finished.err;
        EXPECT_NE(finished.err.find("start-up failed"), std::string::npos) << finished.err;
        EXPECT_NE(finished.err.find(c.step), std::string::npos) << finished.err;
        EXPECT_FALSE(std::filesystem::exists(socket_));
    }
}

}  // namespace
}  // namespace qel::host::automation::test

#include "platform/ipc/named_event.h"
#include "platform/window/message_pump.h"
#include "sim_peer.h"
#include "tests/support/sim_process.h"
#include "transport/sim/mailbox.h"
#include "transport/sim/sim_transport.h"
#include "transport/sim_mailbox_layout.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::ipc::NamedEvent;
using qel::transport::Mailbox;
using qel::transport::SimTransport;
using qel::transport::SimulatorLauncher;

// The simulator side in a forked process, ready when constructed.
class ForkedPeer {
public:
    ForkedPeer(std::string_view name, PeerOptions options) {
        child_ = std::make_unique<ChildProcess>([&] {
            options.ready = [&] { ready_.post(); };
            return runSimPeer(name, options);
        });
        EXPECT_EQ(ready_.await(), '!');
    }
    // The simulator leaves once its client has gone.
    ~ForkedPeer() { child_->wait(); }
    int wait() { return child_->wait(); }

private:
    StepPipe ready_;
    std::unique_ptr<ChildProcess> child_;
};

PeerOptions peerIn(PeerMode mode, std::string flood = {}) {
    PeerOptions options;
    options.mode = mode;
    options.flood = std::move(flood);
    return options;
}

// The simulator side in this process, for looking into the mailboxes.
struct InProcessServer {
    explicit InProcessServer(const qel::simlink::SimulatorNames& names)
        : toServer(Mailbox::open(names.clientToServer)),
          fromServer(Mailbox::open(names.serverToClient)),
          send(NamedEvent::createOrOpen(names.sendEvent)),
          receive(NamedEvent::createOrOpen(names.receiveEvent)),
          send1(NamedEvent::createOrOpen(names.send1Event)),
          receive1(NamedEvent::createOrOpen(names.receive1Event)) {
        fromServer->setServerState(qel::simlink::kServerReady);
    }
    void put(const std::string& bytes) {
        std::memcpy(fromServer->data().data(), bytes.data(), bytes.size());
        fromServer->setLength(static_cast<std::uint32_t>(bytes.size()));
        receive->set();
    }
    std::string held() const {
        return {reinterpret_cast<const char*>(fromServer->data().data()), fromServer->length()};
    }
    std::optional<Mailbox> toServer, fromServer;
    std::optional<NamedEvent> send, receive, send1, receive1;
};

// A link that never starts a program and gives up after 100 ms.
std::unique_ptr<SimTransport> quickLink(std::vector<std::filesystem::path> folders = {}) {
    auto link = std::make_unique<SimTransport>(SimulatorLauncher(std::move(folders)));
    link->setTimeOutMilliseconds(100ms);
    return link;
}

class SimLink : public TransportTest {};

TEST_F(SimLink, BlocksTravelThroughTheMailboxesOfARunningSimulator) {
    for (const char* name : {"SIMA", "sima", "SiMb"}) {
        ForkedPeer peer(name, {});
        std::string text = name;
        ASSERT_EQ(COM_Open(3, text.data(), 0), 1) << name;
        int kind = -1;
        EXPECT_EQ(COM_Is_Open(&kind), 1);
        EXPECT_EQ(kind, 0);  // the simulator link keeps no kind
        EXPECT_EQ(COM_SetTimeOut(5), 1);

        EXPECT_EQ(COM_SendBlock("(3300100)", 9), 1);
        char reply[9];
        EXPECT_EQ(COM_ReceiveBlock(reply, 9), 1);
        EXPECT_EQ(std::string(reply, 9), "(3300100)");
        int pending = 1;
        EXPECT_EQ(COM_ReceivePolling(&pending), 1);
        EXPECT_EQ(pending, 0);

        EXPECT_EQ(COM_Close(), 1);
        EXPECT_EQ(peer.wait(), 0) << "the simulator sees the client leave";
    }
}

TEST_F(SimLink, LongSendTravelsInBlocksEachTakenBeforeTheNext) {
    ForkedPeer peer("SIMC", peerIn(PeerMode::BlockSizes));
    std::string text = "SIMC";
    ASSERT_EQ(COM_Open(3, text.data(), 0), 1);
    const std::string block(50000, 'b');
    EXPECT_EQ(COM_SendBlock(block.data(), static_cast<int>(block.size())), 1);
    // The answers come as the blocks are taken; short reads are normal.
    const std::string expected = "20480;20480;9040;";
    std::string got;
    while (got.size() < expected.size()) {
        char buffer[32];
        const int asked = static_cast<int>(expected.size() - got.size());
        const int ok = COM_ReceiveBlock(buffer, asked);
        ASSERT_TRUE(ok || COM_GetLastError() == kShortBlock) << COM_GetLastError();
        int count = 0;
        COM_Return_data_size(&count);
        got.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(COM_Close(), 1);
}

TEST_F(SimLink, PartialReceiveLeavesTheRestAtTheStartAndSignalsOnlyWhenEmptied) {
    InProcessServer server(*qel::simlink::findSimulator("SIMD"));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "simd", 0), 1);
    EXPECT_EQ(server.toServer->attachCount(), 1);
    server.put("0123456789abcdefghijklmno");  // 25 bytes

    char buffer[30];
    EXPECT_EQ(link->Receive(buffer, 10), 1);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(server.held(), "abcdefghijklmno");
    EXPECT_FALSE(server.send1->wait(0ms));

    EXPECT_EQ(link->Receive(buffer, 15), 1);
    EXPECT_EQ(std::string(buffer, 15), "abcdefghijklmno");
    EXPECT_EQ(server.fromServer->length(), 0u);
    EXPECT_TRUE(server.send1->wait(0ms));

    server.put("0123456789abcdefghijklmno");
    EXPECT_EQ(link->Receive(buffer, 30), 0);
    EXPECT_EQ(link->lastError(), kShortBlock);
    EXPECT_EQ(link->lastReceiveSize(), 25);
    EXPECT_EQ(server.fromServer->length(), 0u);
    EXPECT_TRUE(server.send1->wait(0ms));

    EXPECT_EQ(link->Close(), 1);
    EXPECT_EQ(server.toServer->attachCount(), 0);
}

// Stands for the user interface: what it runs while the link waits may be
// exactly what produces the answer.
class AnsweringPump final : public qel::win::MessagePump {
public:
    explicit AnsweringPump(InProcessServer& server) : server_(server) {}
    void pumpPending() override {
        if (++calls == 3) server_.put("late");
    }
    bool queueEmpty() const override { return true; }
    int calls = 0;

private:
    InProcessServer& server_;
};

TEST_F(SimLink, WindowMessagesKeepFlowingWhileTheLinkWaits) {
    InProcessServer server(*qel::simlink::findSimulator("SIMF"));
    auto link = quickLink();
    link->setTimeOutMilliseconds(2s);
    ASSERT_EQ(link->Open(3, "SIMF", 0), 1);
    AnsweringPump pump(server);
    qel::win::setMessagePump(&pump);
    char buffer[4];
    const int result = link->Receive(buffer, 4);
    qel::win::setMessagePump(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(buffer, 4), "late");
    EXPECT_GE(pump.calls, 3);
}

TEST_F(SimLink, LengthBeyondTheDataAreaIsRefusedWithoutCopying) {
    InProcessServer server(*qel::simlink::findSimulator("SIME"));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "SIME", 0), 1);
    server.fromServer->setLength(qel::simlink::kDataCapacity + 1);
    std::vector<char> buffer(qel::simlink::kDataCapacity + 64);
    EXPECT_EQ(link->Receive(buffer.data(), static_cast<int>(buffer.size())), 0);
    EXPECT_EQ(link->lastError(), kCannotReceive);
    EXPECT_EQ(server.fromServer->length(), 0u);
}

TEST_F(SimLink, SimulatorThatNeverAnswersOrTakesEndsTheWaitsWith16007) {
    ForkedPeer peer("SIMF", peerIn(PeerMode::Stall));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "SIMF", 0), 1);
    char buffer[4];
    const struct {
        const char* what;
        std::function<int()> call;
    } cases[] = {
        {"receive", [&] { return link->Receive(buffer, 4); }},
        {"send of two blocks", [&] {
             const std::string block(30000, 's');
             return link->Send(block.data(), static_cast<int>(block.size()));
         }},
        {"send behind a block not taken", [&] { return link->Send("x", 1); }},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(link->lastError(), kTimeOut) << c.what;
        EXPECT_GE(elapsedSince(start), 100ms) << c.what;
        EXPECT_LT(elapsedSince(start), 1s) << c.what;
    }
    EXPECT_EQ(link->Close(), 1);
    EXPECT_EQ(peer.wait(), 0);
}

TEST_F(SimLink, SimulatorThatLeavesMidConversationNeverHangsTheLink) {
    ForkedPeer peer("SIMG", peerIn(PeerMode::TakeOneThenExit));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "SIMG", 0), 1);
    EXPECT_EQ(link->Send("(00)", 4), 1);
    EXPECT_EQ(peer.wait(), 0);
    char buffer[4];
    EXPECT_EQ(link->Receive(buffer, 4), 0);
    EXPECT_EQ(link->lastError(), kTimeOut);
}

TEST_F(SimLink, FloodIsReadInTheSizesAsked) {
    std::string flood;
    for (int i = 0; i < 50000; ++i) flood += static_cast<char>('a' + i % 23);
    ForkedPeer peer("SIMA", peerIn(PeerMode::Echo, flood));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "SIMA", 0), 1);
    std::string got;
    char buffer[2048 + 1];
    buffer[2048] = 0x5A;
    while (got.size() < flood.size()) {
        const int ok = link->Receive(buffer, 2048);
        ASSERT_TRUE(ok || link->lastError() == kShortBlock) << link->lastError();
        got.append(buffer, static_cast<std::size_t>(link->lastReceiveSize()));
    }
    EXPECT_EQ(got, flood);
    EXPECT_EQ(buffer[2048], 0x5A);
}

TEST_F(SimLink, LockWordKeptByTheOtherSideEndsTheCallAtTheTimeOut) {
    InProcessServer server(*qel::simlink::findSimulator("SIMB"));
    auto link = quickLink();
    ASSERT_EQ(link->Open(3, "SIMB", 0), 1);
    const qel::transport::Deadline forever{1h};
    ASSERT_TRUE(server.toServer->lock(forever));
    ASSERT_TRUE(server.fromServer->lock(forever));
    EXPECT_EQ(link->Send("x", 1), 0);
    EXPECT_EQ(link->lastError(), kTimeOut);
    server.fromServer->setLength(3);
    char buffer[3];
    EXPECT_EQ(link->Receive(buffer, 3), 0);
    EXPECT_EQ(link->lastError(), kTimeOut);
}

// The simulator hands out a reply as room in its mailbox allows and takes
// the next command only once the reply is out, as a monitor does; a client
// whose read of a long reply broke off (a target that stood still past the
// time-out) sends its next command with the rest still on its way. That
// send goes, and what is received after it is the rest of the long reply,
// then the new command's, nothing lost.
TEST_F(SimLink, ASendGoesWhileTheSimulatorWaitsForItsLongReplyToBeRead) {
    std::string why;
    auto sim = qel::test::SimProcess::start("SIMG", {}, why);
    ASSERT_TRUE(sim) << why;
    ASSERT_EQ(sim->firstLine(), "serving SIMG");
    std::string text = "SIMG";
    // Long enough for a busy machine's simulator; the waits the fault
    // makes run out, the rest end as soon as the bytes are there.
    ASSERT_EQ(COM_SetTimeOut(8), 1);
    ASSERT_EQ(COM_Open(3, text.data(), 0), 1) << COM_GetLastError();
    // `count` bytes, or what came before the link fell silent.
    const auto receive = [](std::size_t count) {
        std::string got;
        while (got.size() < count) {
            char buffer[2048];
            const int asked = static_cast<int>(std::min(sizeof buffer, count - got.size()));
            const int whole = COM_ReceiveBlock(buffer, asked);
            int size = 0;
            COM_Return_data_size(&size);
            if (!whole && COM_GetLastError() != kShortBlock) break;
            got.append(buffer, whole ? static_cast<std::size_t>(asked) : static_cast<std::size_t>(std::clamp(size, 0, asked)));
        }
        return got;
    };
    // A dump's reply: its data, then the two digits that bring their sum to 0.
    const auto dumpReply = [](const std::string& data) {
        unsigned sum = 0;
        for (const char c : data) sum += static_cast<unsigned char>(c);
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", (0u - sum) & 0xFFu);
        return "(0" + data + digits + ")";
    };
    constexpr char kFillLong[] = "(42" "340000" "FFFF" "0" "0055)";
    constexpr char kFillShort[] = "(42" "300000" "0004" "0" "00A1)";
    ASSERT_EQ(COM_SendBlock(kFillLong, int(std::strlen(kFillLong))), 1);
    ASSERT_EQ(COM_SendBlock(kFillShort, int(std::strlen(kFillShort))), 1);
    ASSERT_EQ(receive(6), "(0)(0)");

    constexpr char kDumpLong[] = "(41" "340000" "0" "FFFF)";
    ASSERT_EQ(COM_SendBlock(kDumpLong, int(std::strlen(kDumpLong))), 1);
    // The sign that the simulator waits: its mailbox to us is full.
    const auto toUs = Mailbox::open(qel::simlink::findSimulator("SIMG")->serverToClient);
    ASSERT_TRUE(toUs);
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (toUs->length() < qel::simlink::kDataCapacity && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(toUs->length(), qel::simlink::kDataCapacity) << "the simulator never filled its mailbox";

    constexpr char kDumpShort[] = "(41" "300000" "0" "0004)";
    EXPECT_EQ(COM_SendBlock(kDumpShort, int(std::strlen(kDumpShort))), 1) << COM_GetLastError();
    const std::string expected = dumpReply(std::string(0xFFFF, '\x55')) + dumpReply(std::string(4, '\xA1'));
    const std::string got = receive(expected.size());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the replies came otherwise";
    EXPECT_EQ(COM_Close(), 1);
}

// A simulator that keeps putting bytes for us while a send waits for it to
// take a block, as if its reply had no end: the link keeps at most its
// store's bound of them, and the mailbox holds the next ones; the simulator
// then finds no room, and the send ends with the time-out's error when its
// time-out runs out. What the link then gives are the first bytes the
// simulator put, in order, nothing lost and nothing more.
TEST_F(SimLink, ASimulatorThatTalksOnWhileASendWaitsFillsTheStoreNoFurtherThanItsBound) {
    constexpr std::size_t kStore = std::size_t(1) << 20;
    // The talker's own end, taken or not: well past the store and the mailbox.
    constexpr std::size_t kTalked = 3 * kStore;
    using qel::simlink::kDataCapacity;
    InProcessServer server(*qel::simlink::findSimulator("SIMC"));
    auto link = quickLink();
    link->setTimeOutMilliseconds(2s);
    ASSERT_EQ(link->Open(3, "SIMC", 0), 1);
    const auto byteAt = [](std::size_t i) { return static_cast<char>('a' + i % 23); };
    std::atomic<bool> sendEnded{false};
    std::atomic<std::size_t> put{0};
    std::thread talker([&] {
        Mailbox& box = *server.fromServer;
        while (!sendEnded && put < kTalked) {
            if (box.tryLock()) {
                const std::size_t held = box.length();
                const std::size_t room = std::min(kDataCapacity - held, kTalked - put);
                for (std::size_t i = 0; i < room; ++i) box.data()[held + i] = std::byte(byteAt(put + i));
                box.setLength(static_cast<std::uint32_t>(held + room));
                box.unlock();
                put += room;
                if (room > 0) server.receive->set();
            }
            // The link's sign that it made room, or a look now and then.
            server.send1->wait(1ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const int sent = link->Send("(00)", 4);
    const auto took = elapsedSince(start);
    sendEnded = true;
    talker.join();
    EXPECT_EQ(sent, 0) << "the block was never taken";
    EXPECT_EQ(link->lastError(), kTimeOut);
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(put.load(), kStore + kDataCapacity) << "the talker found room past the store and the mailbox";

    std::string got;
    std::vector<char> buffer(65536);
    int pending = 0;
    while (got.size() <= kTalked && link->Poll(&pending) == 1 && pending) {
        const int whole = link->Receive(buffer.data(), static_cast<int>(buffer.size()));
        ASSERT_TRUE(whole || link->lastError() == kShortBlock) << link->lastError();
        got.append(buffer.data(), static_cast<std::size_t>(link->lastReceiveSize()));
    }
    ASSERT_EQ(got.size(), kStore + kDataCapacity);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], byteAt(i)) << "byte " << i;
    EXPECT_EQ(link->Close(), 1);
}

TEST_F(SimLink, OpenStartsTheSimulatorProgramWhenNoneRuns) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("sim-programs-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(QELVAR_SIM_PEER, folder / "SIMC");
    auto link = std::make_unique<SimTransport>(SimulatorLauncher({folder}));
    link->setTimeOutMilliseconds(5s);
    // Started as "simc"; no such file, so the table's spelling is found.
    EXPECT_EQ(link->Open(3, "simc", 0), 1);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(link->Send("hello", 5), 1);
    char reply[5];
    EXPECT_EQ(link->Receive(reply, 5), 1);
    EXPECT_EQ(std::string(reply, 5), "hello");
    EXPECT_EQ(link->Close(), 1);
}

TEST_F(SimLink, SimulatorThatCannotBeStartedOrNeverGetsReadyFailsTheOpen) {
    auto nowhere = quickLink();
    EXPECT_EQ(nowhere->Open(3, "SIMD", 0), 0);
    EXPECT_EQ(nowhere->lastError(), kCannotConnect);

    const auto folder =
        std::filesystem::temp_directory_path() / ("sim-silent-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/bin/true", folder / "SIMD");
    auto silent = quickLink({folder});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(silent->Open(3, "SIMD", 0), 0);
    EXPECT_EQ(silent->lastError(), kCannotConnect);
    EXPECT_LT(elapsedSince(start), 1s);
    std::filesystem::remove_all(folder);
}

TEST_F(SimLink, CallsOnAClosedLinkGive16004) {
    auto link = quickLink();
    char buffer[1];
    int pending = 0;
    EXPECT_EQ(link->Close(), 0);
    EXPECT_EQ(link->lastError(), kNotConnected);
    EXPECT_EQ(link->Send("x", 1), 0);
    EXPECT_EQ(link->Receive(buffer, 1), 0);
    EXPECT_EQ(link->Poll(&pending), 0);
    EXPECT_EQ(link->lastError(), kNotConnected);
}

}  // namespace
}  // namespace qel::testing

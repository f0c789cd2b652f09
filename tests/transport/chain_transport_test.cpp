/*
 * Runs the parallel-port chain link and the DSP link against a simulator process that serves three
 * emulators on one port. Tests open a link by emulator index, take the port with Lock, exchange
 * commands and give it back with UnLock; a transfer without the lock is refused. Since an index
 * belongs to one process while the port is shared in turns, several tests run a second process and
 * keep the two in step through pipes. The rest look at what is left after a killed holder, a
 * vanished simulator or a refused open.
 */
#include "platform/window/window_registry.h"
#include "tests/support/sim_process.h"
#include "transport/chain/dc_transport.h"
#include "transport/chain/dsp_transport.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <csignal>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::DcTransport;
using qel::transport::DspTransport;

// The emulator index travels in the text argument's place.
const char* emulator(std::uintptr_t index) { return reinterpret_cast<const char*>(index); }

// A command and its whole reply on a locked link.
template <typename Link>
std::string command(Link& link, const std::string& frame, std::size_t replySize) {
    if (link.Send(frame.data(), int(frame.size())) != 1) return "<send failed>";
    std::string reply;
    char buffer[2048];
    // A reply may arrive in pieces, so receiving goes on until the expected size is reached.
    while (reply.size() < replySize) {
        // The request for 2048 bytes is larger than the replies of 3 and 6 bytes expected here.
        // Receive then returns 0 with kShortBlock although bytes have arrived, so that error must
        // not end the loop.
        if (!link.Receive(buffer, 2048) && link.lastError() != kShortBlock) return reply + "<receive failed>";
        reply.append(buffer, std::size_t(link.lastReceiveSize()));
    }
    return reply;
}

// fill("0034") gives "(42002000000100034)"; the tests expect "(0)" back and then find 0x34 in the
// dump.
std::string fill(const char* value) { return std::string("(42" "002000" "0001" "0") + value + ")"; }
// The reply is 6 bytes: two in front, the one byte asked for at index 2, and three behind.
const std::string kDump = "(41" "002000" "0" "0001)";

class ChainLink : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        std::string why;
        // The assertion on the next line leaves SetUp if the start failed, so an empty optional is
        // not dereferenced for its first line.
        sim_ = test::SimProcess::start("qelvarsim", {"--lpt", "378", "--chain", "3"}, why);
        ASSERT_TRUE(sim_) << why;
        ASSERT_EQ(sim_->firstLine(), "serving Tlptdrv2\\isa\\io378");
    }
    // Static, so that the capture-free lambdas run in child processes can call it. The time-out is
    // set before Open and so is already in force during it.
    static int open(DcTransport& link, std::uintptr_t index, int kind = 12) {
        link.setTimeOutMilliseconds(1s);
        return link.Open(kind, emulator(index), 0x378);
    }
    // Optional, so that a test can end the simulator midway with reset().
    std::optional<test::SimProcess> sim_;
};

TEST_F(ChainLink, TransfersNeedTheLockAndAPollLeavesItAsItWas) {
    DcTransport link;
    ASSERT_EQ(open(link, 0), 1);
    EXPECT_EQ(link.openKind(), 12);
    EXPECT_EQ(link.Send("(00)", 4), 0);
    EXPECT_EQ(link.lastError(), kConnectionClosed);
    char buffer[8];
    EXPECT_EQ(link.Receive(buffer, 8), 0);
    EXPECT_EQ(link.lastError(), kConnectionClosed);
    // Starts at 1 so that the 0 expected below must have been written by Poll.
    int pending = 1;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0);
    EXPECT_FALSE(link.locked());

    ASSERT_EQ(link.Lock(), 1);
    EXPECT_EQ(link.Lock(), 1) << "locking twice is harmless";
    ASSERT_EQ(link.Send(fill("0034").data(), int(fill("0034").size())), 1);
    EXPECT_EQ(link.Poll(&pending), 1);
    // The reply to the fill is still unread, so Poll now reports waiting data.
    EXPECT_EQ(pending, 1);
    EXPECT_TRUE(link.locked());
    EXPECT_EQ(link.UnLock(), 1);
    EXPECT_EQ(link.UnLock(), 1);
    EXPECT_EQ(link.Close(), 1);
}

// A lock waiting while another link has the port keeps the message pump
// going: the port given back by a handler its wait delivers is taken at once.
TEST_F(ChainLink, ALockWaitingForThePortServesEventsMeanwhile) {
    DcTransport holder;
    ASSERT_EQ(open(holder, 0), 1);
    DcTransport waiter;
    ASSERT_EQ(open(waiter, 1), 1);
    // Far above the 10 seconds checked below: a lock that did not serve the message would wait 30
    // seconds and miss that bound.
    waiter.setTimeOutMilliseconds(30s);
    ASSERT_EQ(holder.Lock(), 1);
    int delivered = 0;
    // Both links live on this one thread, which is about to block in waiter.Lock(). The port can
    // be released only if that wait runs this handler.
    auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
        ++delivered;
        holder.UnLock();
        return 0;
    });
    win::postMessage(window.handle(), 0x400, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waiter.Lock(), 1);
    EXPECT_EQ(delivered, 1) << "the posted message waited for the lock";
    EXPECT_LT(elapsedSince(start), 10s) << "the lock waited out its time-out";
    EXPECT_EQ(waiter.UnLock(), 1);
}

TEST_F(ChainLink, TheInterfaceCarriesTheIndexAndTheLock) {
    // The index 2 crosses the interface as a pointer value; the cast is there because COM_Open
    // takes a non-const char*.
    ASSERT_EQ(COM_Open(13, const_cast<char*>(emulator(2)), 0x378), 1) << COM_GetLastError();
    int kind = 0;
    EXPECT_EQ(COM_Is_Open(&kind), 1);
    EXPECT_EQ(kind, 13);
    EXPECT_EQ(COM_SendBlock("(00)", 4), 0);
    EXPECT_EQ(COM_GetLastError(), kConnectionClosed);
    ASSERT_EQ(COM_Lock(), 1);
    const std::string frame = fill("0034");
    EXPECT_EQ(COM_SendBlock(frame.data(), int(frame.size())), 1);
    EXPECT_EQ(COM_UnLock(), 1);
    EXPECT_EQ(COM_Close(), 1);
}

TEST_F(ChainLink, EachIndexIsOneProcesssAndTheChainMustReachIt) {
    DcTransport link;
    ASSERT_EQ(open(link, 1), 1);
    // The exit code tells which step failed, 0 meaning none. The parent holds index 1 throughout,
    // so the child is refused that one but can open index 2.
    EXPECT_EQ(ChildProcess([] {
                  DcTransport same;
                  if (open(same, 1) != 0 || same.lastError() != kTargetInUse) return 1;
                  DcTransport other;
                  if (open(other, 2) != 1) return 2;
                  // Three emulators: index 3 is past the end of the chain.
                  DcTransport past;
                  if (open(past, 3) != 0 || past.lastError() != kCannotConnect) return 3;
                  // Index 3 is looked for on the chain and not found; index 4 is refused with a
                  // different error, kWrongKind.
                  DcTransport beyond;
                  if (open(beyond, 4) != 0 || beyond.lastError() != kWrongKind) return 4;
                  return 0;
              }).wait(),
              0);
    DcTransport badBase;
    EXPECT_EQ(badBase.Open(12, emulator(2), 0x3BC), 0);
    EXPECT_EQ(badBase.lastError(), kBadSetting);
}

// Both processes write to the same address, the parent 0x34 on index 0 and the child 0x56 on index
// 1, and then read it back. The child writes between the parent's write and read, so a shared
// memory would show the parent 0x56. The characters '1', '2' and '3' pass the turn, and each side
// unlocks before posting.
TEST_F(ChainLink, TwoProcessesTakeTurnsEachOnItsOwnBoard) {
    StepPipe toChild;
    StepPipe toParent;
    DcTransport link;
    ASSERT_EQ(open(link, 0), 1);
    ChildProcess child([&] {
        DcTransport mine;
        if (open(mine, 1, 14) != 1) return 1;
        if (toChild.await() != '1') return 2;
        if (mine.Lock() != 1 || command(mine, fill("0056"), 3) != "(0)" || mine.UnLock() != 1) return 3;
        toParent.post('2');
        if (toChild.await() != '3') return 4;
        if (mine.Lock() != 1) return 5;
        const std::string dump = command(mine, kDump, 6);
        mine.UnLock();
        // The size is checked first, so a failed command's text is not indexed as a dump.
        return dump.size() == 6 && dump[2] == 0x56 ? 0 : 6;
    });
    ASSERT_EQ(link.Lock(), 1);
    EXPECT_EQ(command(link, fill("0034"), 3), "(0)");
    ASSERT_EQ(link.UnLock(), 1);
    toChild.post('1');
    ASSERT_EQ(toParent.await(), '2');
    ASSERT_EQ(link.Lock(), 1);
    const std::string dump = command(link, kDump, 6);
    ASSERT_EQ(dump.size(), 6u) << dump;
    EXPECT_EQ(dump[2], 0x34) << "this board kept its own memory";
    ASSERT_EQ(link.UnLock(), 1);
    toChild.post('3');
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(ChainLink, ALockHeldElsewhereTimesOutAndAKilledHolderFreesThePort) {
    DcTransport link;
    ASSERT_EQ(open(link, 0), 1);
    StepPipe toParent;
    ChildProcess holder([&] {
        DcTransport mine;
        if (open(mine, 1) != 1 || mine.Lock() != 1) return 1;
        toParent.post('L');
        // Keeps the lock held until the parent kills this process.
        for (;;) pause();
    });
    // Waiting for 'L' makes sure the child has the lock before the parent tries for it.
    ASSERT_EQ(toParent.await(), 'L');
    link.setTimeOutMilliseconds(100ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Lock(), 0);
    EXPECT_EQ(link.lastError(), kTimeOut);
    EXPECT_GE(elapsedSince(start), 100ms);

    ::kill(holder.pid(), SIGKILL);
    // Waiting for the child first ensures that it is gone before the lock is tried again; a child
    // ended by a signal gives -1.
    EXPECT_EQ(holder.wait(), -1);
    link.setTimeOutMilliseconds(1s);
    ASSERT_EQ(link.Lock(), 1) << "the dead holder's turn ended with it";
    EXPECT_EQ(command(link, fill("0012"), 3), "(0)");
    EXPECT_EQ(link.Close(), 1);
    DcTransport again;
    EXPECT_EQ(open(again, 1), 1) << "and its emulator is free";
}

TEST_F(ChainLink, AFailedCloseStillFreesTheEmulator) {
    DcTransport link;
    ASSERT_EQ(open(link, 2), 1);
    ASSERT_EQ(link.Lock(), 1);
    // With the simulator gone Close fails, yet it must still release index 2. If it did not, the
    // open below would report kTargetInUse instead of kCannotConnect.
    sim_.reset();
    EXPECT_EQ(link.Close(), 0);
    EXPECT_EQ(link.lastError(), kConnectionClosed);
    DcTransport again;
    EXPECT_EQ(open(again, 2), 0);
    EXPECT_EQ(again.lastError(), kCannotConnect) << "past the emulator's semaphore: only the device is missing";
}

TEST_F(ChainLink, TheDspLinkTakesTurnsOnThePortToo) {
    DspTransport link;
    link.setTimeOutMilliseconds(1s);
    // Kind 21 with port 0xFFFF leaves the choice to the link, which then reports the kind it
    // settled on, 17.
    ASSERT_EQ(link.Open(21, nullptr, 0xFFFF), 1);
    EXPECT_EQ(link.openKind(), 17) << "the driver's best mode is EPP";
    EXPECT_EQ(link.Send("(00)", 4), 0);
    EXPECT_EQ(link.lastError(), kConnectionClosed);
    ASSERT_EQ(link.Lock(), 1);
    // The DSP link needs the port during Open itself, so another process already fails there,
    // after its 100 ms, and not at Lock.
    EXPECT_EQ(ChildProcess([] {
                  DspTransport other;
                  other.setTimeOutMilliseconds(100ms);
                  if (other.Open(20, nullptr, 0x378) != 0 || other.lastError() != kCannotConnect) return 1;
                  return 0;
              }).wait(),
              0)
        << "the port is taken while locked";
    EXPECT_EQ(link.UnLock(), 1);
    // The first link is still open but unlocked, which is enough for another process to open and
    // lock the port.
    EXPECT_EQ(ChildProcess([] {
                  DspTransport other;
                  other.setTimeOutMilliseconds(100ms);
                  if (other.Open(20, nullptr, 0x378) != 1 || other.Lock() != 1) return 1;
                  return other.openKind() == 20 ? 0 : 2;
              }).wait(),
              0);
    DspTransport wrong;
    EXPECT_EQ(wrong.Open(16, nullptr, 0x378), 0);
    EXPECT_EQ(wrong.lastError(), kWrongKind);
}

}  // namespace
}  // namespace qel::testing

/*
 * Runs the USB link against a scripted device that records each request, and once against a
 * simulator in a process of its own. A test sets switches or queues reads in the script, drives
 * the link through open, send, receive, poll and close, then checks the results, the last-error
 * numbers and, where they matter, the requests the device saw. The script's mutex is shared
 * between the test and the device's answers, so a held read can be let go while the link is still
 * being driven.
 */
#include "late_read_check.h"
#include "platform/ui/recording_ui_services.h"
#include "scripted_device.h"
#include "tests/support/sim_process.h"
#include "transport/transport_error.h"
#include "transport/usb/usb_requests.h"
#include "transport/usb/usb_transport.h"
#include "transport_fixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::UsbTransport;
namespace usb = qel::transport::usb;
using device::DeviceReply;
using device::DeviceRequest;

// A USB device whose reads deliver what the test queued, with switches for
// the ways a device can let the link down.
struct UsbScript {
    std::mutex mutex;
    // An entry leaves the queue when a read is answered, so the queue's front is what the device
    // still holds.
    std::vector<std::vector<std::uint8_t>> reads;  // one per bulk read
    // Last pipe selected, -1 before any selection; the script takes writes on pipe 1 and reads on
    // pipe 0, and a refused selection leaves it as it was.
    int pipe = -1;
    std::atomic<bool> refuseOpen{false};
    std::atomic<bool> refusePipe{false};
    std::atomic<bool> refuseVendor{false};
    std::atomic<std::uint32_t> vendorReplySize{0};  // 0: as asked
    std::atomic<bool> dataWaiting{false};
    // The next bulk read is answered only once the test lets it go (or,
    // should the test never do so, after a bound), as by a device that
    // stood still meanwhile.
    bool holdRead = false;
    bool letGo = false;
    std::condition_variable released;

    // Wakes a read held by holdRead. letGo is set under the mutex and stays set, so a release that
    // comes before the read starts waiting is not lost.
    void release() {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        released.notify_all();
    }

    // Answers one request as the device. An empty DeviceReply is a refusal, whereas {true, {}} is
    // a success that carries no bytes; the link's handling of both is tested.
    DeviceReply answer(const DeviceRequest& r) {
        std::unique_lock lock(mutex);
        switch (r.code) {
        case usb::control::kSelectPipe:
            if (refusePipe) return {};
            pipe = r.data.at(0);
            return {true, {}};
        case usb::control::kBulkWrite: return {pipe == 1, {}};
        case usb::control::kBulkRead: {
            if (pipe != 0) return {};
            // The exchange makes the hold count for one read only. Waiting gives up the mutex,
            // without which release() could not get in; the bytes leave the queue only after the
            // wait, so even a late answer takes them from the device.
            if (std::exchange(holdRead, false)) released.wait_for(lock, 10s, [this] { return letGo; });
            if (reads.empty()) return {true, {}};
            auto data = reads.front();
            reads.erase(reads.begin());
            return {true, data};
        }
        case usb::control::kVendor: {
            if (refuseVendor) return {};
            // Zero bytes as many as the request allows, unless the test sets a size; only the
            // first byte then carries the answer.
            std::vector<std::uint8_t> reply(vendorReplySize ? vendorReplySize.load() : r.replyLimit, 0);
            if (r.data.at(1) == usb::kNotify) reply.at(0) = refuseOpen ? 0 : 1;
            if (r.data.at(1) == usb::kDataWaiting) reply.at(0) = dataWaiting ? 1 : 0;
            return {true, reply};
        }
        default: return {};
        }
    }
    void queueRead(std::size_t size, std::uint8_t fill = 0x33) {
        std::lock_guard lock(mutex);
        reads.emplace_back(size, fill);
    }
};

class UsbLink : public TransportTest {
protected:
    // The base goes first because it sets up the private IPC scope, which has to be in place
    // before the device publishes its name; hence the optional, filled only here.
    void SetUp() override {
        TransportTest::SetUp();
        scripted.emplace(usb::kDeviceName, [this](const DeviceRequest& r) { return script.answer(r); });
        ASSERT_TRUE(scripted->serving());
    }
    // The device goes before the base's teardown, which waits about three seconds at most for IPC
    // objects to vanish and then expects none.
    void TearDown() override {
        scripted.reset();
        TransportTest::TearDown();
    }
    UsbScript script;
    // Declared after script, so it is destroyed first: its handler reads script through this.
    std::optional<ScriptedDevice> scripted;
};

TEST_F(UsbLink, ABlockGoesDownTheWritePipeInChunksOf4096) {
    UsbTransport link;
    ASSERT_EQ(link.Open(11, nullptr, 0), 1);
    EXPECT_TRUE(scripted->requests().empty()) << "number 0: no vendor request";
    std::string block(10000, '\0');
    // The pattern runs through all 256 byte values before it repeats, so a byte lost or doubled
    // where two chunks meet shows in the comparison below.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
    ASSERT_EQ(link.Send(block.data(), 10000), 1);
    using T = std::vector<std::pair<std::uint32_t, std::size_t>>;
    // 10000 = 4096 + 4096 + 1808, and the pipe is selected anew before each chunk. A selection's
    // size of 4 is the pipe number, low byte first.
    EXPECT_EQ(scripted->transcript(), (T{{usb::control::kSelectPipe, 4}, {usb::control::kBulkWrite, 4096},
                                      {usb::control::kSelectPipe, 4}, {usb::control::kBulkWrite, 4096},
                                      {usb::control::kSelectPipe, 4}, {usb::control::kBulkWrite, 1808}}));
    std::string joined;
    for (auto& r : scripted->requestsOf(usb::control::kBulkWrite)) joined.append(r.data.begin(), r.data.end());
    EXPECT_EQ(joined, block);
    for (auto& r : scripted->requestsOf(usb::control::kSelectPipe)) EXPECT_EQ(r.data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
}

// Bytes a bulk read brings beyond those asked for stay in the link for later receives: 300 arrive,
// 100 and then 200 are taken, and the device sees one read.
TEST_F(UsbLink, OneReadServesReceivesUntilItIsUsedUp) {
    UsbTransport link;
    ASSERT_EQ(link.Open(11, nullptr, 0), 1);
    script.queueRead(300);
    char buffer[2048];
    EXPECT_EQ(link.Receive(buffer, 100), 1);
    EXPECT_EQ(link.Receive(buffer, 200), 1);
    EXPECT_EQ(scripted->requestsOf(usb::control::kBulkRead).size(), 1u) << "the second receive read nothing";
    int pending = 1;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0);

    script.queueRead(300);
    // Asking for more than the read brought fails, yet the 300 bytes are delivered and counted.
    EXPECT_EQ(link.Receive(buffer, 2048), 0);
    EXPECT_EQ(link.lastError(), kShortBlock);
    EXPECT_EQ(link.lastReceiveSize(), 300);

    // A send drops what the last read left over.
    script.queueRead(300);
    EXPECT_EQ(link.Receive(buffer, 10), 1);
    EXPECT_EQ(link.Poll(&pending), 1);
    // The device says nothing is waiting, so this 1 comes from the 290 bytes left over in the
    // link.
    EXPECT_EQ(pending, 1);
    ASSERT_EQ(link.Send("x", 1), 1);
    script.queueRead(5, 0x44);
    EXPECT_EQ(link.Receive(buffer, 2048), 0);
    EXPECT_EQ(link.lastReceiveSize(), 5);
    // 0x33 here would be a leftover byte that outlived the send.
    EXPECT_EQ(buffer[0], 0x44);
    // A read of nothing is a failed read.
    EXPECT_EQ(link.Receive(buffer, 1), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
}

// A bulk read the device answers only after the link gave it up hands out
// its bytes all the same, and the device holds them no more: they are a
// reply the target gave late, which the protocol above counts owed. A poll
// says they wait, and the next receive takes them, a send between
// notwithstanding, before what the device holds then.
TEST_F(UsbLink, TheBytesABulkReadAnsweredLateHandedOutComeToTheNextReceive) {
    UsbTransport link;
    ASSERT_EQ(link.Open(11, nullptr, 0), 1);
    script.queueRead(3, 0x5A);
    script.queueRead(2, 0x44);
    {
        std::lock_guard lock(script.mutex);
        // The first read, the one with three 0x5A bytes ("ZZZ"), is held; the second is answered
        // without delay.
        script.holdRead = true;
    }
    expectTheLateReadsBytesKept(link, [this] { script.release(); }, "ZZZ");
    char buffer[2048];
    EXPECT_EQ(link.Receive(buffer, 2048), 0);
    ASSERT_EQ(link.lastReceiveSize(), 2);
    EXPECT_EQ(std::string(buffer, 2), "DD") << "then what the device holds";
}

TEST_F(UsbLink, NotificationsAndTheDataWaitingQuestion) {
    {
        // The inner scope ends the link's life before the requests are counted: open, question and
        // close make three.
        UsbTransport link;
        ASSERT_EQ(link.Open(11, "serial", 1), 1);
        script.dataWaiting = true;
        int pending = 0;
        EXPECT_EQ(link.Poll(&pending), 1);
        EXPECT_EQ(pending, 1);
        EXPECT_EQ(link.Close(), 1);
    }
    // The close does not wait for the device to have taken its notification.
    auto vendors = scripted->requestsOf(usb::control::kVendor);
    for (const auto end = std::chrono::steady_clock::now() + 5s; vendors.size() < 3 && std::chrono::steady_clock::now() < end;
         vendors = scripted->requestsOf(usb::control::kVendor))
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(vendors.size(), 3u) << "the close notification never came";
    EXPECT_EQ(vendors[0].data, (std::vector<std::uint8_t>{0xC2, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(vendors[0].replyLimit, 10u);
    EXPECT_EQ(vendors[1].data, (std::vector<std::uint8_t>{0xC2, 0x30, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(vendors[2].data[2], 0) << "the close notification";

    script.refuseOpen = true;
    UsbTransport refused;
    EXPECT_EQ(refused.Open(11, nullptr, 1), 0);
    EXPECT_EQ(refused.lastError(), kCannotConnect);
    script.refuseOpen = false;
    // The first byte now says yes again, so the size alone, 4 bytes where 10 were asked for, makes
    // the open fail.
    script.vendorReplySize = 4;
    UsbTransport shortReply;
    EXPECT_EQ(shortReply.Open(11, nullptr, 1), 0) << "a short vendor reply is no answer";
    EXPECT_EQ(shortReply.lastError(), kCannotConnect);

    UsbTransport wrongKind;
    EXPECT_EQ(wrongKind.Open(10, nullptr, 0), 0);
    EXPECT_EQ(wrongKind.lastError(), kWrongKind);
}

// Opened with number 0, the link needs no vendor request, so the refusals meet only the transfers
// and the poll.
TEST_F(UsbLink, AFailedPipeSelectionOrQuestionFailsWithTheTransfersError) {
    UsbTransport link;
    ASSERT_EQ(link.Open(11, nullptr, 0), 1);
    script.refusePipe = true;
    EXPECT_EQ(link.Send("abc", 3), 0);
    EXPECT_EQ(link.lastError(), kCannotSend);
    EXPECT_TRUE(scripted->requestsOf(usb::control::kBulkWrite).empty()) << "nothing went down an unselected pipe";
    char buffer[8];
    EXPECT_EQ(link.Receive(buffer, 8), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
    EXPECT_TRUE(scripted->requestsOf(usb::control::kBulkRead).empty());

    script.refuseVendor = true;
    // Clears the error the receive left; otherwise the check below would pass even if the poll set
    // none. Likewise pending starts at 1 to show that a failing poll writes 0.
    link.setLastError(0);
    int pending = 1;
    EXPECT_EQ(link.Poll(&pending), 0);
    EXPECT_EQ(link.lastError(), kCannotReceive);
    EXPECT_EQ(pending, 0);
}

// The fixture's device is still serving, but under the earlier scope, so the open looks for it in
// vain.
TEST_F(UsbLink, NoDeviceCannotConnect) {
    UsbTransport link;
    // Another user's name space holds no device of this name.
    setenv(ipc::kScopeVariable, "no-device-here", 1);
    EXPECT_EQ(link.Open(11, nullptr, 0), 0);
    EXPECT_EQ(link.lastError(), kCannotConnect);
}

using UsbSimulatedDevice = TransportTest;

TEST_F(UsbSimulatedDevice, TakesOneUserAtATime) {
    std::string why;
    auto sim = test::SimProcess::start("qelvarsim", {"--usb"}, why);
    ASSERT_TRUE(sim) << why;
    // Reading the announcement first makes sure the device is served before a link tries to open
    // it.
    EXPECT_EQ(sim->firstLine(), "serving USBMON0");
    UsbTransport first;
    ASSERT_EQ(first.Open(11, nullptr, 1), 1);
    UsbTransport second;
    EXPECT_EQ(second.Open(11, nullptr, 1), 0);
    EXPECT_EQ(second.lastError(), kCannotConnect);
    ASSERT_EQ(first.Send("(00)", 4), 1);
    char reply[2048];
    // The reply is shorter than 2048 bytes, so 0 with kShortBlock is the expected outcome here,
    // not a lost reply.
    EXPECT_EQ(first.Receive(reply, 2048), 0);
    EXPECT_EQ(first.lastError(), kShortBlock);
    EXPECT_EQ(std::string(reply, 2), "(0");
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(second.Open(11, nullptr, 1), 1) << "free again once the first closed";
}

}  // namespace
}  // namespace qel::testing

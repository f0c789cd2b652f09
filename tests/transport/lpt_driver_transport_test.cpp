#include "late_read_check.h"
#include "scripted_device.h"
#include "tests/support/sim_process.h"
#include "transport/parallel/lpt_port.h"
#include "transport/parallel/lpt_driver_transport.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::LptDriverTransport;

class LptDriverLink : public TransportTest {
protected:
    bool serve(std::vector<std::string> args) {
        std::string why;
        sim_.reset();
        sim_ = test::SimProcess::start("qelvarsim", args, why);
        if (!sim_ || sim_->firstLine().rfind("serving ", 0) != 0) {
            ADD_FAILURE() << why << (sim_ ? sim_->firstLine() : "");
            return false;
        }
        return true;
    }
    std::optional<test::SimProcess> sim_;
};

TEST_F(LptDriverLink, EachKindOpensItsModeAndDetectionTakesTheDriversBest) {
    struct Case {
        const char* modes;
        int kind;
        int opened;  // 0: refused with 16005
    };
    const Case cases[] = {{"epp,ecp,byte,nibble", 6, 6}, {"epp,ecp,byte,nibble", 9, 9}, {"ecp,byte", 7, 7},
                          {"ecp,byte", 10, 7},           {"byte,nibble", 10, 8},       {"nibble", 10, 9},
                          {"epp", 10, 6},                {"nibble", 6, 0},             {"byte", 7, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(serve({"--lpt", "378", "--lpt-modes", c.modes}));
        LptDriverTransport link;
        EXPECT_EQ(link.Open(c.kind, nullptr, 0xFFFF), c.opened ? 1 : 0) << c.modes << " " << c.kind;
        EXPECT_EQ(link.openKind(), c.opened) << c.modes << " " << c.kind;
        if (!c.opened) {
            EXPECT_EQ(link.lastError(), kCannotConnect);
        }
        link.Close();
    }
}

TEST_F(LptDriverLink, BasesKindsAndASecondProcessAreRefused) {
    ASSERT_TRUE(serve({"--lpt", "278"}));
    struct Case {
        int kind;
        int base;
        std::int32_t error;
    };
    for (const Case c : {Case{6, 0x3BC, kBadSetting}, Case{6, 0x378, kCannotConnect}, Case{5, 0x278, kWrongKind},
                         Case{11, 0x278, kWrongKind}}) {
        LptDriverTransport link;
        EXPECT_EQ(link.Open(c.kind, nullptr, c.base), 0) << c.base;
        EXPECT_EQ(link.lastError(), c.error) << c.kind << " " << c.base;
    }
    LptDriverTransport first;
    ASSERT_EQ(first.Open(8, nullptr, 0x278), 1);
    // Another process's link finds the port's semaphore taken.
    EXPECT_EQ(ChildProcess([] {
                  LptDriverTransport second;
                  return second.Open(8, nullptr, 0x278) == 0 && second.lastError() == kTargetInUse ? 0 : 1;
              }).wait(),
              0);
    EXPECT_EQ(first.Close(), 1);
    EXPECT_EQ(ChildProcess([] {
                  LptDriverTransport second;
                  return second.Open(8, nullptr, 0x278);
              }).wait(),
              1)
        << "free once closed";
}

TEST_F(LptDriverLink, ACommandAndItsReplyThroughTheDriver) {
    ASSERT_TRUE(serve({"--lpt", "378"}));
    LptDriverTransport link;
    ASSERT_EQ(link.Open(6, nullptr, 0x378), 1);
    link.setTimeOutMilliseconds(100ms);
    int pending = 1;
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 0);
    const std::string fill = "(42" "001000" "0002" "0" "0012)";
    ASSERT_EQ(link.Send(fill.data(), int(fill.size())), 1);
    EXPECT_EQ(link.Poll(&pending), 1);
    EXPECT_EQ(pending, 1);
    char reply[2048];
    EXPECT_EQ(link.Receive(reply, 2048), 0);
    EXPECT_EQ(link.lastError(), kShortBlock);
    EXPECT_EQ(std::string(reply, std::size_t(link.lastReceiveSize())), "(0)");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Receive(reply, 16), 0);
    EXPECT_EQ(link.lastError(), kTimeOut) << "nothing came within the time-out";
    EXPECT_GE(elapsedSince(start), 100ms);
}

// A read the driver's device answers only after the link gave it up hands
// out the target's reply all the same, and the device holds it no more: it
// is a reply the target gave late, which the protocol above counts owed. A
// poll says it waits, and the next receive takes it, a send between
// notwithstanding.
TEST_F(LptDriverLink, TheReplyALateReadHandedOutWaitsForTheNextReceive) {
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    int reads = 0;
    ScriptedDevice device(transport::lpt::driverDeviceName(0x378), [&](const device::DeviceRequest& r) {
        std::unique_lock lock(mutex);
        switch (r.operation) {
        case device::Operation::Write: {
            const auto n = r.data.size();
            return device::DeviceReply{true, {std::uint8_t(n), std::uint8_t(n >> 8), 0, 0}};
        }
        case device::Operation::Read:
            // The first read is answered once the test lets it go (or,
            // should it never do so, after a bound).
            if (++reads > 1) return device::DeviceReply{true, {}};
            released.wait_for(lock, 10s, [&] { return letGo; });
            return device::DeviceReply{true, {'(', '0', ')'}};
        default:
            // Nothing waits with the device itself.
            if (r.code == transport::lpt::request::kPoll) return device::DeviceReply{true, {0, 0}};
            return device::DeviceReply{true, {}};
        }
    });
    ASSERT_TRUE(device.serving());
    LptDriverTransport link;
    ASSERT_EQ(link.Open(8, nullptr, 0x378), 1);
    expectTheLateReadsBytesKept(
        link,
        [&] {
            {
                const std::lock_guard lock(mutex);
                letGo = true;
            }
            released.notify_all();
        },
        "(0)");
}

// A device that takes a block a little at a time, with a pause before each
// piece it takes, as a slow port does: the send lasts longer than the
// time-out and still goes whole, since the device is never silent that long.
// One that takes nothing ends the send after the time-out.
TEST_F(LptDriverLink, ASendLastsAsLongAsTheDeviceKeepsTakingBytes) {
    struct Case {
        const char* name;
        std::size_t piece;  // bytes the device takes per write
        int result;
        std::int32_t error;
    };
    // 16 pieces, each after a pause of a tenth of the time-out.
    constexpr auto kLinkTimeOut = 200ms;
    constexpr auto kPause = 20ms;
    constexpr std::size_t kBlock = 1024;
    for (const Case c : {Case{"slow", kBlock / 16, 1, 0}, Case{"taking nothing", 0, 0, kTimeOut}}) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::string taken;
        ScriptedDevice device(transport::lpt::driverDeviceName(0x378), [&](const device::DeviceRequest& r) {
            if (r.operation == device::Operation::Control) return device::DeviceReply{true, {0, 0}};
            if (r.operation != device::Operation::Write) return device::DeviceReply{true, {}};
            std::this_thread::sleep_for(kPause);
            const std::size_t n = std::min(c.piece, r.data.size());
            {
                const std::lock_guard lock(mutex);
                taken.append(r.data.begin(), r.data.begin() + std::ptrdiff_t(n));
            }
            return device::DeviceReply{true, {std::uint8_t(n), std::uint8_t(n >> 8), 0, 0}};
        });
        ASSERT_TRUE(device.serving());
        LptDriverTransport link;
        ASSERT_EQ(link.Open(8, nullptr, 0x378), 1);
        link.setTimeOutMilliseconds(kLinkTimeOut);
        std::string block(kBlock, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7 + (i >> 8));
        EXPECT_EQ(link.Send(block.data(), int(block.size())), c.result);
        if (c.result == 1) {
            const std::lock_guard lock(mutex);
            EXPECT_TRUE(taken == block) << "the device took " << taken.size() << " bytes";
        } else {
            EXPECT_EQ(link.lastError(), c.error);
        }
        link.Close();
    }
}

}  // namespace
}  // namespace qel::testing

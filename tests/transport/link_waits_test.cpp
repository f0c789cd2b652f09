// Every link's wait for a silent target, over qelvarsim serving that link
// as a process of its own, held still (SIGSTOP) as a target that does not
// answer: a message posted to a window before the wait is delivered while
// the link waits, a STOP given by that message's handler ends a receive
// that waits for a block's first byte (a client's raw block) long before
// the link's time-out, and the close of a link whose target is held still
// waits for nothing (the register-level parallel link's close aside: its
// register writes reach the held simulator itself). A reply that the target
// had ready when it stood still is never taken for a later command's: every
// link holds it whole in front of the later one. The waits no block is part of serve their events the same way: a TCP connect
// to an address that never answers and a TCP time-out change on a
// connection whose peer reads nothing, which a STOP ends too, and the open
// of a driver's device whose server accepts nothing.
#include "platform/device/device_socket_path.h"
#include "platform/system/socket_address.h"
#include "platform/window/target_turn.h"
#include "platform/window/window_registry.h"
#include "tests/support/sim_process.h"
#include "tests/support/slowed_process.h"
#include "transport/parallel/lpt_port.h"
#include "transport/transport_error.h"
#include "transport/transport_library.h"
#include "transport/udp/lan_transport.h"
#include "transport_fixture.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>
#include <thread>
#include <utility>
#include <vector>

namespace qel::testing {
namespace {

using namespace std::chrono_literals;

// Far longer than any wait the test lets pass: a link that does not serve
// its events or ignores the STOP runs into it.
constexpr int kTimeOutSeconds = 30;
constexpr auto kWellWithinTheTimeOut = 10s;
// The LAN link's try, as long, so that a close waiting for its answer shows.
constexpr auto kLanTry = 10s;

struct Link {
    const char* name;
    const char* program;             // qelvarsim, or the SIMx program
    std::vector<std::string> options;
    int kind;
    // COM_Open's text and number for the simulator started.
    std::string (*text)(const test::SimProcess&);
    int number;  // -1: the port the simulator listens on
    bool turns;  // the multi-emulator link: transfers only under COM_Lock
    // The register-level parallel link leaves its transfer mode at the close
    // by writing the port's registers, each of which the port device, held
    // still with the simulator, answers only once it runs again.
    bool closeWritesThePort = false;
};

std::string loopback(const test::SimProcess&) { return "127.0.0.1"; }
std::string pseudoTerminal(const test::SimProcess& sim) { return sim.firstLine(); }
std::string simulator(const test::SimProcess&) { return "SIMG"; }
std::string none(const test::SimProcess&) { return {}; }

const Link kLinks[] = {
    {"tcp", "qelvarsim", {"--tcp", "0"}, 3, loopback, -1, false},
    {"lan", "qelvarsim", {"--udp", "0"}, 2, loopback, -1, false},
    {"serial", "qelvarsim", {"--pty"}, 1, pseudoTerminal, 960, false},
    {"shared memory", "SIMG", {}, 3, simulator, 0, false},
    {"usb", "qelvarsim", {"--usb"}, 11, none, 1, false},
    {"parallel driver", "qelvarsim", {"--lpt", "378"}, 6, none, 0x378, false},
    {"parallel port", "qelvarsim", {"--lpt-port", "378"}, 6, none, 0x378, false, true},
    {"card driver", "qelvarsim", {"--card", "5:100"}, 5, none, 0x100, false},
    {"card port", "qelvarsim", {"--card-port", "5:100"}, 5, none, 0x100, false},
    {"multi-emulator", "qelvarsim", {"--lpt", "378", "--chain", "1"}, 12, none, 0x378, true},
};

class LinkWaits : public TransportTest {
protected:
    void TearDown() override {
        sim_.reset();
        TransportTest::TearDown();
    }
    // The link to a simulator serving it, opened through the library.
    bool open(const Link& link) {
        std::string why;
        sim_.reset();
        sim_ = test::SimProcess::start(link.program, link.options, why);
        if (!sim_) {
            ADD_FAILURE() << link.name << ": " << why;
            return false;
        }
        if (sim_->firstLine().empty()) {
            ADD_FAILURE() << link.name << ": the simulator never said that it serves the link";
            return false;
        }
        std::string text = link.text(*sim_);
        const int number = link.number >= 0 ? link.number : sim_->tcpPort().value_or(0);
        COM_SetTimeOut(kTimeOutSeconds);
        if (COM_Open(link.kind, text.empty() ? nullptr : text.data(), number) != 1) {
            ADD_FAILURE() << link.name << ": the link did not open: " << COM_GetLastError();
            return false;
        }
        if (link.turns && COM_Lock() != 1) {
            ADD_FAILURE() << link.name << ": the link was not locked: " << COM_GetLastError();
            return false;
        }
        return true;
    }
    pid_t simulatorPid() const { return sim_->pid(); }

    std::optional<test::SimProcess> sim_;
};

TEST_F(LinkWaits, EveryLinkServesEventsWhileItWaitsAndEndsAReceiveOnAStop) {
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.name);
        ASSERT_TRUE(open(link));
        std::optional<test::HeldProcess> held(std::in_place, simulatorPid());
        test::SlowedProcess::waitUntilHeld(simulatorPid());

        // What a person's Stop does: a handler the link's pump delivers.
        int delivered = 0;
        auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
            ++delivered;
            held->release();
            win::requestStop();
            return 0;
        });
        win::postMessage(window.handle(), 0x400, 0, 0);

        const auto start = std::chrono::steady_clock::now();
        int received = 0;
        bool stopTaken = false;
        {
            const win::TargetTurn turn;
            ASSERT_TRUE(turn);
            const win::StopEndsLinkWaits stoppable;
            // Nothing was asked of the target, so no byte ever comes.
            char buffer[16];
            received = COM_ReceiveBlock(buffer, sizeof buffer);
            stopTaken = win::takeStop();
        }
        const auto took = elapsedSince(start);
        EXPECT_EQ(delivered, 1) << "the posted message waited for the link";
        EXPECT_EQ(received, 0);
        EXPECT_TRUE(stopTaken) << "the STOP was left for the work";
        EXPECT_LT(took, kWellWithinTheTimeOut) << "the receive waited for its time-out";

        if (link.turns) EXPECT_EQ(COM_UnLock(), 1);
        EXPECT_EQ(COM_Close(), 1);
    }
}

// The lock of the multi-emulator link waits for the chain's driver, which
// serves events meanwhile: a handler delivered there that closes the link,
// unlocks it or sets its time-out is refused, so the lock runs the link it
// began with to its end and holds it.
TEST_F(LinkWaits, ALinkLockedWhileAHandlerTriesToCloseItStaysOpenAndLocked) {
    for (const Link& link : kLinks) {
        if (!link.turns) continue;
        SCOPED_TRACE(link.name);
        ASSERT_TRUE(open(link));
        ASSERT_EQ(COM_UnLock(), 1);
        std::optional<test::HeldProcess> held(std::in_place, simulatorPid());
        test::SlowedProcess::waitUntilHeld(simulatorPid());

        struct Try {
            int result = -1;
            std::int32_t error = 0;
        };
        Try closed, unlocked, timedOut;
        int delivered = 0;
        auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
            ++delivered;
            held->release();
            const auto attempt = [](Try& t, int result) {
                t.result = result;
                t.error = COM_GetLastError();
            };
            attempt(timedOut, COM_SetTimeOut(kTimeOutSeconds + 1));
            attempt(unlocked, COM_UnLock());
            attempt(closed, COM_Close());
            return 0;
        });
        win::postMessage(window.handle(), 0x400, 0, 0);
        const int locked = COM_Lock();

        ASSERT_EQ(delivered, 1) << "the lock's wait served no event";
        for (const auto& [what, t] : {std::pair{"close", closed}, std::pair{"unlock", unlocked},
                                      std::pair{"time-out", timedOut}}) {
            EXPECT_EQ(t.result, 0) << "the " << what << " was carried out under the lock";
            EXPECT_EQ(t.error, transport::error::kTargetBusy) << what;
        }
        EXPECT_EQ(locked, 1) << COM_GetLastError();
        EXPECT_EQ(COM_Is_Open(nullptr), 1);
        // Locked: a transfer goes, and the emulator answers it.
        const char frame[] = "(00)";
        EXPECT_EQ(COM_SendBlock(frame, 4), 1) << COM_GetLastError();
        EXPECT_EQ(COM_UnLock(), 1);
        EXPECT_EQ(COM_Close(), 1);
    }
}

// A block the held simulator must take before the send can end: a datagram
// waits for its acknowledgement, the ports and drivers for their handshakes
// and requests, shared memory for the block taken; over a pseudo-terminal,
// more than it buffers.
constexpr std::size_t kWaitingBlock = 1024;
constexpr std::size_t kMoreThanATerminalBuffers = 64 * 1024;

// A STOP given while a send waits for the silent target, inside work that
// lets a STOP end its waits (a client's raw block): what the target has
// begun to take it must have whole, so the send runs to its end once the
// target takes it, and leaves the STOP for the work.
TEST_F(LinkWaits, ASendUnderWayGoesOnToItsEndAfterAStop) {
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.name);
        // A socket's buffer takes the whole block: nothing waits.
        if (std::string_view(link.name) == "tcp") continue;
        const std::string block(std::string_view(link.name) == "serial" ? kMoreThanATerminalBuffers : kWaitingBlock, 'x');
        ASSERT_TRUE(open(link));
        std::optional<test::HeldProcess> held(std::in_place, simulatorPid());
        test::SlowedProcess::waitUntilHeld(simulatorPid());

        // The STOP comes while the send waits, and the target takes the
        // rest of the block after it.
        int delivered = 0;
        auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
            ++delivered;
            win::requestStop();
            held->release();
            return 0;
        });
        win::postMessage(window.handle(), 0x400, 0, 0);

        int sent = 0;
        bool stopLeft = false;
        {
            const win::TargetTurn turn;
            ASSERT_TRUE(turn);
            const win::StopEndsLinkWaits stoppable;
            sent = COM_SendBlock(block.data(), int(block.size()));
            stopLeft = win::takeStop();
        }
        EXPECT_EQ(delivered, 1) << "the send never waited for the target";
        EXPECT_EQ(sent, 1) << "the STOP cut the send short: " << COM_GetLastError();
        EXPECT_TRUE(stopLeft) << "the send took the STOP meant for the work";
        if (link.turns) EXPECT_EQ(COM_UnLock(), 1);
        EXPECT_EQ(COM_Close(), 1);
    }
}

TEST_F(LinkWaits, TheCloseOfALinkWhoseTargetIsSilentWaitsForNothing) {
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.name);
        if (link.closeWritesThePort) continue;
        ASSERT_TRUE(open(link));
        if (link.turns) EXPECT_EQ(COM_UnLock(), 1);
        if (auto* lan = dynamic_cast<transport::LanTransport*>(&openLink())) lan->setTryWait(kLanTry);
        const test::HeldProcess held(simulatorPid());
        test::SlowedProcess::waitUntilHeld(simulatorPid());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(COM_Close(), 1);
        EXPECT_LT(elapsedSince(start), kWellWithinTheTimeOut) << "the close waited for the target";
        EXPECT_EQ(COM_Is_Open(nullptr), 0);
    }
}

// What failed, with its error and when, in angle brackets after what came.
std::string failedAfter(const std::string& what, const std::string& before,
                        std::chrono::steady_clock::time_point start) {
    return before + "<" + what + " failed with " + std::to_string(COM_GetLastError()) + " after " +
           std::to_string(elapsedSince(start).count()) + " ms>";
}

// The link's replies one frame at a time, each up to its ")", each receive
// bounded by the link's time-out: what came after a frame's end is kept for
// the next frame. When the link failed, what failed after what came.
class Replies {
public:
    std::string next(std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now()) {
        for (int i = 0; i < 256 && rest_.find(')') == std::string::npos; ++i) {
            char buffer[64];
            const int whole = COM_ReceiveBlock(buffer, sizeof buffer);
            int size = 0;
            COM_Return_data_size(&size);
            if (!whole && COM_GetLastError() != transport::error::kShortBlock)
                return failedAfter("receive " + std::to_string(i + 1), std::exchange(rest_, {}), start);
            rest_.append(buffer, std::size_t(whole ? int(sizeof buffer) : std::clamp(size, 0, int(sizeof buffer))));
        }
        const std::size_t end = rest_.find(')');
        if (end == std::string::npos) return std::exchange(rest_, {});
        std::string frame = rest_.substr(0, end + 1);
        rest_.erase(0, end + 1);
        return frame;
    }
    // A command sent and its reply read.
    std::string exchange(const std::string& frame) {
        const auto start = std::chrono::steady_clock::now();
        if (COM_SendBlock(frame.data(), int(frame.size())) != 1) return failedAfter("the send", {}, start);
        return next(start);
    }
    // What came after the last frame read.
    const std::string& rest() const { return rest_; }

private:
    std::string rest_;
};

// The target stopped once it has taken a command, before the link has read
// its reply, and the link asked it for that reply (a receive) or whether it
// has one (a poll): that access goes unanswered past the time-out. The next
// command, sent while the target still stands still and resumed during the
// link's wait, gets the reply the target had ready for the command before,
// whole, and then its own; every command after it gets its own. A link
// keeps what the device holds for the host, and what a late answer to a
// read handed out, also after an access went unanswered: the monitor
// protocol above counts that reply owed and passes it over, and a link that
// dropped it would leave that count waiting for it. Over every link a driver
// or a port device stands in for, the port register by register in each of
// its modes, and the two links that take turns on the port driver.
TEST_F(LinkWaits, AReplyLeftUnreadWhileTheTargetStoodStillComesWholeBeforeTheNextCommandsOwn) {
    using transport::transportLibrary;
    // Each second of the time-outs lasts this long here: the long one of
    // the exchanges the target answers, and the short one of the access
    // that goes unanswered, twenty times over.
    constexpr auto kAnsweredSecond = 500ms;
    constexpr auto kUnansweredSecond = 100ms;
    transportLibrary().setSecondLength(kAnsweredSecond);
    const struct SecondsBack {
        ~SecondsBack() { transportLibrary().setSecondLength(1s); }
    } secondsBack;
    struct Region {
        char fill;
        std::string fillCommand;
        std::string dump;
    };
    const Region regions[] = {{'\xA1', "(42" "300000" "0004" "0" "00A1)", "(41" "300000" "0" "0004)"},
                              {'\xB2', "(42" "310000" "0004" "0" "00B2)", "(41" "310000" "0" "0004)"},
                              {'\xC3', "(42" "320000" "0004" "0" "00C3)", "(41" "320000" "0" "0004)"}};
    // A reply that holds its own region's 4 bytes and no other's.
    const auto own = [&](const std::string& reply, const Region& region) {
        if (reply.rfind("(0", 0) != 0 || reply.find(std::string(4, region.fill)) == std::string::npos) return false;
        for (const auto& other : regions)
            if (other.fill != region.fill && reply.find(other.fill) != std::string::npos) return false;
        return true;
    };
    std::vector<Link> links;
    for (const Link& link : kLinks) {
        const std::string name = link.name;
        if (name == "usb" || name == "parallel driver" || name == "card driver" || name == "card port" ||
            name == "multi-emulator")
            links.push_back(link);
    }
    // The port register by register in each mode, and the DSP link.
    for (int kind = 6; kind <= 9; ++kind)
        links.push_back({"parallel port", "qelvarsim", {"--lpt-port", "378"}, kind, none, 0x378, false, true});
    links.push_back({"dsp", "qelvarsim", {"--lpt", "378"}, 17, none, 0x378, true});
    // The access left unanswered: over the driver links a receive is a read
    // the late answer hands the reply out in, a poll leaves it with the
    // device; over the others both leave it where it was.
    enum class Access { Receive, Poll };
    for (const Link& link : links)
        for (const Access access : {Access::Receive, Access::Poll}) {
            SCOPED_TRACE(std::string(link.name) + " kind " + std::to_string(link.kind) + " after a " +
                         (access == Access::Receive ? "receive" : "poll"));
            ASSERT_TRUE(open(link));
            Replies replies;
            for (const auto& r : regions) ASSERT_EQ(replies.exchange(r.fillCommand), "(0)");
            ASSERT_EQ(COM_SendBlock(regions[0].dump.data(), int(regions[0].dump.size())), 1);
            {
                std::optional<test::HeldProcess> held(std::in_place, simulatorPid());
                test::SlowedProcess::waitUntilHeld(simulatorPid());
                // Only the access meant to run out waits the short time-out,
                // and its seconds are shorter still: the target is held, so
                // nothing answers it however long it waits. The exchanges the
                // target answers wait the long one, however long a busy
                // machine leaves the simulator unscheduled.
                transportLibrary().setSecondLength(kUnansweredSecond);
                ASSERT_EQ(COM_SetTimeOut(4), 1);
                transportLibrary().setSecondLength(kAnsweredSecond);
                if (access == Access::Receive) {
                    char first = 0;
                    EXPECT_EQ(COM_ReceiveBlock(&first, 1), 0) << "the target said nothing";
                    EXPECT_EQ(COM_GetLastError(), transport::error::kCannotReceive);
                } else {
                    int pending = 0;
                    COM_ReceivePolling(&pending);
                    EXPECT_EQ(pending, 0) << "the target that stood still was seen to hold a reply";
                }
                ASSERT_EQ(COM_SetTimeOut(kTimeOutSeconds), 1);

                // The target runs again while the next exchange waits for it: a
                // message the link's wait delivers resumes it.
                int resumed = 0;
                auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
                    ++resumed;
                    held->release();
                    return 0;
                });
                win::postMessage(window.handle(), 0x400, 0, 0);
                const std::string late = replies.exchange(regions[1].dump);
                EXPECT_TRUE(own(late, regions[0])) << "not the late reply, whole, first: " << late;
                const std::string reply = replies.next();
                EXPECT_TRUE(own(reply, regions[1])) << "not the reply of its own command: " << reply;
                EXPECT_EQ(resumed, 1) << "the exchange did not wait for the target";
            }
            for (const auto& r : {regions[2], regions[0]}) {
                const std::string reply = replies.exchange(r.dump);
                EXPECT_TRUE(own(reply, r)) << "not the reply of its own command: " << reply;
            }
            EXPECT_EQ(replies.rest(), "") << "more came than the replies";
            if (link.turns) EXPECT_EQ(COM_UnLock(), 1);
            EXPECT_EQ(COM_Close(), 1);
        }
}

// A message posted to a window of its own, counted as it is delivered.
class PostedMessage {
public:
    explicit PostedMessage(std::function<void()> onDelivery = {}) : onDelivery_(std::move(onDelivery)) {
        window_ = win::windowRegistry().registerWindow([this](const win::WindowMessage&) -> win::LResult {
            ++delivered_;
            if (onDelivery_) onDelivery_();
            return 0;
        });
        win::postMessage(window_.handle(), 0x400, 0, 0);
    }
    int delivered() const { return delivered_; }

private:
    std::function<void()> onDelivery_;
    int delivered_ = 0;
    win::WindowRegistration window_;
};

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                  std::filesystem::directory_iterator{}));
}

// Waits that no block is part of: the ones an open makes and a time-out
// change's.
class SetUpWaits : public TransportTest {
protected:
    void TearDown() override {
        transport::transportLibrary().setSecondLength(1s);
        TransportTest::TearDown();
    }
    // Each second of a time-out set through the interface, where the test
    // lets a wait run out.
    static constexpr auto kShortSecond = 250ms;
};

class TcpWaits : public SetUpWaits {
protected:
    // A connection to the listener whose peer reads nothing, with a block
    // sent that filled it: it takes no more bytes until the peer reads.
    void openAndFill() {
        transport::transportLibrary().setSecondLength(kShortSecond);
        ASSERT_EQ(COM_SetTimeOut(4), 1);
        ASSERT_EQ(COM_Open(3, host_.data(), listener_.port()), 1) << COM_GetLastError();
        ASSERT_GE(listener_.peer(), 0);
        const std::string block(kMoreThanTheConnectionHolds, 'q');
        ASSERT_EQ(COM_SendBlock(block.data(), static_cast<int>(block.size())), 0) << "the whole block went";
        ASSERT_EQ(COM_GetLastError(), transport::error::kCannotSend);
    }

    // Past what the kernel buffers on both ends of a loopback connection.
    static constexpr std::size_t kMoreThanTheConnectionHolds = std::size_t(32) << 20;
    std::string host_ = "127.0.0.1";
    LoopbackListener listener_;
};

TEST_F(TcpWaits, AConnectThatIsNeverAnsweredServesEventsAndFailsAtItsTimeOut) {
    SilentListener silent;
    ASSERT_GT(silent.port(), 0) << "the listener's queue did not fill";
    transport::transportLibrary().setSecondLength(kShortSecond);
    ASSERT_EQ(COM_SetTimeOut(4), 1);
    const PostedMessage posted;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(COM_Open(3, host_.data(), silent.port()), 0);
    const auto took = elapsedSince(start);
    EXPECT_EQ(posted.delivered(), 1) << "the posted message waited for the connect";
    EXPECT_EQ(COM_GetLastError(), transport::error::kCannotConnect);
    EXPECT_EQ(COM_Is_Open(nullptr), 0);
    EXPECT_GE(took, 4 * kShortSecond) << "the connect ended before its time-out";
    EXPECT_LT(took, kWellWithinTheTimeOut);
}

TEST_F(TcpWaits, AStopEndsAConnectThatIsNeverAnsweredAndLeavesNothingOpen) {
    SilentListener silent;
    ASSERT_GT(silent.port(), 0) << "the listener's queue did not fill";
    ASSERT_EQ(COM_SetTimeOut(kTimeOutSeconds), 1);
    const std::size_t descriptorsBefore = openDescriptors();
    const PostedMessage posted([] { win::requestStop(); });
    const auto start = std::chrono::steady_clock::now();
    int opened = -1;
    bool stopTaken = false;
    {
        const win::TargetTurn turn;
        ASSERT_TRUE(turn);
        const win::StopEndsLinkWaits stoppable;
        opened = COM_Open(3, host_.data(), silent.port());
        stopTaken = win::takeStop();
    }
    EXPECT_LT(elapsedSince(start), kWellWithinTheTimeOut) << "the connect waited for its time-out";
    EXPECT_EQ(posted.delivered(), 1);
    EXPECT_TRUE(stopTaken) << "the STOP was left for the work";
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(COM_GetLastError(), transport::error::kCannotConnect);
    EXPECT_EQ(COM_Is_Open(nullptr), 0);
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "the half-made connection was kept";
}

TEST_F(TcpWaits, ATimeOutChangeOnAConnectionThatTakesNothingServesEvents) {
    openAndFill();
    if (HasFatalFailure()) return;
    // The peer goes: the connection then answers at once that it can send
    // no more, which ends the wait.
    const PostedMessage posted([this] { listener_.closePeer(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(COM_SetTimeOut(kTimeOutSeconds), 1);
    EXPECT_EQ(posted.delivered(), 1) << "the posted message waited for the time-out change";
    EXPECT_LT(elapsedSince(start), kWellWithinTheTimeOut) << "the time-out change waited for its limit";
}

TEST_F(TcpWaits, AStopEndsATimeOutChangeOnAConnectionThatTakesNothing) {
    openAndFill();
    if (HasFatalFailure()) return;
    const PostedMessage posted([] { win::requestStop(); });
    const auto start = std::chrono::steady_clock::now();
    int changed = -1;
    bool stopTaken = false;
    {
        const win::TargetTurn turn;
        ASSERT_TRUE(turn);
        const win::StopEndsLinkWaits stoppable;
        changed = COM_SetTimeOut(kTimeOutSeconds);
        stopTaken = win::takeStop();
    }
    EXPECT_LT(elapsedSince(start), kWellWithinTheTimeOut) << "the time-out change waited for its limit";
    EXPECT_EQ(posted.delivered(), 1);
    EXPECT_TRUE(stopTaken) << "the STOP was left for the work";
    // The connection stays as it was.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(COM_Is_Open(nullptr), 1);
}

// A driver's device whose server accepts nothing, as a server held still:
// its queue of connections, one long, is full.
class DeviceNobodyAccepts {
public:
    explicit DeviceNobodyAccepts(const std::string& name) {
        const auto path = device::deviceSocketPath(name, true);
        if (!path) return;
        path_ = *path;
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        std::string why;
        const auto address = system::SocketAddress::of(path_, why);
        if (!address) return;
        const auto* to = address->get();
        if (::bind(listener_, to, address->size()) != 0 || ::listen(listener_, 0) != 0) return;
        filler_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        full_ = ::connect(filler_, to, address->size()) == 0 && ::connect(probe, to, address->size()) != 0 &&
                errno == EAGAIN;
        ::close(probe);
    }
    ~DeviceNobodyAccepts() {
        ::close(filler_);
        ::close(listener_);
        if (!path_.empty()) device::removeDeviceSocket(path_);
    }
    DeviceNobodyAccepts(const DeviceNobodyAccepts&) = delete;
    DeviceNobodyAccepts& operator=(const DeviceNobodyAccepts&) = delete;

    bool full() const { return full_; }
    // Takes the waiting connection, which lets one more in; from any thread.
    void acceptOne() {
        const int taken = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken >= 0) ::close(taken);
    }

private:
    std::string path_;
    int listener_ = -1;
    int filler_ = -1;
    bool full_ = false;
};

TEST_F(SetUpWaits, TheOpenOfADeviceWhoseServerAcceptsNothingServesEventsAndFailsAtItsTimeOut) {
    constexpr int kPort = 0x378;
    DeviceNobodyAccepts device(transport::lpt::driverDeviceName(kPort));
    ASSERT_TRUE(device.full()) << "the device's queue of connections did not fill";
    transport::transportLibrary().setSecondLength(kShortSecond);
    ASSERT_EQ(COM_SetTimeOut(4), 1);
    // An open that waits for room in the queue with nothing to bound it
    // would wait for ever: room is made once the test has waited too long.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, kWellWithinTheTimeOut, [&] { return done; })) device.acceptOne();
    });
    const PostedMessage posted;
    const auto start = std::chrono::steady_clock::now();
    const int opened = COM_Open(6, nullptr, kPort);
    const auto took = elapsedSince(start);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(COM_GetLastError(), transport::error::kCannotConnect);
    EXPECT_EQ(posted.delivered(), 1) << "the posted message waited for the open";
    EXPECT_GE(took, 4 * kShortSecond) << "the open ended before its time-out";
    EXPECT_LT(took, kWellWithinTheTimeOut) << "the open waited for the server to accept it";
}

}  // namespace
}  // namespace qel::testing

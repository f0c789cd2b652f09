/*
 * Runs the parallel port link against a simulated port in a process of its own, and checks
 * negotiation, refusal, detection, short receives and exclusive use. A test calls serve first,
 * which replaces the simulator held by the fixture, and then opens a link by kind: 6 is EPP, 7
 * ECP, 8 byte, 9 nibble, and 10 lets the link choose. Commands go out as framed text, and replies
 * are gathered until the expected size is in, since one receive may bring only a part.
 */
#include "tests/support/processor_wait.h"
#include "tests/support/sim_process.h"
#include "transport/parallel/lpt_port_transport.h"
#include "transport/transport_error.h"
#include "transport_fixture.h"

namespace qel::testing {
namespace {

using namespace std::chrono_literals;
using namespace qel::transport::error;
using qel::transport::LptPortTransport;

// Given to setBoundedPolls by the open helper; the test of the full count of reads must therefore
// open its link without that helper.
constexpr int kShortBoundedWait = 300;

class LptPortLink : public TransportTest {
protected:
    bool serve(const std::string& modes, const std::string& base = "378") {
        std::string why;
        // The earlier simulator has to go before the next one starts, since most calls serve the
        // same base again.
        sim_.reset();
        sim_ = test::SimProcess::start("qelvarsim", {"--lpt-port", base, "--lpt-modes", modes}, why);
        // The simulator's first line must match whole, so base "378" needs exactly "serving
        // ioport378"; any other line fails the test and is shown with it.
        if (!sim_ || sim_->firstLine() != "serving ioport" + base.substr(0, 1) + base.substr(1)) {
            ADD_FAILURE() << why << (sim_ ? sim_->firstLine() : "");
            return false;
        }
        return true;
    }
    // Both limits are set before Open because the negotiation inside it already waits by them.
    static int open(LptPortTransport& link, int kind, int base = 0x378) {
        link.setBoundedPolls(kShortBoundedWait);
        link.setTimeOutMilliseconds(500ms);
        return link.Open(kind, nullptr, base);
    }
    // A command and its whole reply, read in receives of `ask` bytes.
    static std::string command(LptPortTransport& link, const std::string& frame, std::size_t replySize,
                               int ask = 2048) {
        if (link.Send(frame.data(), int(frame.size())) != 1) return "<send failed>";
        std::string reply;
        std::vector<char> buffer(static_cast<std::size_t>(ask));
        while (reply.size() < replySize) {
            // A receive that returns 0 with kShortBlock still delivered bytes, counted by
            // lastReceiveSize, so it is part of the reply. Over EPP, "(0)" takes three such
            // receives of one byte. Any other error ends the loop, and the marker it appends makes
            // the caller's comparison fail.
            if (!link.Receive(buffer.data(), ask) && link.lastError() != kShortBlock) return reply + "<receive failed>";
            reply.append(buffer.data(), std::size_t(link.lastReceiveSize()));
        }
        return reply;
    }
    std::optional<test::SimProcess> sim_;
};

TEST_F(LptPortLink, EachModeNegotiatesAndTalksBothWays) {
    struct Case {
        int kind;
        const char* offered;
        int stateAfterOpen;
    };
    // The last number is the link's state right after the open. For nibble it is 0, the same as
    // after Close, so there only openKind tells an open link from a closed one.
    for (const Case c : {Case{6, "epp", 2}, Case{7, "ecp", 3}, Case{8, "byte", 1}, Case{9, "nibble", 0}}) {
        ASSERT_TRUE(serve(c.offered));
        LptPortTransport link;
        ASSERT_EQ(open(link, c.kind), 1) << c.offered;
        EXPECT_EQ(link.openKind(), c.kind);
        // Byte and nibble links end their negotiation at once: the host speaks first.
        EXPECT_EQ(link.state(), c.stateAfterOpen) << c.offered;
        // The direction changes with every command and its reply.
        for (const char* value : {"0034", "005A"}) {
            // Writes one byte at 002000 and reads it back with the next command. The two values
            // differ, so the second dump can't pass on what the first round left behind.
            EXPECT_EQ(command(link, std::string("(42" "002000" "0001" "0") + value + ")", 3), "(0)") << c.offered;
            const std::string dump = command(link, "(41" "002000" "0" "0001)", 6);
            ASSERT_EQ(dump.size(), 6u) << c.offered << " " << dump;
            // The data starts after two leading characters: with "0034" written, dump[2] must be
            // 0x34. The six bytes are those two, one of data and three that follow.
            EXPECT_EQ(std::uint8_t(dump[2]), std::stoi(value, nullptr, 16)) << c.offered;
        }
        EXPECT_EQ(link.Close(), 1);
        EXPECT_EQ(link.state(), 0);
    }
}

TEST_F(LptPortLink, AModeThePeripheralRefusesFailsTheOpen) {
    for (int kind : {6, 7, 8, 9}) {
        // The simulator offers a single mode, and never the one asked for: byte when nibble is
        // asked, nibble for the other three.
        const char* others = kind == 9 ? "byte" : "nibble";
        ASSERT_TRUE(serve(others));
        LptPortTransport link;
        EXPECT_EQ(open(link, kind), 0) << kind;
        EXPECT_EQ(link.lastError(), kCannotConnect) << kind;
        // The port is free again and the peripheral back in compatible mode.
        LptPortTransport again;
        // The refused link is still alive here, so the port must have been released by the failed
        // Open itself and not by a destructor. The kind opened is the one mode on offer.
        EXPECT_EQ(open(again, kind == 9 ? 8 : 9), 1) << kind;
    }
}

// With the bounded waits' full count of status reads, each a round trip to
// the port device here: a refusal still fails the open within a few of the
// link's time-outs, its waits and the pause after it each one at most.
TEST_F(LptPortLink, ARefusedModeFailsTheOpenWithinItsTimeOutsAtTheFullCountOfReads) {
    constexpr auto kTimeOut = 50ms;
    for (int kind : {6, 7, 8, 9}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(serve(kind == 9 ? "byte" : "nibble"));
        LptPortTransport link;
        link.setTimeOutMilliseconds(kTimeOut);
        const test::ProcessorWait waited;
        EXPECT_EQ(link.Open(kind, nullptr, 0x378), 0);
        // Taken before the other checks, so that only the open counts against the limit of 10
        // times 50 ms, which is 500 ms.
        const auto running = waited.running();
        EXPECT_EQ(link.lastError(), kCannotConnect);
        EXPECT_LT(running, 10 * kTimeOut) << "the refused negotiation waited far past the time-out";
    }
}

TEST_F(LptPortLink, DetectionFindsTheBestMode) {
    struct Case {
        const char* offered;
        int kind;
    };
    // ECP is preferred to EPP, EPP to byte and byte to nibble, whatever the order of the list:
    // "ecp" stands last in the first case and still wins.
    for (const Case c : {Case{"nibble,byte,epp,ecp", 7}, Case{"nibble,byte,epp", 6}, Case{"nibble,byte", 8},
                         Case{"nibble", 9}}) {
        ASSERT_TRUE(serve(c.offered));
        LptPortTransport link;
        ASSERT_EQ(open(link, 10), 1) << c.offered;
        EXPECT_EQ(link.openKind(), c.kind) << c.offered;
    }
}

TEST_F(LptPortLink, ShortReceivesOfEachMode) {
    ASSERT_TRUE(serve("nibble"));
    {
        LptPortTransport link;
        ASSERT_EQ(open(link, 9), 1);
        const std::string fill = "(42" "002000" "0001" "0" "0011)";
        ASSERT_EQ(link.Send(fill.data(), int(fill.size())), 1);
        char buffer[2048];
        // The reply is "(0)". This receive takes the "(", is filled and succeeds; the next asks
        // for four, gets the two left and reports a short block.
        ASSERT_EQ(link.Receive(buffer, 1), 1);
        EXPECT_EQ(link.Receive(buffer, 4), 0) << "four asked, two left";
        EXPECT_EQ(link.lastError(), kShortBlock);
        EXPECT_EQ(link.lastReceiveSize(), 2);
        EXPECT_EQ(std::string(buffer, 2), "0)");
    }
    ASSERT_TRUE(serve("epp"));
    {
        LptPortTransport link;
        ASSERT_EQ(open(link, 6), 1);
        const std::string fill = "(42" "002000" "0001" "0" "0011)";
        ASSERT_EQ(link.Send(fill.data(), int(fill.size())), 1);
        char buffer[2048];
        EXPECT_EQ(link.Receive(buffer, 2048), 0);
        EXPECT_EQ(link.lastError(), kShortBlock);
        EXPECT_EQ(link.lastReceiveSize(), 1) << "a byte per receive";
        EXPECT_EQ(buffer[0], '(');
    }
    ASSERT_TRUE(serve("ecp"));
    {
        LptPortTransport link;
        ASSERT_EQ(open(link, 7), 1);
        // A reply larger than the FIFO comes in bursts, all of it in one receive.
        const std::string fill = "(42" "002000" "0040" "0" "005A)";
        ASSERT_EQ(command(link, fill, 3), "(0)");
        // The count 0040 is hexadecimal, 64 bytes of data, with two characters ahead and three
        // after: 69 in all, the data at 2 up to 66.
        const std::string dump = command(link, "(41" "002000" "0" "0040)", 2 + 64 + 3);
        ASSERT_EQ(dump.size(), 69u);
        EXPECT_EQ(std::count(dump.begin() + 2, dump.begin() + 66, 0x5A), 64);
    }
}

TEST_F(LptPortLink, BasesWithoutAPortAndASecondProcess) {
    struct Case {
        int base;
        std::int32_t error;
    };
    ASSERT_TRUE(serve("nibble,byte"));
    // 0x3BC is refused as a setting, while 0x278 is accepted as one and fails only because the
    // simulator serves 378.
    for (const Case c : {Case{0x3BC, kBadSetting}, Case{0x278, kCannotConnect}}) {
        LptPortTransport link;
        EXPECT_EQ(open(link, 9, c.base), 0) << c.base;
        EXPECT_EQ(link.lastError(), c.error) << c.base;
    }
    LptPortTransport link;
    ASSERT_EQ(open(link, 8, 0xFFFF), 1) << "0xFFFF is 0x378";
    // The first link stays open while the child runs. The child returns 0 only if its open fails
    // with kTargetInUse, so a refusal for another reason fails the test too.
    EXPECT_EQ(ChildProcess([] {
                  LptPortTransport second;
                  return second.Open(8, nullptr, 0x378) == 0 && second.lastError() == kTargetInUse ? 0 : 1;
              }).wait(),
              0);
}

}  // namespace
}  // namespace qel::testing

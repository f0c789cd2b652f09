// Connecting to peers that are not a working monitor, over real sockets: a
// peer that streams without end, one that trickles, one that keeps silent,
// closes, or answers garbage. Every call ends within the link's time-out with
// the link's error, and a connection that cannot talk to its monitor fails.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "platform/system/temporary_files.h"
#include "tests/support/processor_wait.h"
#include "tests/support/scripted_tcp_peer.h"
#include "transport/api/com.h"
#include "transport/transport_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {
namespace {

using namespace std::chrono_literals;
using core::errorState;

// Every time-out second lasts this long here, in the transport's waits and in
// the monitor's reply deadline alike, so that a 15-second time-out passes in
// 750 ms: long enough that a peer thread a busy machine keeps off its
// processor for a moment is not met as a silent peer.
constexpr auto kSecond = 50ms;
constexpr std::int32_t kLanOpenTimeOut = 15;  // what IN1_Init sets on the LAN link
// A reply may take its deadline plus one receive that began just before it,
// and a peer that floods the link costs the reading of what is passed over
// before the call gives up (up to some hundred KiB, a byte at a time). What
// a busy machine adds, the time the calling thread waited for a processor,
// is not counted: beside six busy loops on two cores a connection to a peer
// streaming ")" took 7.7 to 8.8 s, most of it waiting so. Without a deadline
// these never end.
constexpr auto kBound = 2 * kLanOpenTimeOut * kSecond + 6s;

// How long `call` took, less what the machine kept the calling thread from
// running meanwhile.
template <class Call>
std::chrono::nanoseconds runningTime(Call call) {
    const ProcessorWait waited;
    call();
    return waited.running();
}

class HostilePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder_.path() / "qelvar.ini") << "[OTHER]\nSTOPEMULATOR=0\n";
        ENV_SetInitFile((folder_.path() / "qelvar.ini").c_str());
        // The transport linked into this program, so that its waits can be
        // shortened as the monitor's clock is.
        ASSERT_EQ(ENV_SetParlexInstance(::dlopen(nullptr, RTLD_NOW)), 1);
        transport::transportLibrary().setSecondLength(kSecond);
        core::monitor::monitor().context.protocol.setTicks(
            {[] {
                 const auto now = std::chrono::steady_clock::now().time_since_epoch();
                 return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now) /
                                                   kSecond * 1000);
             },
             [] { std::this_thread::sleep_for(1ms); }});
        core::monitor::monitor().context.hooks.programPath = [] { return binDirProgram(); };
        errorState().clear();
    }

    void TearDown() override {
        IN1_COM_Close();
        transport::transportLibrary().setSecondLength(1s);
        core::monitor::monitor().context.protocol.setTicks(core::monitor::coreTicks());
    }

    static std::string binDirProgram() { return std::string(QELVAR_BIN_DIR) + "/qelvar"; }

    // IN1_Init on the LAN link to the peer, with the download flag off.
    static int connectTo(const ScriptedTcpPeer& peer) {
        std::string port = std::to_string(peer.port());
        char host[] = "127.0.0.1";
        if (IN1_SetEnv("MONTIVO", 5, 0) != 1) return -1;
        return IN1_Init(282, host, port.data());
    }

    static bool linkOpen() {
        std::int32_t kind = 0;
        return COM_Is_Open(&kind) == 1;
    }

    system::TemporaryFolder folder_{"qelvar_peer"};
};

struct StreamingPeer {
    const char* name;
    PeerScript script;
    std::uint32_t error;
    // A silence the link meets as a failed receive or the core as its time-out.
    std::uint32_t orError = 0;
};

const StreamingPeer kStreamingPeers[] = {
    {"endless zeros", {"", std::string(4096, '\0'), 0ms, false}, 16007},
    {"endless letters", {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0ms, false}, 16007},
    // A closing mark before any opening one is a broken frame at once.
    {"endless close marks", {"", ")", 0ms, false}, 16315},
    {"noise that trickles", {"", "x", 2ms, false}, 16007},
    {"a frame that opens and falls silent", {"(0", "", 0ms, false}, 16007, 16014},
};

template <class Call>
void expectBoundedFailure(const StreamingPeer& peer, Call call) {
    int result = -1;
    const auto took = runningTime([&] { result = call(); });
    EXPECT_EQ(result, 0) << peer.name;
    EXPECT_LT(took, kBound) << peer.name;
    EXPECT_THAT(errorState().error(), ::testing::AnyOf(peer.error, peer.orError ? peer.orError : peer.error))
        << peer.name;
}

TEST_F(HostilePeerTest, ConnectingToAPeerThatNeverRepliesEndsWithinTheTimeOut) {
    for (const auto& peer : kStreamingPeers) {
        ScriptedTcpPeer tcp(peer.script);
        ASSERT_NE(tcp.port(), 0);
        expectBoundedFailure(peer, [&] { return connectTo(tcp); });
        EXPECT_FALSE(linkOpen()) << peer.name;
        IN1_COM_Close();
    }
}

TEST_F(HostilePeerTest, FillingThroughAPeerThatNeverRepliesEndsWithinTheTimeOut) {
    for (const auto& peer : kStreamingPeers) {
        ScriptedTcpPeer tcp(peer.script);
        ASSERT_NE(tcp.port(), 0);
        char host[] = "127.0.0.1";
        ASSERT_EQ(IN1_COM_Open(282, host, tcp.port()), 1) << errorState().error();
        core::coreFrame().transport().setTimeOut(kLanOpenTimeOut);
        expectBoundedFailure(peer, [] { return IN1_Fill(0x1000, 0x10FF, 0x55, 1); });
        IN1_COM_Close();
    }
}

// The call after one that failed passes over what the first was owed; a peer
// still trickling noise in front of it is no reply either. The trickle ends
// after some seconds, so that a pass-over taking noise for an answer shows
// as a call that outlasts the bound rather than one that never ends.
TEST_F(HostilePeerTest, TheCallAfterOneThatFailedAlsoEndsWithinTheTimeOut) {
    const StreamingPeer trickle{"noise that trickles for seconds", {"", "x", 2ms, false, 3000}, 16007};
    ScriptedTcpPeer tcp(trickle.script);
    ASSERT_NE(tcp.port(), 0);
    char host[] = "127.0.0.1";
    ASSERT_EQ(IN1_COM_Open(282, host, tcp.port()), 1) << errorState().error();
    core::coreFrame().transport().setTimeOut(kLanOpenTimeOut);
    expectBoundedFailure(trickle, [] { return IN1_Fill(0x1000, 0x10FF, 0x55, 1); });
    expectBoundedFailure(trickle, [] { return IN1_Fill(0x1000, 0x10FF, 0x55, 1); });
    IN1_COM_Close();
}

struct BrokenMonitor {
    const char* name;
    PeerScript script;
    std::vector<std::uint32_t> errors;  // any one of them
};

TEST_F(HostilePeerTest, AFirmwareCheckTheLinkCannotAnswerFailsTheConnection) {
    const BrokenMonitor monitors[] = {
        {"silent", {"", "", 0ms, false}, {16014}},
        {"half a frame", {"(0000", "", 0ms, false}, {16014}},
        // The end of the connection, or a reset when our command reached the
        // closed socket first: which one the kernel reports is a race.
        {"closing at once", {"", "", 0ms, true}, {16007, 16014}},
        {"garbage", {"(h)", "", 0ms, false}, {16231}},
    };
    for (const auto& monitor : monitors) {
        ScriptedTcpPeer tcp(monitor.script);
        ASSERT_NE(tcp.port(), 0);
        int result = -1;
        const auto took = runningTime([&] { result = connectTo(tcp); });
        EXPECT_EQ(result, 0) << monitor.name;
        EXPECT_LT(took, kBound) << monitor.name;
        EXPECT_THAT(errorState().error(), ::testing::AnyOfArray(monitor.errors)) << monitor.name;
        EXPECT_FALSE(linkOpen()) << monitor.name;
        const char* text = nullptr;
        EXPECT_EQ(IN1_GetCommType(&text), 0) << monitor.name;
    }
}

}  // namespace
}  // namespace qel::test

// The monitor's misbehaviours of the link-step table, played by a scripted
// monitor on a real TCP socket, through the transport and the protocol the
// debugger uses, at the desktop's shortest time-out: what a call waits is
// real silence on the socket, and what a reply that never ends costs is the
// transport's own reads. Every row on a fresh connection, under each of the
// monitor's readings of a bare "!".
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"
#include "platform/system/temporary_files.h"
#include "tests/core/control/tcp_monitor_fixture.h"
#include "tests/core/monitor/misbehaviour_table.h"
#include "tests/support/counting_monitor_link.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace qel::test {
namespace {
namespace link_step_tcp {

using namespace std::chrono_literals;
using core::monitor::test::Misbehaviour;
using core::monitor::test::MisbehaviourStage;
using core::monitor::test::ScriptedMonitor;

constexpr auto kRealTimeOut = MisbehaviourStage::kSeconds * kScaledSecond;
// The longest a call may take: a reply that comes late within it, then a
// time-out of silence, and room for a loaded machine. A read without end
// outlasts it.
constexpr auto kLongestCall = 2 * kRealTimeOut + 500ms;
// How long the monitor may take to take the connection or read what the
// host sent, on a loaded machine.
constexpr auto kTakeLimit = 10s;
// Plays of a row at the most, when the machine paused it.
constexpr int kAttempts = 3;

using Reading = ScriptedMonitor::MarkReading;

// The rows a link whose sends do not fail can play, under each reading of
// a bare "!": all of them. The transport's receive waits a whole time-out
// of its own for a first byte; where less than that is left of a call's
// bound the link's own clock waits instead, so that late replies in bursts
// and noise every time-out hold a call no longer here than on the clock
// stage.
std::vector<std::tuple<std::size_t, Reading>> rowsOverTcp() {
    std::vector<std::tuple<std::size_t, Reading>> rows;
    const auto all = core::monitor::test::misbehaviours();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (const Reading r : ScriptedMonitor::kMarkReadings)
            if (!all[i].failsSends)
                rows.emplace_back(i, r);
    return rows;
}

class LinkStepOverTcp : public ::testing::TestWithParam<std::tuple<std::size_t, Reading>>,
                        public MisbehaviourStage {
protected:
    void SetUp() override {
        std::ofstream(folder_.path() / "qelvar.ini") << "[OTHER]\nSTOPEMULATOR=0\n";
        ENV_SetInitFile((folder_.path() / "qelvar.ini").c_str());
        // The transport linked into this program, so that its waits can be
        // shortened as the protocol's clock is.
        ASSERT_EQ(ENV_SetParlexInstance(::dlopen(nullptr, RTLD_NOW)), 1);
        transport::transportLibrary().setSecondLength(kScaledSecond);
        auto& m = core::monitor::monitor();
        m.context.protocol.setTicks({scaledMilliseconds, [] { std::this_thread::sleep_for(1ms); }});
        m.context.state = core::monitor::MonitorState{};
        m.context.config = core::monitor::MonitorConfig{};
        m.memory.forgetMonitorBank();
    }

    void TearDown() override {
        disconnect();
        transport::transportLibrary().setSecondLength(1s);
        core::monitor::monitor().context.protocol.setTicks(core::monitor::coreTicks());
        core::monitor::monitor().memory.forgetMonitorBank();
    }

    // A fresh monitor and a fresh connection to it, as the debugger opens
    // one; what failed, if it could not be made.
    std::optional<std::string> connect() {
        disconnect();
        peer_.emplace();
        peer_->usualReply = core::monitor::test::usualReply;
        peer_->setMarkReading(std::get<1>(GetParam()));
        char host[] = "127.0.0.1";
        if (peer_->port() == 0 || IN1_COM_Open(282, host, peer_->port()) != 1)
            return "no connection to the scripted monitor: " + std::to_string(core::errorState().error());
        core::coreFrame().transport().setTimeOut(kSeconds);
        // Its thread takes the connection before the first frame goes.
        const auto until = std::chrono::steady_clock::now() + kTakeLimit;
        while (!peer_->accepted() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        if (!peer_->accepted()) return "the scripted monitor never took the connection";
        front_.emplace(core::monitor::monitor().context.protocol, false);
        core::errorState().clear();
        return std::nullopt;
    }

    void disconnect() {
        front_.reset();
        IN1_COM_Close();
        peer_.reset();
    }

    // The longest the machine kept the monitor's thread, this process, or
    // this thread within a call off the processor since the last look.
    std::chrono::microseconds pausedSince() {
        auto longest = std::max(watch_.pauses().longest(), std::exchange(hostWaited_, {}));
        if (peer_) {
            longest = std::max(longest, peer_->pauses().longest());
            peer_->pauses().reset();
        }
        watch_.pauses().reset();
        return longest;
    }

    ScriptedMonitor& scripted() override { return *peer_; }
    std::size_t unread() override { return peer_->unread(); }

    void beginCall() override {
        // The frames sent so far counted before this call's: the monitor
        // has read all the host sent.
        const auto until = std::chrono::steady_clock::now() + kTakeLimit;
        while (peer_->taken() < front_->link().sent.size() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        if (peer_->taken() != front_->link().sent.size()) behind_ = true;
        start_ = std::chrono::steady_clock::now();
        waitedBefore_ = runQueueWait();
        arrivalsBefore_ = front_->link().arrivals.size();
        readBefore_ = front_->link().received;
    }

    // The time-outs of silence the call waited out: each stretch with
    // nothing arriving counts as the whole time-outs it lasted, one from
    // three quarters of one on (a reply the script sends half a time-out
    // into a call is no time-out, on a machine that keeps a thread waiting
    // for a quarter of one).
    void endCall(Outcome& o) override {
        const auto end = std::chrono::steady_clock::now();
        hostWaited_ = std::max(hostWaited_, runQueueWait() - waitedBefore_);
        const auto& arrivals = front_->link().arrivals;
        auto last = start_;
        const auto count = [&](std::chrono::steady_clock::time_point at) {
            o.timeOuts += static_cast<std::size_t>((at - last + kRealTimeOut / 4) / kRealTimeOut);
            last = at;
        };
        for (std::size_t i = arrivalsBefore_; i < arrivals.size(); ++i) count(arrivals[i]);
        count(end);
        o.read = front_->link().received - readBefore_;
        o.overran = end - start_ >= kLongestCall;
    }

private:
    system::TemporaryFolder folder_{"qelvar_link_step"};
    PauseWatch watch_;
    std::optional<TcpScriptedMonitor> peer_;
    // In front of the link the debugger opened.
    std::optional<CountingInFront> front_;
    std::chrono::steady_clock::time_point start_;
    std::size_t arrivalsBefore_ = 0;
    std::size_t readBefore_ = 0;

    // How long this thread has waited for a processor, all told.
    static std::chrono::microseconds runQueueWait() {
        std::ifstream stats("/proc/thread-self/schedstat");
        long long running = 0, waiting = 0;
        stats >> running >> waiting;
        return std::chrono::microseconds(waiting / 1000);
    }
    std::chrono::microseconds waitedBefore_{};
    // The longest a call of the attempt waited for a processor.
    std::chrono::microseconds hostWaited_{};

protected:
    // The monitor did not read what the host sent before a call.
    bool behind_ = false;
};

// What the table asks of each row holds over a socket. The script's times
// are real: a row during which the machine kept the monitor or the host off
// the processor for a quarter of a time-out says nothing of the link, and
// is played again on a fresh connection; its faults count once it was
// played without such a pause, or after the last attempt.
TEST_P(LinkStepOverTcp, TheSecondCommandAfterTheMonitorAnswersNormallyIsRight) {
    const auto rows = core::monitor::test::misbehaviours();
    const std::size_t index = std::get<0>(GetParam());
    const Misbehaviour& row = rows.at(index);
    std::vector<std::string> faults;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        pausedSince();
        if (const auto failed = connect()) faults = {*failed};
        // Which data the dumps after it carry shifts from row to row.
        else faults = faultsOfMisbehaviour(*this, row, static_cast<int>(index % 6));
        if (std::exchange(behind_, false)) faults.push_back("the monitor never read what the host sent");
        const auto paused = pausedSince();
        if (faults.empty() || paused < kRealTimeOut / 4) break;
        std::printf("[ again    ] %s (row %zu): kept off the processor for %lld ms in attempt %d\n", row.name,
                    index,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(paused).count()),
                    attempt);
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkStepOverTcp,
                         ::testing::ValuesIn(rowsOverTcp()),
                         [](const ::testing::TestParamInfo<LinkStepOverTcp::ParamType>& info) {
                             return "row" + std::to_string(std::get<0>(info.param)) +
                                    ScriptedMonitor::nameOf(std::get<1>(info.param));
                         });

}  // namespace link_step_tcp
}  // namespace
}  // namespace qel::test

// The register window's read at a stop and one RAM monitor sample per tick,
// over qelvarsim's TCP and shared-memory links: target round trips and
// milliseconds. The registers are the shipped definition's 36, read after
// each stop of a looping program (the core's copy is stale after a run).
// The sample reads the 20 rows a window shows.
// Then the run poll's pace while the program runs and the RAM monitor
// samples at its shortest period (10 ms) and logs every sample: the host's
// poll, timed every 10 ms for two seconds, asks the core whether the target
// runs at most once per sampling interval and raises the periodic tick,
// which samples; every tick must end well inside its 10 ms.
// Run by hand: register_rram_bench.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "bench/tcp_sim.h"
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "host/datawin/register/register_list_model.h"
#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_sampler.h"
#include "host/frame/mainframe/run_poller.h"
#include "bench/shared_memory_sim.h"
#include "platform/system/temporary_files.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

using qel::bench::sentBlocks;

qel::host::CoreFunctions linkedCore() {
    qel::host::CoreFunctions core;
    core.IN1_Get_reg = IN1_Get_reg;
    core.IN1_Get_all_reg = IN1_Get_all_reg;
    core.IN1_Put_reg = IN1_Put_reg;
    core.IN1_Get_rram_size = IN1_Get_rram_size;
    core.IN1_Get_rram_area = IN1_Get_rram_area;
    core.IN1_Set_rram_area = IN1_Set_rram_area;
    core.IN1_Get_rram = IN1_Get_rram;
    core.IN1_Get_rram2 = IN1_Get_rram2;
    core.IN1_Get_rram4 = IN1_Get_rram4;
    core.IN1_Get_service_info = IN1_Get_service_info;
    return core;
}

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void measure(const char* link, const qel::host::CoreFunctions& core) {
    qel::host::RegisterAccess access;
    access.core = &core;
    qel::host::RegisterListModel registers(access);
    if (!registers.LoadDefinitionFile(std::string(QELVAR_BIN_DIR) + "/qelvar.rdf")) return;
    qel::bench::putStopLoop();
    constexpr int kStops = 100;
    const qel::bench::RunFigure read = qel::bench::measureAtStops(kStops, [&] { registers.ReadRegisters(); });
    std::printf("%s: register read at a stop: %zu registers: %.2f round trips, %.3f ms per read\n", link,
                registers.Registers().size(), read.trips, read.ms);

    qel::host::CRramData data(core);
    data.SetWindow(data.AreaBase(), 20 * 16);
    constexpr int kTicks = 500;
    std::uint64_t before = sentBlocks();
    auto start = Clock::now();
    for (int i = 0; i < kTicks; ++i) data.Sample();
    double ms = msSince(start);
    std::printf("%s: RAM monitor sample: 20 rows: %.2f round trips, %.3f ms per tick\n", link,
                double(sentBlocks() - before) / kTicks, ms / kTicks);

    // The run poll while the program runs and the monitor samples.
    const auto epoch = Clock::now();
    const auto now = [epoch] { return static_cast<std::uint32_t>(msSince(epoch)); };
    qel::host::RramSampler sampler(data, now, 10);
    qel::system::TemporaryFolder folder("qelvar-bench-");
    sampler.log().open(folder.path() / "bench.ram");
    std::int32_t lastState = 0;
    int samples = 0;
    qel::host::RunPollerPort port;
    port.now = now;
    port.samplingInterval = [] { return 100; };
    port.queryHeld = [] { return false; };
    port.checkRun = [&lastState](bool force) {
        if (force) IN1_Check_run(&lastState);
        return lastState;
    };
    port.showRunState = [](int) {};
    port.raiseTick = [&] {
        if (sampler.tick(false, data.WindowStart(), [&data] {
                std::vector<std::uint8_t> bytes(data.WindowLength());
                for (std::uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = data.GetData(data.WindowStart() + i);
                return bytes;
            }) == qel::host::RramSampler::Tick::ChangedRuns)
            ++samples;
    };
    port.commandUpdate = [] {};
    qel::host::RunPoller poller(port);
    std::uint32_t pc = 0;
    IN1_Get_PC(&pc);
    IN1_Go_exe(pc);
    sampler.started();
    constexpr int kPolls = 200;
    double worst = 0, sum = 0;
    before = sentBlocks();
    start = Clock::now();
    auto next = start;
    for (int i = 0; i < kPolls; ++i) {
        next += std::chrono::milliseconds(10);
        const auto tickStart = Clock::now();
        poller.tick();
        const double took = msSince(tickStart);
        worst = std::max(worst, took);
        sum += took;
        std::this_thread::sleep_until(next);
    }
    const double elapsed = msSince(start);
    IN1_Stop_exe();
    std::printf("%s: run poll while sampling every 10 ms: %d polls in %.0f ms (%.1f per s), %d samples, "
                "%.2f round trips per poll, tick %.3f ms mean, %.3f ms worst\n",
                link, kPolls, elapsed, kPolls * 1000.0 / elapsed, samples,
                double(sentBlocks() - before) / kPolls, sum / kPolls, worst);
}

}  // namespace

int main() {
    const qel::host::CoreFunctions core = linkedCore();
    {
        std::optional<qel::test::SimProcess> sim;
        if (!qel::bench::connectSimulatorOverTcp(sim)) {
            std::fprintf(stderr, "qelvarsim did not start on TCP\n");
            return 1;
        }
        measure("TCP", core);
        IN1_Dis_Connect();
    }
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::connectSimulator(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
    measure("shared memory", core);
    IN1_Dis_Connect();
    return 0;
}

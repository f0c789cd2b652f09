// The output panel's refresh at a stop: 64 watched bytes over two 512-byte
// regions, each read as the panel reads it (one byte at a time through the
// core's read cache), over TCP to qelvarsim: target round trips and
// milliseconds per stop; then the cost of one RAM-monitor tick that samples
// the entries inside the monitored area. Run by hand: panel_refresh_bench.
#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <string>

#include "addins/guiio/model/watch_list.h"
#include "bench/round_trips.h"
#include "bench/tcp_sim.h"
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

int main() {
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::connectSimulatorOverTcp(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
    std::uint32_t base = 0, size = 0;
    IN1_Get_rram_area(&base);
    IN1_Get_rram_size(&size);
    // Two regions of 512 bytes, 32 indicators each, 16 bytes apart; the
    // first region is the monitored area's start.
    qel::guiio::WatchList watches;
    for (const std::uint32_t region : {base, base + 0x800})
        for (std::uint32_t i = 0; i < 32; ++i) watches.add(region + i * 16);

    qel::bench::putStopLoop();

    const auto readMemory = [](std::uint32_t address, std::uint8_t& byte) { return IN1_Get_Mem(address, 1, &byte) != 0; };
    constexpr int kStops = 100;
    const qel::bench::RunFigure refresh = qel::bench::measureAtStops(kStops, [&] { watches.readAll(readMemory); });
    std::printf("output panel refresh at a stop: %zu watched bytes: %.2f round trips, %.3f ms per stop\n",
                watches.entries().size(), refresh.trips, refresh.ms);

    const auto readMonitor = [](std::uint32_t address, std::uint8_t& byte) {
        std::uint8_t attribute = 0;
        return IN1_Get_rram(address, 1, &byte, &attribute) != 0;
    };
    std::uint32_t pc = 0;
    IN1_Get_PC(&pc);
    IN1_Go_exe(pc);
    constexpr int kTicks = 500;
    int sampled = 0;
    const qel::bench::RunFigure tick =
        qel::bench::measureRuns(kTicks, nullptr, [&] { sampled = watches.readInArea(base, size, readMonitor); });
    IN1_Stop_exe();
    std::printf("RAM-monitor tick: %d of %zu bytes in the area: %.2f round trips, %.3f ms per tick\n", sampled,
                watches.entries().size(), tick.trips, tick.ms);
    IN1_Dis_Connect();
    return 0;
}

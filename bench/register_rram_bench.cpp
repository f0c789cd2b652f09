// The register window's read at a stop and one RAM monitor sample per tick,
// over qelvarsim's shared-memory link: target round trips and milliseconds.
// The registers are the shipped definition's 36, read after each stop of a
// looping program (the core's copy is stale after a run).
// The sample reads the 20 rows a window shows. Run by hand:
// register_rram_bench.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "host/datawin/register/register_list_model.h"
#include "host/datawin/rram/rram_data.h"
#include "bench/shared_memory_sim.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

using qel::bench::connectSimulator;
using qel::bench::sentBlocks;

}  // namespace

int main() {
    std::optional<qel::test::SimProcess> sim;
    if (!connectSimulator(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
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

    qel::host::RegisterAccess access;
    access.core = &core;
    qel::host::RegisterListModel registers(access);
    if (!registers.LoadDefinitionFile(std::string(QELVAR_BIN_DIR) + "/qelvar.rdf")) return 1;
    // loop: JSR.A 002000; INC.W A0; JMP.A 001000 / 002000: NOP; RTS
    const std::uint8_t loop[] = {0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};
    const std::uint8_t function[] = {0xDE, 0xDF};
    IN1_Put_Mem(0x1000, sizeof loop, loop);
    IN1_Put_Mem(0x2000, sizeof function, function);
    IN1_Put_reg(17, 0x4000);
    IN1_Put_PC(0x1000);
    constexpr int kStops = 100;
    std::uint64_t trips = 0;
    double ms = 0;
    for (int i = 0; i < kStops; ++i) {
        std::uint32_t pc = 0;
        IN1_Get_PC(&pc);
        IN1_Go_exe(pc);
        IN1_Stop_exe();
        const std::uint64_t before = sentBlocks();
        const auto start = Clock::now();
        registers.ReadRegisters();
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        trips += sentBlocks() - before;
    }
    std::printf("register read at a stop: %zu registers: %.2f round trips, %.3f ms per read\n",
                registers.Registers().size(), double(trips) / kStops, ms / kStops);

    qel::host::CRramData data(core);
    data.SetWindow(data.AreaBase(), 20 * 16);
    constexpr int kTicks = 500;
    const std::uint64_t before = sentBlocks();
    const auto start = Clock::now();
    for (int i = 0; i < kTicks; ++i) data.Sample();
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("RAM monitor sample: 20 rows: %.2f round trips, %.3f ms per tick\n",
                double(sentBlocks() - before) / kTicks, ms / kTicks);
    IN1_Dis_Connect();
    return 0;
}

// The program window's refresh at a stop, over TCP to qelvarsim, with the
// core linked in: target round trips and milliseconds per stop for the
// disassembly of 40 rows; then the model's side of painting the last 40
// lines of a 65,000-line source file. Run by hand: source_view_bench.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench/tcp_sim.h"
#include "core/api/asm.h"
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "host/srcwin/source_view_model.h"
#include "tests/support/sim_process.h"

// The model's helpers ask the program's table and settings only when given
// none; the benchmark gives its own table.
namespace qel::host {
const CoreFunctions& coreFunctions() {
    static const CoreFunctions none{};
    return none;
}
}  // namespace qel::host
unsigned AfxGetProfileInt(const char*, const char*, int fallback, const char*) { return unsigned(fallback); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kRows = 41;  // 40 text rows and the header

std::string g_source;

std::uint64_t sentBlocks() { return qel::core::control::targetControl().link().sentBlocks(); }

qel::host::CoreFunctions linkedCore() {
    qel::host::CoreFunctions core{};
    core.ASM_MakeUnAsm = ASM_MakeUnAsm;
    core.IN1_Get_mcu_info = IN1_Get_mcu_info;
    core.IN1_Get_service_info = IN1_Get_service_info;
    core.IN1_Get_PC = IN1_Get_PC;
    core.IN1_GetStrBP = IN1_GetStrBP;
    core.IN1_IsBP = IN1_IsBP;
    core.IN1_Get_BP_Pass = IN1_Get_BP_Pass;
    core.LOAD_AddrToLine = LOAD_AddrToLine;
    core.LOAD_LineToAddr = LOAD_LineToAddr;
    core.LOAD_AddrToObj = LOAD_AddrToObj;
    core.LOAD_IsLoading = LOAD_IsLoading;
    core.SRCINFO_GetSrcFileFullPath = [](const char*, const char** path) {
        *path = g_source.c_str();
        return std::int32_t{1};
    };
    return core;
}

}  // namespace

int main() {
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::connectSimulatorOverTcp(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
    qel::bench::putStopLoop();

    const qel::host::CoreFunctions core = linkedCore();
    qel::srcwin::SourceViewPorts ports;
    ports.lineMax = [] { return kRows; };
    qel::srcwin::SourceViewModel view(core, ports, 0);
    view.SetDispMode(qel::srcwin::kDisasmMode);
    view.ChgViewAddr(0x1000);

    constexpr int kStops = 50;
    std::uint64_t trips = 0;
    double ms = 0;
    for (int i = 0; i < kStops; ++i) {
        std::uint32_t pc = 0;
        IN1_Get_PC(&pc);
        IN1_Go_exe(pc);
        IN1_Stop_exe();
        const std::uint64_t before = sentBlocks();
        const auto start = Clock::now();
        // What a stop does to the disassembly: emptied, refilled from the
        // top address, then moved to the program counter.
        view.disasm().Clear();
        view.ChgViewAddr(view.topAddress());
        view.readPc();
        view.ChgViewPC(view.pc());
        for (std::int32_t r = 1; r < kRows; ++r) {
            std::uint32_t address = 0;
            if (view.SelectedRowAddress(r, &address)) (void)view.DisAsmColor(address);
        }
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        trips += sentBlocks() - before;
    }
    std::printf("program window, disassembly mode, %d rows: %.2f round trips, %.3f ms per stop\n", kRows - 1,
                double(trips) / kStops, ms / kStops);

    char pattern[] = "/tmp/qelvar-source-bench-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) return 1;
    ::close(fd);
    g_source = pattern;
    {
        std::ofstream out(g_source);
        for (int i = 1; i <= 65000; ++i) out << "\tcounter = counter + " << i << "; /* line " << i << " */\n";
    }
    const auto readStart = Clock::now();
    if (!view.ChgViewSource("big.c", 65000 - (kRows - 2))) return 1;
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    constexpr int kPaints = 200;
    const auto paintStart = Clock::now();
    std::size_t characters = 0;
    for (int p = 0; p < kPaints; ++p) {
        for (std::int32_t r = 1; r < kRows; ++r) {
            const std::int32_t n = view.topLine() + r - 1;
            view.lineToAddr().LoadBlock(view.file().GetFilename().c_str(), n);
            characters += view.file().GetLine(n).size();
            (void)view.SrcColor(n);
        }
        view.SetVScrollBar();
    }
    const double paintMs = std::chrono::duration<double, std::milli>(Clock::now() - paintStart).count() / kPaints;
    std::printf("65,000-line file: read %.1f ms; a paint of its last %d lines %.4f ms (%zu characters)\n", readMs,
                kRows - 1, paintMs, characters / kPaints);
    std::remove(g_source.c_str());
    IN1_Dis_Connect();
    return 0;
}

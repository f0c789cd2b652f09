// The program window's refresh at a stop, over TCP to qelvarsim, with the
// core linked in: target round trips and milliseconds per stop for 40 rows
// in each mode (source and mixed over a gcc-built program whose Dulo code
// carries the lines of its C text); then the model's side of painting the
// last 40 lines of a 65,000-line source file. Run by hand:
// source_view_bench.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <fstream>
#include <optional>
#include <string>

#include "bench/round_trips.h"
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
    core.LOAD_NearAddrToLine = LOAD_NearAddrToLine;
    core.LOAD_ValToSym = LOAD_ValToSym;
    core.LOAD_IsLoading = LOAD_IsLoading;
    core.SRCINFO_GetSrcFileFullPath = [](const char*, const char** path) {
        *path = g_source.c_str();
        return std::int32_t{1};
    };
    return core;
}

// A program of kLines lines of C text that is never compiled, each line one
// Dulo JMP.A to the next (the last to the first), so that a free run stops
// on one of them. gas gives a `.loc` line only to an instruction: each
// JMP.A (CC + 24-bit address) starts with x86 int3 (CC).
constexpr std::uint32_t kLoopStart = 0x10000;
constexpr int kLines = 60;

std::vector<std::uint8_t> loopBytes() {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < kLines; ++i) {
        const std::uint32_t next = i + 1 < kLines ? kLoopStart + 4u * std::uint32_t(i + 1) : kLoopStart;
        bytes.insert(bytes.end(), {0xCC, std::uint8_t(next), std::uint8_t(next >> 8), std::uint8_t(next >> 16)});
    }
    return bytes;
}

// Builds and loads the program's symbols and lines and puts its code into
// target memory; its source's path, or empty when gcc -m32 cannot build it.
std::string loadLoopProgram(const std::filesystem::path& folder) {
    const auto source = folder / "lines.c";
    {
        std::ofstream out(source);
        out << "int counter;\n#if 0\nvoid lines(void)\n{\n";
        for (int i = 0; i < kLines; ++i) out << "    step" << i << "();\n";
        out << "}\n#endif\n__asm__(\".text\\n.globl lines\\nlines:\\n\"\n";
        const auto bytes = loopBytes();
        for (int i = 0; i < kLines; ++i) {
            char row[128];
            std::snprintf(row, sizeof row, "        \"  .loc 1 %d\\n  int3\\n  .byte %u, %u, %u\\n\"\n", 5 + i,
                          bytes[std::size_t(4 * i + 1)], bytes[std::size_t(4 * i + 2)], bytes[std::size_t(4 * i + 3)]);
            out << row;
        }
        // A compiled function after the block gives the unit its address
        // range, so that each address lies in an object with lines.
        out << ");\nvoid lines_end(void) {}\n";
    }
    const std::string compile = "cd '" + folder.string() +
                                "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -fno-toplevel-reorder "
                                "-Wl,-Ttext=0x10000 -Wl,--build-id=none -Wl,-e,lines lines.c -o lines.elf 2>/dev/null";
    if (std::system(compile.c_str()) != 0) return {};
    const std::string elf = (folder / "lines.elf").string();
    constexpr std::int32_t kSymbolsOnly = 5, kElfDwarf2 = 3, kSectionsCrossType = 10;
    if (LOAD_File(elf.c_str(), "", kSymbolsOnly, kElfDwarf2, kSectionsCrossType, nullptr, 0, "", "Qelvar") != 1)
        return {};
    const auto bytes = loopBytes();
    IN1_Put_Mem(kLoopStart, std::uint32_t(bytes.size()), bytes.data());
    IN1_Put_PC(kLoopStart);
    return source.string();
}

// What a stop does to a view in source or mixed mode, and its paint: the
// caches emptied, the mixed lines rebuilt, the program counter read and
// followed, then the rows' marks and colours.
void refreshAtStop(qel::srcwin::SourceViewModel& view) {
    view.ClearCoverageCache();
    view.selectedAddressValid = false;
    view.mix().Clear();
    view.disasm().Clear();
    if (view.displayMode() == qel::srcwin::kMixMode) view.RebuildMix();
    view.readPc();
    view.ChgViewPC(view.pc());
    if (view.displayMode() == qel::srcwin::kSourceMode) {
        for (std::int32_t r = 1; r < kRows; ++r) {
            const std::int32_t n = view.topLine() + r - 1;
            if (n > view.file().GetFileMaxLine()) break;
            view.lineToAddr().LoadBlock(view.file().GetFilename().c_str(), n);
            std::uint32_t a = 0;
            if (view.lineToAddr().GetAddr(std::uint16_t(n), &a) == 1) (void)view.BreakMark(a);
            (void)view.SrcColor(n);
        }
        return;
    }
    std::int32_t p0 = 0;
    view.mix().LineToBuffPos(std::uint32_t(view.topLine()), &p0);
    for (std::int32_t r = 1; r < kRows; ++r) {
        std::uint32_t line = 0;
        std::uint32_t a = 0;
        if (!view.mix().BuffPosToLine(p0 + r - 1, &line)) break;
        if (line == 0 && view.mix().BuffPosToAddr(p0 + r - 1, &a)) (void)view.BreakMark(a);
        (void)view.MixColor(line, a);
    }
}

}  // namespace

int main() {
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::startStopLoopOverTcp(sim)) return 1;

    const qel::host::CoreFunctions core = linkedCore();
    qel::srcwin::SourceViewPorts ports;
    ports.lineMax = [] { return kRows; };
    qel::srcwin::SourceViewModel view(core, ports, 0);
    view.SetDispMode(qel::srcwin::kDisasmMode);
    view.ChgViewAddr(0x1000);

    constexpr int kStops = 50;
    const qel::bench::RunFigure disassembly = qel::bench::measureAtStops(kStops, [&] {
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
    });
    std::printf("program window, disassembly mode, %d rows: %.2f round trips, %.3f ms per stop\n", kRows - 1,
                disassembly.trips, disassembly.ms);

    char folderPattern[] = "/tmp/qelvar-source-bench-dir-XXXXXX";
    if (!::mkdtemp(folderPattern)) return 1;
    const std::filesystem::path folder = folderPattern;
    g_source = loadLoopProgram(folder);
    if (g_source.empty()) {
        std::printf("source and mixed modes: gcc -m32 cannot build the program here\n");
    } else {
        for (const auto mode : {qel::srcwin::kSourceMode, qel::srcwin::kMixMode}) {
            qel::srcwin::SourceViewModel lines(core, ports, 0);
            if (mode == qel::srcwin::kSourceMode ? !lines.ChgViewSource("lines.c", 1) : !lines.ChgViewMix("lines.c", 1))
                return 1;
            int inMode = 0;
            const qel::bench::RunFigure figure = qel::bench::measureAtStops(kStops, [&] {
                refreshAtStop(lines);
                inMode += lines.displayMode() == mode;
            });
            std::printf("program window, %s mode, %d rows: %.2f round trips, %.3f ms per stop (%d of %d stops in the mode)\n",
                        mode == qel::srcwin::kSourceMode ? "source" : "mixed", kRows - 1, figure.trips, figure.ms,
                        inMode, kStops);
        }
    }
    std::filesystem::remove_all(folder);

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

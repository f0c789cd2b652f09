// The real-time trace over TCP and over the shared-memory link: 32,768
// recorded cycles read with "77" and listed, with the cache cold (every
// window read) and warm (nothing sent), against the same link's "41" dump
// of as many bytes as the cycles take. Runs qelvarsim as its own process.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Address, data and status, an extra byte, five time bytes, another extra byte.
constexpr std::int64_t kBytesPerCycle = 14;

bool bindTransport() {
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    return transport && ENV_SetParlexInstance(transport) == 1;
}

struct Session {
    std::optional<qel::test::SimProcess> sim;
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool ok = false;
};

// An emulator board that has run the call loop long enough to fill its trace.
Session recordedTrace(bool shared) {
    Session s;
    if (!bindTransport()) return s;
    std::string why;
    s.sim = shared ? qel::test::SimProcess::start("SIMD", {"--kind", "2"}, why)
                   : qel::test::SimProcess::start("qelvarsim", {"--tcp", "0", "--kind", "2"}, why);
    if (!s.sim) return s;
    std::string host = shared ? "SIMD" : "127.0.0.1";
    std::string port = "0";
    if (!shared) {
        const auto colon = s.sim->firstLine().rfind(':');
        if (colon == std::string::npos) return s;
        port = s.sim->firstLine().substr(colon + 1);
    }
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    IN1_SetEnv("MONTIVO", 10, 0);
    if (IN1_Init(282, host.data(), port.data()) != 1 || IN1_init_inter() != 1) return s;
    // 001000 JSR.A 002000; INC.W A0; JMP.A 001000 / 002000 NOP; RTS
    std::uint8_t loop[] = {0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};
    std::uint8_t function[] = {0xDE, 0xDF};
    IN1_Put_Mem(0x1000, sizeof loop, loop);
    IN1_Put_Mem(0x2000, sizeof function, function);
    IN1_Put_reg(17, 0x4000);
    if (IN1_Go_exe(0x1000) != 1) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (IN1_Stop_exe() != 1) return s;
    s.ok = IN2_Get_rtt_area(&s.first, &s.last) == 1;
    return s;
}

void report(benchmark::State& state, std::int64_t cycles, std::uint64_t frames) {
    state.SetItemsProcessed(std::int64_t(state.iterations()) * cycles);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * cycles * kBytesPerCycle);
    state.counters["frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
}

// Every cycle read once: the cache's traffic of a whole trace.
void UploadCold(benchmark::State& state) {
    auto s = recordedTrace(state.range(0) == 1);
    if (!s.ok) return state.SkipWithError("no recorded trace");
    auto& t = qel::core::control::targetControl();
    t.link().resetSentBlocks();
    for (auto _ : state) {
        t.traceViews().discard();
        for (std::int32_t c = s.first; c <= s.last; ++c) IN2_Rtt_IsDataAccess(c, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    report(state, s.last - s.first + 1, t.link().sentBlocks());
    IN1_Dis_Connect();
}

std::int64_t listAll(const Session& s) {
    std::int32_t cycle = s.first;
    std::int64_t entries = 0;
    for (;;) {
        std::uint32_t next = 0, lines = 0;
        const char* line = nullptr;
        const char* second = nullptr;
        if (IN2_Get_rtt_dasm(&cycle, &next, &line, &second, &lines) != 1) break;
        ++entries;
        if (next == 0x7FFFFFFF) break;
        cycle = std::int32_t(next);
    }
    return entries;
}

// The listing of the whole trace, cold (cache emptied first) or warm.
void List(benchmark::State& state) {
    auto s = recordedTrace(state.range(0) == 1);
    if (!s.ok) return state.SkipWithError("no recorded trace");
    const bool cold = state.range(1) == 0;
    auto& t = qel::core::control::targetControl();
    listAll(s);
    t.link().resetSentBlocks();
    std::int64_t entries = 0;
    for (auto _ : state) {
        if (cold) t.traceViews().discard();
        entries = listAll(s);
    }
    report(state, s.last - s.first + 1, t.link().sentBlocks());
    state.counters["entries"] = benchmark::Counter(double(entries));
    IN1_Dis_Connect();
}

// The same number of bytes as the trace takes, dumped from memory with "41".
void DumpReference(benchmark::State& state) {
    auto s = recordedTrace(state.range(0) == 1);
    if (!s.ok) return state.SkipWithError("no recorded trace");
    const std::int64_t cycles = s.last - s.first + 1;
    std::vector<std::uint8_t> buffer(std::size_t(cycles * kBytesPerCycle));
    auto& t = qel::core::control::targetControl();
    t.link().resetSentBlocks();
    // In pieces of 32 KB, as the memory views ask for it.
    constexpr std::size_t kPiece = 32768;
    for (auto _ : state) {
        for (std::size_t at = 0; at < buffer.size(); at += kPiece) {
            const auto n = std::uint32_t(std::min(kPiece, buffer.size() - at));
            if (IN1_Get_MemNC(0x100000 + std::uint32_t(at), n, buffer.data() + at) != 1)
                return state.SkipWithError("dump failed");
        }
    }
    report(state, cycles, t.link().sentBlocks());
    IN1_Dis_Connect();
}

// First argument: 0 TCP, 1 the shared-memory link; second: 0 cold, 1 warm.
// Rates are per wall-clock second: most of the time is spent waiting for the link.
BENCHMARK(UploadCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(List)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DumpReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

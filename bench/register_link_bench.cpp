// A healthy exchange over the links that move a byte per handshake of
// registers (the parallel card through its driver and through its port
// device, the parallel port in EPP mode register by register): `Get_Mem` of
// one byte asked one at a time, each waiting for its reply, and dumps of
// 4 KiB, in calls per second and bytes per second. Each poll of a status
// bit there is a round trip to qelvarsim, a process of its own, so that how
// a wait polls shows in these rates. Rates come from wall-clock time: the
// client mostly waits for the simulator.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

enum LinkArg { kCard = 0, kCardPort = 1, kLptPort = 2 };

struct Served {
    std::vector<std::string> options;
    std::int32_t portKind;
    const char* number;
};

const Served kServed[] = {
    {{"--card", "5:100"}, 286, "65535"},
    {{"--card-port", "5:100"}, 286, "65535"},
    {{"--lpt-port", "378", "--lpt-modes", "epp"}, 289, "888"},
};

struct Connected {
    std::optional<qel::test::SimProcess> sim;
    bool ok = false;
};

Connected connect(std::int64_t which) {
    Connected c;
    // Device sockets are per scope: this run's simulator and nobody else's.
    setenv("QELVAR_IPC_SCOPE", ("bench" + std::to_string(getpid())).c_str(), 1);
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    if (!transport || ENV_SetParlexInstance(transport) != 1) return c;
    const Served& served = kServed[which];
    std::string why;
    c.sim = qel::test::SimProcess::start("qelvarsim", served.options, why);
    if (!c.sim || c.sim->firstLine().rfind("serving ", 0) != 0) return c;
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    IN1_SetEnv("MONTIVO", 10, 0);
    char none[] = "";
    std::string number = served.number;
    c.ok = IN1_Init(served.portKind, none, number.data()) == 1 && IN1_init_inter() == 1;
    return c;
}

void GetMemOneAtATime(benchmark::State& state) {
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    std::uint8_t byte = 0;
    for (auto _ : state) {
        if (IN1_Get_MemNC(0x10000, 1, &byte) != 1) return state.SkipWithError("read failed");
    }
    state.counters["calls"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    IN1_Dis_Connect();
}

void Dump4K(benchmark::State& state) {
    constexpr std::uint32_t k4K = 4096;
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    std::vector<std::uint8_t> buffer(k4K);
    for (auto _ : state) {
        if (IN1_Get_MemNC(0x10000, k4K, buffer.data()) != 1) return state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * k4K);
    IN1_Dis_Connect();
}

// Argument: 0 the card through its driver, 1 the card's port device, 2 the
// parallel port in EPP mode.
BENCHMARK(GetMemOneAtATime)->Arg(kCard)->Arg(kCardPort)->Arg(kLptPort)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Dump4K)->Arg(kCard)->Arg(kCardPort)->Arg(kLptPort)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

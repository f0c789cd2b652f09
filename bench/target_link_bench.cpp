// Target memory over the simulator's shared-memory link, over TCP and over the
// LAN emulator's UDP link: 64 KB read from target memory and 64 KB of firmware
// downloaded, in bytes per second and monitor round trips, and for UDP the
// datagrams both ends sent (the system's UDP counters, so other UDP traffic on
// the machine shows too); and a healthy link's everyday work, whose rate
// must not fall when the link learns to recover: 2,000 small commands,
// 200 dumps of 4 KiB and 2,000 one-byte reads one at a time, each with the
// round trips a command cost (a write two, a read one today): a healthy
// link adds none of its own. Runs qelvarsim as its own process.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t k64K = 65536;

bool bindTransport() {
    static void* const transport = dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    return transport && ENV_SetParlexInstance(transport) == 1;
}

// A firmware file of 64 KB of data records whose head keeps the simulator's
// firmware identity.
std::string firmwareFile() {
    const auto path = std::filesystem::temp_directory_path() / ("qelvar_bench_" + std::to_string(getpid()) + ".S");
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (std::uint32_t at = 0; at < k64K; at += 32) {
        std::uint8_t data[32];
        for (std::uint32_t i = 0; i < 32; ++i) data[i] = std::uint8_t((at + i) * 13);
        if (at == 0) {
            data[0] = 0x02, data[1] = 0x10, data[2] = 0x00, data[3] = 0x0F;
        }
        const std::uint32_t address = 0xF00000 + at;
        std::uint32_t sum = 32 + 4 + (address >> 16 & 0xFF) + (address >> 8 & 0xFF) + (address & 0xFF);
        std::fprintf(f, "S2%02X%06X", 32 + 4, address);
        for (auto b : data) {
            std::fprintf(f, "%02X", b);
            sum += b;
        }
        std::fprintf(f, "%02X\n", ~sum & 0xFF);
    }
    std::fprintf(f, "S804000000FB\n");
    std::fclose(f);
    return path.string();
}

enum LinkArg { kTcp = 0, kShared = 1, kUdp = 2 };

// Datagrams this machine's UDP has sent so far.
std::uint64_t udpDatagramsSent() {
    std::FILE* f = std::fopen("/proc/net/snmp", "r");
    if (!f) return 0;
    char line[512];
    bool header = false;
    std::uint64_t sent = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Udp: ", 5) != 0) continue;
        if (!header) {
            header = true;
            continue;
        }
        unsigned long long in = 0, noPort = 0, errors = 0, out = 0;
        if (std::sscanf(line + 5, "%llu %llu %llu %llu", &in, &noPort, &errors, &out) == 4) sent = out;
        break;
    }
    std::fclose(f);
    return sent;
}

struct Connected {
    std::optional<qel::test::SimProcess> sim;
    bool ok = false;
    bool udp = false;
    std::uint64_t datagramsAtStart = 0;
};

void disconnect(const Connected& c) {
    // The LAN emulator's link is opened here, not by the connection layer.
    if (c.udp)
        qel::core::control::targetControl().link().close();
    else
        IN1_Dis_Connect();
}

Connected connectUdp() {
    Connected c;
    c.udp = true;
    if (!bindTransport()) return c;
    std::string why;
    c.sim = qel::test::SimProcess::start("qelvarsim", {"--udp", "0"}, why);
    if (!c.sim || !c.sim->tcpPort()) return c;
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    auto& target = qel::core::control::targetControl();
    target.attachLink();
    std::string host = "127.0.0.1";
    c.ok = target.link().open(2, host.data(), *c.sim->tcpPort()) && IN1_init_inter() == 1;
    return c;
}

Connected connect(std::int64_t which) {
    if (which == kUdp) return connectUdp();
    const bool shared = which == kShared;
    Connected c;
    if (!bindTransport()) return c;
    std::string why;
    c.sim = shared ? qel::test::SimProcess::start("SIMC", {}, why)
                   : qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!c.sim) return c;
    std::string host = shared ? "SIMC" : "127.0.0.1";
    std::string port = "0";
    if (!shared) {
        const auto colon = c.sim->firstLine().rfind(':');
        if (colon == std::string::npos) return c;
        port = c.sim->firstLine().substr(colon + 1);
    } else if (c.sim->firstLine() != "serving SIMC") {
        return c;
    }
    qel::core::monitor::monitor().context.hooks.programPath = [] { return std::string(QELVAR_BIN_DIR) + "/qelvar"; };
    IN1_SetEnv("MONTIVO", 10, 0);
    c.ok = IN1_Init(282, host.data(), port.data()) == 1 && IN1_init_inter() == 1;
    return c;
}

void report(benchmark::State& state, std::uint64_t frames, const Connected& c) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * k64K);
    state.counters["round_trips"] =
        benchmark::Counter(double(frames) / double(state.iterations()), benchmark::Counter::kDefaults);
    if (c.udp)
        state.counters["datagrams"] = benchmark::Counter(double(udpDatagramsSent() - c.datagramsAtStart) /
                                                         double(state.iterations()));
}

void ReadDirect(benchmark::State& state) {
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    auto& link = qel::core::control::targetControl().link();
    std::vector<std::uint8_t> buffer(k64K / 2);
    link.resetSentBlocks();
    c.datagramsAtStart = udpDatagramsSent();
    for (auto _ : state) {
        for (std::uint32_t half = 0; half < 2; ++half)
            if (IN1_Get_MemNC(0x10000 + half * (k64K / 2), k64K / 2, buffer.data()) != 1)
                return state.SkipWithError("read failed");
    }
    report(state, link.sentBlocks(), c);
    disconnect(c);
}

void ReadThroughCache(benchmark::State& state) {
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    auto& link = qel::core::control::targetControl().link();
    std::vector<std::uint8_t> buffer(k64K / 2);
    link.resetSentBlocks();
    c.datagramsAtStart = udpDatagramsSent();
    for (auto _ : state) {
        IN1_Clear_Mem_Cache();
        for (std::uint32_t half = 0; half < 2; ++half)
            if (IN1_Get_Mem(0x10000 + half * (k64K / 2), k64K / 2, buffer.data()) != 1)
                return state.SkipWithError("read failed");
    }
    report(state, link.sentBlocks(), c);
    disconnect(c);
}

void DownloadFirmware(benchmark::State& state) {
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    // The monitor's restart wait after the download is not part of the transfer.
    auto clock = std::make_shared<std::uint32_t>(0);
    auto& protocol = qel::core::monitor::monitor().context.protocol;
    protocol.setTicks({[clock] { return *clock += 1000; }, [] {}});
    const std::string path = firmwareFile();
    auto& link = qel::core::control::targetControl().link();
    link.resetSentBlocks();
    c.datagramsAtStart = udpDatagramsSent();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "r");
        const int ok = IN2_Download_monitorfile(f, path.c_str(), nullptr);
        std::fclose(f);
        if (ok != 1) return state.SkipWithError("download failed");
    }
    report(state, link.sentBlocks(), c);
    protocol.setTicks(qel::core::monitor::systemTicks());
    std::filesystem::remove(path);
    disconnect(c);
}

// One batch of `count` commands an iteration, each waiting for its reply:
// commands per second and round trips per command.
template <typename Command>
void HealthyBatch(benchmark::State& state, int count, Command command) {
    auto c = connect(state.range(0));
    if (!c.ok) return state.SkipWithError("no connection to qelvarsim");
    auto& link = qel::core::control::targetControl().link();
    link.resetSentBlocks();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            if (!command(i)) return state.SkipWithError("command failed");
    }
    const double commands = double(state.iterations()) * count;
    state.counters["commands"] = benchmark::Counter(commands, benchmark::Counter::kIsRate);
    state.counters["round_trips"] = benchmark::Counter(double(link.sentBlocks()) / commands);
    disconnect(c);
}

// A write of two bytes: a small command that always goes to the target.
void SmallCommands(benchmark::State& state) {
    HealthyBatch(state, 2000, [](int i) {
        const std::uint8_t bytes[] = {std::uint8_t(i), std::uint8_t(i >> 8)};
        return IN1_Put_Mem(0x10000, sizeof bytes, bytes) == 1;
    });
}

void Dumps4K(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(4096);
    HealthyBatch(state, 200, [&buffer](int i) {
        return IN1_Get_MemNC(0x10000 + std::uint32_t(i % 16) * 4096, 4096, buffer.data()) == 1;
    });
}

void GetMemOneAtATime(benchmark::State& state) {
    std::uint8_t byte = 0;
    HealthyBatch(state, 2000, [&byte](int i) { return IN1_Get_MemNC(0x10000 + std::uint32_t(i), 1, &byte) == 1; });
}

// Argument: 0 TCP, 1 the shared-memory link, 2 the LAN emulator over UDP. The
// client mostly waits for the simulator, so its CPU time says little: rates
// come from wall-clock time.
BENCHMARK(ReadDirect)->Arg(kTcp)->Arg(kShared)->Arg(kUdp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadThroughCache)->Arg(kTcp)->Arg(kShared)->Arg(kUdp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DownloadFirmware)->Arg(kTcp)->Arg(kShared)->Arg(kUdp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallCommands)->Arg(kTcp)->Arg(kShared)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Dumps4K)->Arg(kTcp)->Arg(kShared)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetMemOneAtATime)->Arg(kTcp)->Arg(kShared)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

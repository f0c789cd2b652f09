// The program download's bytes per second over TCP to qelvarsim, run as its
// own process: a program of many small segments and one of a single big
// segment, each sent as a load sends it (the monitor reset, the blocks in
// address order cut at 64 KB boundaries, one download frame). Argument:
// the segments' size and their count.
#include "bench/tcp_sim.h"
#include "core/api/in1.h"
#include "core/loaders/downloading_image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using qel::core::loaders::DownloadBlock;
using qel::core::loaders::DownloadingImage;

constexpr std::uint32_t kFirstAddress = 0x100000;

void Download(benchmark::State& state) {
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::connectSimulatorOverTcp(sim)) return state.SkipWithError("no connection to qelvarsim");
    const auto size = static_cast<std::uint32_t>(state.range(0));
    const auto count = static_cast<std::uint32_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        DownloadingImage image;
        // Segments one gap apart, so none joins the next.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::vector<std::uint8_t> bytes(size);
            for (std::uint32_t b = 0; b < size; ++b) bytes[b] = static_cast<std::uint8_t>(b * 7 + i);
            image.Add(DownloadBlock(kFirstAddress + i * (size + 0x100), std::move(bytes)));
        }
        state.ResumeTiming();
        if (!image.Download()) return state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size * count);
    IN1_Dis_Connect();
}

}  // namespace

// 64 segments of 16 KB; one segment of 4 MB; one of 6 MB.
BENCHMARK(Download)->Args({0x4000, 64})->Args({0x400000, 1})->Args({0x600000, 1})->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

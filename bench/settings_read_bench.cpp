// Settings files read and written key by key: an ASM watch-point file of
// 20,000, 40,000 and 200,000 entries, read as the window reads it at opening
// and written as it is written at closing. A read of 20,000 keys must take
// well under a second. Run by hand: settings_read_bench.
#include "host/datawin/asmwatch/asm_watch_point_file.h"
#include "platform/settings/private_profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> watchValues(std::size_t count) {
    std::vector<std::string> values;
    values.reserve(count);
    for (std::size_t n = 0; n < count; ++n)
        values.push_back("MEM WORD_ HEX 0x" + std::to_string(0x1000 + 4 * n));
    return values;
}

class WatchFile {
public:
    WatchFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings_bench_XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        file_ = (folder_ / "watch.ini").string();
    }
    ~WatchFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::string& path() const { return file_; }

private:
    std::filesystem::path folder_;
    std::string file_;
};

void ReadWatchPointFile(benchmark::State& state) {
    WatchFile file;
    const std::size_t count = std::size_t(state.range(0));
    if (!qel::host::AsmWatchPointFile::write(file.path(), watchValues(count))) {
        state.SkipWithError("the watch-point file could not be written");
        return;
    }
    for (auto _ : state) {
        const auto lines = qel::host::AsmWatchPointFile::read(file.path());
        if (lines.size() != count) state.SkipWithError("not every entry was read");
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadWatchPointFile)->Arg(20000)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

void WriteWatchPointFile(benchmark::State& state) {
    WatchFile file;
    const auto values = watchValues(std::size_t(state.range(0)));
    for (auto _ : state)
        if (!qel::host::AsmWatchPointFile::write(file.path(), values)) state.SkipWithError("write failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WriteWatchPointFile)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Single values from a large file, each a read of the whole file as the
// profile functions do it: the cost of one look-up is the file's parse.
void ReadOneKeyOfALargeFile(benchmark::State& state) {
    WatchFile file;
    if (!qel::host::AsmWatchPointFile::write(file.path(), watchValues(std::size_t(state.range(0))))) {
        state.SkipWithError("the watch-point file could not be written");
        return;
    }
    const qel::settings::PrivateProfile profile(file.path());
    for (auto _ : state) benchmark::DoNotOptimize(profile.find("WatchPoint", "wp19999"));
}
BENCHMARK(ReadOneKeyOfALargeFile)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// One million labels and 200,000 line entries: how long the add/sort cycle of
// a load takes, how fast names (stored and absent) and addresses are looked up
// afterwards, and how much memory the tables hold. These tables sit under
// every window refresh.
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qel::core;

constexpr int kLabels = 1'000'000;
constexpr int kLines = 200'000;
constexpr int kFiles = 200;
constexpr int kLookups = 1'000'000;

std::string labelName(int i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "_label_%07d", i);
    return buffer;
}

// Scattered so the input is not already in either order.
std::uint32_t labelAddress(int i) { return static_cast<std::uint32_t>(i) * 2654435761u; }

double residentMiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void load() {
    SYMTAB_Init();
    SRCLINE_Init();
    for (int i = 0; i < kLabels; ++i) SYMTAB_AddGlobalLabel(labelName(i).c_str(), labelAddress(i));
    char file[32];
    for (int f = 0; f < kFiles; ++f) {
        std::snprintf(file, sizeof file, "src%03d.c", f);
        SRCLINE_AddSrcFile(file, "c:\\project\\src");
        for (int l = 0; l < kLines / kFiles; ++l)
            SRCLINE_AddLine(static_cast<std::uint32_t>(l + 1),
                            static_cast<std::uint32_t>((f * (kLines / kFiles) + l) * 4));
    }
    SYMTAB_SortAll();
    SRCLINE_Finish();
}

void unload() {
    SYMTAB_Clear();
    SRCLINE_Clear();
}

void BM_AddAndSort(benchmark::State& state) {
    // Freed chunks stay with the allocator, so only the first load shows the
    // memory the tables take.
    double tablesMiB = -1;
    for (auto _ : state) {
        const double before = residentMiB();
        load();
        if (tablesMiB < 0) tablesMiB = residentMiB() - before;
        state.PauseTiming();
        unload();
        state.ResumeTiming();
    }
    state.counters["tables_MiB"] = tablesMiB;
    state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_AddAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Loaded {
    Loaded() {
        load();
        std::mt19937 random(42);
        std::uniform_int_distribution<int> pick(0, kLabels - 1);
        for (int i = 0; i < kLookups; ++i) {
            const int n = pick(random);
            names.push_back(labelName(n));
            addresses.push_back(labelAddress(n));
            // As long as a label's name, differing only in its last character.
            absent.push_back(labelName(n).replace(13, 1, "x"));
        }
    }
    ~Loaded() { unload(); }
    std::vector<std::string> names;
    std::vector<std::string> absent;
    std::vector<std::uint32_t> addresses;
};

Loaded& loaded() {
    static Loaded tables;
    return tables;
}

// Looks every name up once an iteration; `wanted` of them must be found.
void lookUpNames(benchmark::State& state, const std::vector<std::string>& names, int wanted) {
    for (auto _ : state) {
        std::uint32_t value = 0;
        int found = 0;
        for (const std::string& name : names) found += SYMTAB_SymToValPreferLabel(name.c_str(), &value);
        if (found != wanted) state.SkipWithError("a look-up by name answered wrongly");
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

void BM_LookupByName(benchmark::State& state) { lookUpNames(state, loaded().names, kLookups); }
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);

// A name in no table is looked for in every one.
void BM_LookupAbsentName(benchmark::State& state) { lookUpNames(state, loaded().absent, 0); }
BENCHMARK(BM_LookupAbsentName)->Unit(benchmark::kMillisecond);

void BM_LookupByAddress(benchmark::State& state) {
    Loaded& t = loaded();
    for (auto _ : state) {
        const char* name = nullptr;
        int found = 0;
        for (std::uint32_t address : t.addresses) found += SYMTAB_ValToSymPreferLabel(address, &name);
        if (found != kLookups) state.SkipWithError("an address was not found");
        benchmark::DoNotOptimize(name);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LookupByAddress)->Unit(benchmark::kMillisecond);

void BM_LineByAddress(benchmark::State& state) {
    loaded();
    for (auto _ : state) {
        const char* file = nullptr;
        std::uint32_t line = 0;
        int found = 0;
        for (int i = 0; i < kLookups; ++i)
            found += SRCLINE_AddrToLine(static_cast<std::uint32_t>(i % kLines) * 4, &file, &line);
        if (found != kLookups) state.SkipWithError("a line was not found");
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_LineByAddress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

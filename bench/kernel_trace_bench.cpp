// The kernel trace: a whole generated trace of 65,536 cycles analysed
// through the bound core calls (cycles per second; the goal is a full trace
// in under a second), and one chart pass over 20,000 items (the goal is
// under 16 ms).
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_display_settings.h"
#include "addins/rtos/library/rtos_library.h"
#include "core/target/trace/trace_record.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel::rtos {
RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    return library;
}
}  // namespace qel::rtos

namespace {

using namespace qel::rtos;
namespace bit = qel::core::trace::bit;

constexpr std::uint32_t kRunTsk = 0x4001;
constexpr std::uint32_t kSysTrc = 0x4010;
constexpr std::uint32_t kTcbStat = 0x4020;
constexpr std::uint32_t kIntVector = 0x8000;
constexpr std::uint32_t kTasks = 8;

std::vector<QelTraceRecord> cycles;

std::int32_t symToVal(std::int32_t, const char* name, std::uint32_t* value) {
    static const std::map<std::string, std::uint32_t> symbols = {
        {"__RUNtsk", kRunTsk}, {"__SYS_TRC", kSysTrc},     {"__TCB_stat", kTcbStat},
        {"__NUM_TSK", kTasks}, {"__INT_VECTOR", kIntVector}, {"__D_TCB_ENT", 0x9000}};
    const auto found = symbols.find(name);
    if (found == symbols.end()) return 0;
    *value = found->second;
    return 1;
}

int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t, std::uint32_t* values) {
    for (std::uint32_t i = 0; i < count; ++i) values[i] = address + 0x1000;
    return 1;
}

int getArea(std::int32_t* first, std::int32_t* last) {
    *first = 0;
    *last = static_cast<std::int32_t>(cycles.size()) - 1;
    return 1;
}

int servedCycle(std::uint32_t n, QelTraceRecord* out) {
    if (n >= cycles.size()) return 0;
    *out = cycles[n];
    return 1;
}

int getMode(std::int32_t* mode) {
    *mode = 268;
    return 1;
}

QelTraceRecord cycle(std::uint32_t address, std::uint32_t data, std::uint16_t status, double time) {
    QelTraceRecord r{};
    r.address = address;
    r.data = data;
    r.status = status;
    r.time = time;
    return r;
}

// Service calls one after the other: the entry through vector 63, five
// words, a task's status, the dispatch, four words that end the call.
void generate(std::size_t count) {
    cycles.clear();
    double t = 0;
    for (std::uint32_t call = 0; cycles.size() < count; ++call) {
        const std::uint32_t task = call % kTasks;
        cycles.push_back(cycle(kIntVector + 4 * 63 + 2, 0, bit::kBusKind, t += 3));
        for (std::uint32_t w : {0x1Au, 0u, 0u, 0u, 1u}) cycles.push_back(cycle(kSysTrc, w, bit::kWrite, t += 1));
        cycles.push_back(cycle(kTcbStat + task, 18, bit::kWrite | bit::kByteBus, t += 2));
        cycles.push_back(cycle(kRunTsk, task + 1, bit::kWrite | bit::kByteBus, t += 2));
        for (std::uint32_t w : {0u, 0u, 0u, 0u}) cycles.push_back(cycle(kSysTrc, w, bit::kWrite, t += 1));
    }
    cycles.resize(count);
}

RtosCoreFunctions core() {
    RtosCoreFunctions c;
    c.LOAD_SymToVal = &symToVal;
    c.IN1_Get_Mem_Endian = &getMemEndian;
    c.IN2_Get_rtt_area = &getArea;
    c.IN2_Get_rtt_data = asBound<decltype(c.IN2_Get_rtt_data)>(&servedCycle);
    c.IN2_Get_rp_mode = &getMode;
    return c;
}

void analyse(KernelTraceAnalysis& analysis) {
    analysis.ResetKernelTrace(nullptr);
    if (!analysis.ReadKernelTrace(nullptr) || !analysis.AnalyseKernelTraceUpTo(nullptr, 1e300))
        throw std::runtime_error("the generated trace was not analysed");
}

void BM_AnalyseFullTrace(benchmark::State& state) {
    generate(65536);
    const RtosCoreFunctions c = core();
    KernelTraceAnalysis analysis;
    analysis.setCore(&c);
    for (auto _ : state) {
        analyse(analysis);
        benchmark::DoNotOptimize(analysis.analysis().items().size());
    }
    state.counters["cycles/s"] = benchmark::Counter(double(cycles.size()) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["items"] = double(analysis.analysis().items().size());
}
BENCHMARK(BM_AnalyseFullTrace)->Unit(benchmark::kMillisecond);

// What a repaint computes for every item: its x, its bar and its colour.
void BM_ChartPass(benchmark::State& state) {
    generate(65536);
    const RtosCoreFunctions c = core();
    KernelTraceAnalysis analysis;
    analysis.setCore(&c);
    analyse(analysis);
    const AnalysisItemList& items = analysis.analysis().items();
    double first = 0;
    double last = 0;
    double analysed = 0;
    analysis.GetKernelTraceTimes(first, last, analysed);
    TimeChart chart;
    chart.setChart(300, 1900);
    chart.startAt(first, last, analysed);
    const KernelTraceColors colors = defaultKernelTraceColors();
    const CallDecoding decoding{0x1200, 0};
    std::size_t passed = 0;
    for (auto _ : state) {
        long long sum = 0;
        passed = 0;
        for (ItemPosition p = items.HeadPosition(); p && passed < 20000; ++passed) {
            const AnalysisItem item = items.NextItem(p);
            sum += chart.timeToX(ItemTime(item));
            if (item.kind == kContextSegmentItem) {
                if (const auto span = chart.barSpan(item.segment->begin, item.segment->end)) sum += span->second;
            } else if (item.kind == kTaskStateItem) {
                sum += TaskStateColor(colors, item.state->status);
            } else if (item.kind == kSystemCallItem) {
                sum += SystemCallColor(colors, *item.call, decoding);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["items"] = double(passed);
}
BENCHMARK(BM_ChartPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The kernel trace: a whole trace of 65,536 cycles of the kernel script,
// served by the trace double, analysed through the bound core calls
// (cycles per second; the goal is a full trace in under a second), and one
// chart pass over 20,000 items (the goal is under 16 ms).
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_display_settings.h"
#include "addins/rtos/library/rtos_library.h"
#include "tests/support/kernel_image/kernel_trace_script.h"
#include "tests/support/kernel_trace_double/kernel_trace_double.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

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
using qel::test::KernelTraceLayout;

const KernelTraceLayout layout;

// A known name gives 1 and fills the value; an unknown one gives 0 and leaves the value untouched.
// The map is built once, on the first call.
std::int32_t symToVal(std::int32_t, const char* name, std::uint32_t* value) {
    static const std::map<std::string, std::uint32_t> symbols = {
        {"__RUNtsk", layout.runTsk},     {"__SYS_TRC", layout.sysTrc},         {"__TCB_stat", layout.tcbStat},
        {"__NUM_TSK", layout.tasks},     {"__INT_VECTOR", layout.intVector},   {"__D_TCB_ENT", layout.tcbEntries},
        {"__INTOS_20", 1}};
    const auto found = symbols.find(name);
    if (found == symbols.end()) return 0;
    *value = found->second;
    return 1;
}

// The vector slots and task entries as the kernel image holds them.
int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t, std::uint32_t* values) {
    // The count is in 32-bit words and the third argument is ignored. The tests run in order: 256
    // bytes of vector slots (numbers 0 to 63), then the fixed slots, and whatever is left is taken
    // for a task entry. The word at layout.intVector + 8 gives vectorHandler(2).
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t at = address + 4 * i;
        if (at >= layout.intVector && at < layout.intVector + 256) {
            values[i] = qel::test::vectorHandler((at - layout.intVector) / 4);
        } else if (at >= qel::test::kFixedVectorSlots) {
            // Numbering from 100 keeps the fixed slots clear of 0 to 63: the second fixed slot
            // gives vectorHandler(101).
            values[i] = qel::test::vectorHandler(100 + (at - qel::test::kFixedVectorSlots) / 4);
        } else {
            // Tasks count from 1, so the word at tcbEntries + 4 gives taskEntry(2).
            values[i] = qel::test::taskEntry((at - layout.tcbEntries) / 4 + 1);
        }
    }
    return 1;
}

// The kernel script's rounds, cut to `count` cycles and served by the
// trace double: the cycles cross into the library as the windows read
// them from the core.
struct ServedTrace {
    std::size_t cycles = 0;
    // Passed to the analysis by address, so each benchmark declares its ServedTrace before the
    // analysis, and it lives longer.
    RtosCoreFunctions core;
};

ServedTrace serve(std::size_t count) {
    // Opened once and never closed, because the trace function pointers in every core handed out
    // lead into this library.
    static void* const handle = ::dlopen(QEL_KERNEL_TRACE_DOUBLE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("the trace double does not load: ") + ::dlerror());
    const auto state =
        reinterpret_cast<KernelTraceDoubleStateFn>(::dlsym(handle, kKernelTraceDoubleState));
    if (!state) throw std::runtime_error("not the trace double");
    // The rounds after the first are the shortest.
    const std::size_t round = qel::test::kernelScriptRounds(2, layout).records().size() -
                              qel::test::kernelScriptRounds(1, layout).records().size();
    // The division rounds down, so one round more gives at least count records, and the resize
    // below cuts the surplus. With rounds of 100 records, 65,536 cycles would take 656 rounds, at
    // least 65,600 records.
    std::vector<QelTraceRecord> records =
        qel::test::kernelScriptRounds(static_cast<int>(count / round) + 1, layout).records();
    records.resize(count);
    // The library's state outlives one call of serve, so it is reset first, before the mode and
    // the cycles are set.
    state()->reset();
    state()->traceMode = 268;
    state()->cycles = std::move(records);

    ServedTrace served;
    served.cycles = count;
    RtosCoreFunctions& c = served.core;
    c.LOAD_SymToVal = &symToVal;
    c.IN1_Get_Mem_Endian = &getMemEndian;
    c.IN2_Get_rtt_area = reinterpret_cast<decltype(c.IN2_Get_rtt_area)>(::dlsym(handle, "IN2_Get_rtt_area"));
    c.IN2_Get_rtt_data = reinterpret_cast<decltype(c.IN2_Get_rtt_data)>(::dlsym(handle, "IN2_Get_rtt_data"));
    c.IN2_Get_rp_mode = reinterpret_cast<decltype(c.IN2_Get_rp_mode)>(::dlsym(handle, "IN2_Get_rp_mode"));
    if (!c.IN2_Get_rtt_area || !c.IN2_Get_rtt_data || !c.IN2_Get_rp_mode)
        throw std::runtime_error("the trace double lacks a trace name");
    return served;
}

void analyse(KernelTraceAnalysis& analysis) {
    // The reset lets one analysis object serve every iteration. The read must succeed before the
    // analysis is tried, and the limit of 1e300 lies beyond any time in the trace, so one call
    // covers all of it.
    analysis.ResetKernelTrace(nullptr);
    if (!analysis.ReadKernelTrace(nullptr) || !analysis.AnalyseKernelTraceUpTo(nullptr, 1e300))
        throw std::runtime_error("the generated trace was not analysed");
}

void BM_AnalyseFullTrace(benchmark::State& state) {
    const ServedTrace served = serve(65536);
    KernelTraceAnalysis analysis;
    analysis.setCore(&served.core);
    for (auto _ : state) {
        analyse(analysis);
        benchmark::DoNotOptimize(analysis.analysis().items().size());
    }
    // The total over all iterations, which kIsRate divides by the measured time: 10 iterations in
    // 4 s would show 163,840 cycles per second.
    state.counters["cycles/s"] = benchmark::Counter(double(served.cycles) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.counters["items"] = double(analysis.analysis().items().size());
}
BENCHMARK(BM_AnalyseFullTrace)->Unit(benchmark::kMillisecond);

// What a repaint computes for every item: its x, its bar and its colour.
void BM_ChartPass(benchmark::State& state) {
    const ServedTrace served = serve(65536);
    KernelTraceAnalysis analysis;
    analysis.setCore(&served.core);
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
        // NextItem moves p on, so the loop head only counts. The pass ends after 20,000 items, or
        // sooner when the list runs out; passed then tells how many there were.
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
        // Handing over the sum keeps the compiler from dropping the whole pass as unused work.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["items"] = double(passed);
}
BENCHMARK(BM_ChartPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

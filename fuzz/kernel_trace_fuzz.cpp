// The kernel trace analysis on a core whose whole state comes from the
// input: the kernel's symbol values, vector and task-entry words and the
// recorded cycles. Reading the head, analysing to the end, the texts and
// colours of every item and one chart pass over them must neither crash
// nor overflow; so must marks, statistics, the pick-up and searches.
#include "addins/rtos/kntrace/kernel_trace_analysis.h"
#include "addins/rtos/kntrace/kernel_trace_core.h"
#include "addins/rtos/kntrace/time_chart.h"
#include "addins/rtos/kntrace/trace_display_settings.h"
#include "addins/rtos/kntrace/trace_statistics.h"
#include "addins/rtos/library/rtos_library.h"
#include "fuzz_input_take.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qel::rtos {
// No core is bound here: labels are never found.
RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    return library;
}
}  // namespace qel::rtos

namespace {

using namespace qel::rtos;

struct Input {
    std::uint32_t symbols[8] = {};
    std::uint32_t present = 0;
    std::vector<QelTraceRecord> cycles;
};

Input input;

constexpr const char* kNames[8] = {"__RUNtsk", "__SYS_TRC", "__TCB_stat", "__NUM_TSK",
                                   "__INT_VECTOR", "__D_TCB_ENT", "FAR_MSG_MODEL", "kn_version"};

std::int32_t symToVal(std::int32_t, const char* name, std::uint32_t* value) {
    for (int i = 0; i < 8; ++i) {
        if (std::strcmp(name, kNames[i]) == 0 && (input.present >> i & 1)) {
            *value = input.symbols[i];
            return 1;
        }
    }
    return (input.present >> 8 & 1) ? (*value = 0, 1) : 0;  // the __INTOS_ symbols
}

int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t, std::uint32_t* values) {
    for (std::uint32_t i = 0; i < count; ++i) values[i] = address * 2654435761u;
    return 1;
}

int getArea(std::int32_t* first, std::int32_t* last) {
    if (input.cycles.empty()) return 0;
    *first = 0;
    *last = static_cast<std::int32_t>(input.cycles.size()) - 1;
    return 1;
}

int inputCycle(std::uint32_t n, QelTraceRecord* out) {
    if (n >= input.cycles.size()) return 0;
    *out = input.cycles[n];
    return 1;
}

int getMode(std::int32_t* mode) {
    *mode = 268;
    return 1;
}

using qel::fuzz::take;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input = Input{};
    for (std::uint32_t& s : input.symbols) s = take<std::uint32_t>(data, size);
    input.present = take<std::uint16_t>(data, size) | 0x3F;  // the required ones mostly there
    if (input.symbols[3] & 0x100) input.present &= ~1u;      // sometimes one is missing
    while (size > 0 && input.cycles.size() < 4096) {
        QelTraceRecord c{};
        // Cycles near the kernel's addresses, so that they fall in its classes.
        const std::uint8_t pick = take<std::uint8_t>(data, size);
        const std::uint32_t base = pick < 224 ? input.symbols[pick % 6] : 0xFFFFDC;
        c.address = base + take<std::uint8_t>(data, size) % 260;
        c.data = take<std::uint16_t>(data, size);
        c.status = take<std::uint16_t>(data, size);
        const auto step = take<std::int16_t>(data, size);
        c.time = (input.cycles.empty() ? 0.0 : input.cycles.back().time) + step;
        input.cycles.push_back(c);
    }

    RtosCoreFunctions core;
    core.LOAD_SymToVal = &symToVal;
    core.IN1_Get_Mem_Endian = &getMemEndian;
    core.IN2_Get_rtt_area = &getArea;
    core.IN2_Get_rtt_data = asBound<decltype(core.IN2_Get_rtt_data)>(&inputCycle);
    core.IN2_Get_rp_mode = &getMode;

    KernelTraceAnalysis analysis;
    analysis.setCore(&core);
    analysis.ResetKernelTrace(nullptr);
    if (!analysis.ReadKernelTrace(nullptr)) return 0;
    analysis.AnalyseKernelTraceUpTo(nullptr, 1e300);

    const ContextAnalysis& a = analysis.analysis();
    const TraceTexts texts{&core, &a.symbols(), loadedCallDecoding(&core, a.symbols())};
    const KernelTraceColors colors = defaultKernelTraceColors();
    double first = 0;
    double last = 0;
    double analysed = 0;
    analysis.GetKernelTraceTimes(first, last, analysed);
    TimeChart chart;
    chart.setChart(200, 1200);
    chart.startAt(first, last, analysed);
    std::uint64_t sink = 0;
    for (ItemPosition p = a.items().HeadPosition(); p;) {
        const AnalysisItem item = a.items().NextItem(p);
        TextLines lines;
        if (item.kind == kContextSegmentItem) {
            ContextSegmentLines(lines, *item.segment, texts);
            if (const auto span = chart.barSpan(item.segment->begin, item.segment->end)) sink += span->first;
        } else if (item.kind == kTaskStateItem) {
            TaskStateLines(lines, *item.state, texts);
            sink += TaskStateColor(colors, item.state->status);
        } else if (item.kind == kSystemCallItem) {
            SystemCallLines(lines, *item.call, texts);
            sink += SystemCallColor(colors, *item.call, texts.decoding);
        }
        sink += lines.size() + static_cast<std::uint64_t>(chart.timeToX(ItemTime(item)));
    }
    for (const auto& line : chart.gridLines(first)) sink += line.x;
    // Marks on items picked by the input, the statistics between them, the
    // pick-up and a search each way.
    if (!a.items().empty()) {
        TraceMarkers marks;
        const std::size_t n = a.items().size();
        marks.PlaceMarker(a.items(), kStartMark, input.symbols[6] % n);
        marks.PlaceMarker(a.items(), kEndMark, input.symbols[7] % n);
        marks.PlaceMarker(a.items(), kIndicator, input.symbols[2] % n);
        sink += ComputeRunStatistics(a.items(), marks).size();
        sink += ComputeReadyToRunStatistics(a.items(), marks, a.contexts()).size();
        marks.BuildPickUpList(a.items(), texts.decoding);
        SystemCallCriteria any;
        any.inputFlags[3] = 1;
        any.inputValues[3] = input.symbols[5];
        sink += marks.SearchSystemCall(a.items(), true, any, texts.decoding);
        sink += marks.SearchSystemCall(a.items(), false, SystemCallCriteria{}, texts.decoding);
    }
    return sink == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}

// The dump and memory windows' models (without Qt) over the core linked in,
// against qelvarsim over TCP: target round trips and milliseconds for the
// refresh at a stop, a one-line scroll and the drag text of a 4 KB
// selection. Run by hand: memory_windows_bench.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench/shared_memory_sim.h"
#include "bench/tcp_sim.h"
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "host/datawin/dump/dump_view_model.h"
#include "host/datawin/memory/memory_view_model.h"

namespace {

constexpr std::uint32_t kTop = 0x1000;
constexpr int kClientLines = 17;  // the title row and 16 data lines
constexpr int kRuns = 200;

// Binds the models to the core functions linked into this program. The table is value-initialised,
// so a member not assigned here keeps its default: a model that starts to use another core
// function needs a line here.
qel::host::CoreFunctions linkedCore() {
    qel::host::CoreFunctions core{};
    core.ENV_Get_LANG = ENV_Get_LANG;
    core.ERR_SetErrID = ERR_SetErrID;
    core.IN1_Check_Map = IN1_Check_Map;
    core.IN1_Clear_Mem_Cache = IN1_Clear_Mem_Cache;
    core.IN1_Fill = IN1_Fill;
    core.IN1_Get_Mem = IN1_Get_Mem;
    core.IN1_Get_Mem2 = IN1_Get_Mem2;
    core.IN1_Get_MemNC = IN1_Get_MemNC;
    core.IN1_Get_Mem2NC = IN1_Get_Mem2NC;
    core.IN1_Get_Mem_Endian = IN1_Get_Mem_Endian;
    core.IN1_Get_Mem_Endian2 = IN1_Get_Mem_Endian2;
    core.IN1_Get_Mem_EndianNC = IN1_Get_Mem_EndianNC;
    core.IN1_Get_Mem_Endian2NC = IN1_Get_Mem_Endian2NC;
    core.IN1_Put_Mem = IN1_Put_Mem;
    core.IN1_Put_Mem2 = IN1_Put_Mem2;
    core.IN1_Move = IN1_Move;
    core.IN1_Move2 = IN1_Move2;
    core.IN1_Get_all_reg = IN1_Get_all_reg;
    core.IN1_Get_mcu_info = IN1_Get_mcu_info;
    core.IN1_Get_service_info = IN1_Get_service_info;
    core.IN1_Get_regtbl_num = IN1_Get_regtbl_num;
    core.IN1_Get_regtbl_name = IN1_Get_regtbl_name;
    core.IN1_Get_regtbl_menu = IN1_Get_regtbl_menu;
    core.IN1_Get_regtbl_no = IN1_Get_regtbl_no;
    core.LOAD_IsLoading = LOAD_IsLoading;
    core.LOAD_ValToSym = LOAD_ValToSym;
    return core;
}

using qel::bench::RunFigure;

// step runs kRuns times after prepare; round trips and milliseconds per run.
RunFigure measure(const std::function<void()>& prepare, const std::function<void()>& step) {
    // prepare may be null, and the steps then run back to back. The figures are means over kRuns:
    // 400 blocks sent in 200 runs print as 2.00 round trips.
    return qel::bench::measureRuns(kRuns, prepare, step);
}

void print(const char* what, const RunFigure& figure) {
    std::printf("%-52s %7.2f round trips %8.3f ms\n", what, figure.trips, figure.ms);
}

}  // namespace

int main() {
    // Declared first so that the simulator object is destroyed last, after the models and after
    // the disconnect at the end.
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::startStopLoopOverTcp(sim)) return 1;

    const qel::host::CoreFunctions core = linkedCore();
    const qel::host::DialogErrors quiet{};
    // Builds the callback that Open takes for choosing a view: whatever is proposed, it answers
    // kTop and the given length, so choose(2) yields 0x1000 and 2. The length is captured by
    // value, as the inner function outlives this call.
    const auto choose = [](int length) {
        return [length](std::uint32_t, int) { return std::optional<qel::host::ViewChoice>({kTop, length}); };
    };

    std::printf("qelvarsim over TCP, %d data lines, %d runs each\n", kClientLines - 1, kRuns);
    for (const int length : {1, 2}) {
        // Called on the class, not on a model, before each one is opened, so that the Word pass
        // does not start from a choice left by the Byte pass.
        qel::host::DumpViewModel::ForgetChosenAddress();
        qel::host::DumpViewModel dump(core, quiet);
        if (!dump.Open(false, choose(length)) || !dump.Resize(kClientLines, 92, false)) return 1;
        // The area holds both the view at kTop and the selection up to 0x1FFF made below.
        dump.SetScrollArea(0x400, 0x2BFF, kClientLines);
        const char* unit = length == 1 ? "Byte" : "Word";
        char label[96];
        std::snprintf(label, sizeof label, "dump window (%s), refresh at a stop", unit);
        // stopOnce runs and stops the program before each refresh, outside the measured time, so
        // only the refresh itself is counted.
        print(label, measure(qel::bench::stopOnce, [&] { dump.OnUpdate(1002); }));
        std::snprintf(label, sizeof label, "dump window (%s), one-line scroll down", unit);
        // Going back to kTop before each run is not measured. Without it, 200 runs would walk the
        // view down through the area, and each scroll would start from a different address.
        print(label, measure([&] { dump.ChangeViewAddress(kTop); }, [&] {
                  dump.ScrollVertical(qel::host::ViewScroll::LineDown);
              }));
        // The end is inclusive: 0x1000 to 0x1FFF is 4096 bytes.
        dump.setSelection(kTop, kTop + 4095);
        std::size_t characters = 0;
        std::snprintf(label, sizeof label, "dump window (%s), drag text of 4 KB", unit);
        // With no prepare, the program is not run between the steps, so the same selection is
        // turned into text 200 times. characters keeps the last run's length for the line below.
        print(label, measure(nullptr, [&] { characters = dump.DragText().size(); }));
        std::printf("    (%zu characters)\n", characters);
    }
    for (const int length : {1, 2}) {
        qel::host::MemoryViewModel::ForgetChosenAddress();
        qel::host::MemoryViewModel memory(core, quiet);
        if (!memory.Open(false, choose(length))) return 1;
        memory.SetScrollArea(0x400, 0x2BFF);
        memory.Resize(kClientLines);
        const char* unit = length == 1 ? "Byte" : "Word";
        char label[96];
        std::snprintf(label, sizeof label, "memory window (%s), refresh at a stop", unit);
        print(label, measure(qel::bench::stopOnce, [&] { memory.OnUpdate(1002); }));
        // Following is on for the next measurement only; it is switched off again before the
        // scroll, which has to start from kTop.
        memory.setFollow(true, 2);
        std::snprintf(label, sizeof label, "memory window (%s), refresh following USP", unit);
        print(label, measure(qel::bench::stopOnce, [&] { memory.OnUpdate(1002); }));
        memory.setFollow(false, 0);
        std::snprintf(label, sizeof label, "memory window (%s), one-line scroll down", unit);
        print(label, measure([&] { memory.GoToAddress(kTop); }, [&] {
                  memory.ScrollVertical(qel::host::ViewScroll::LineDown);
              }));
        memory.setSelection(kTop, kTop + 4095);
        std::size_t characters = 0;
        std::snprintf(label, sizeof label, "memory window (%s), drag text of 4 KB", unit);
        print(label, measure(nullptr, [&] { characters = memory.DragText().size(); }));
        std::printf("    (%zu characters)\n", characters);
    }
    IN1_Dis_Connect();
    return 0;
}

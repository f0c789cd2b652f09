// The global window's refresh at a stop over qelvarsim's shared-memory
// link: a program of 300 units, each with a global scalar, structure and
// array, loaded; the window lists all 900 globals and shows 60 rows. Reports
// the list's build time per load, and round trips and milliseconds per event
// 1002, which must evaluate the visible rows only. Run by hand:
// cwatch_refresh_bench [work folder].
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/generated_program.h"
#include "bench/shared_memory_sim.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "fuzz/cwatch_linked_core.h"
#include "host/datawin/cwatch/cwatch_view_model.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kUnits = 300;
constexpr int kVisible = 60;
constexpr std::int32_t kSymbolsOnly = 5, kElfDwarf2 = 3, kSectionsCrossType = 10;

// The unit number is part of each name, so the units can be linked into one program. Unit 7
// defines gi7 = 7, gs7 with its first member 7, and garr7: three globals, which over 300 units
// makes the 900 rows.
void writeUnit(const fs::path& file, int unit) {
    std::ofstream out(file);
    out << "struct grec" << unit << " { int a; short b[4]; struct { char c; unsigned d : 3; } in; };\n";
    out << "int gi" << unit << " = " << unit << ";\n";
    out << "struct grec" << unit << " gs" << unit << " = {" << unit << "};\n";
    out << "short garr" << unit << "[16];\n";
    out << "int gf" << unit << "(void) { return gi" << unit << " + gs" << unit << ".a + garr" << unit << "[1]; }\n";
}

// The C watch's own functions as the fuzz target and the tests bind them,
// and what the window's refresh over a loaded program asks besides.
qel::host::CoreFunctions linkedCore() {
    // Starts from the shared set and adds the scope, program counter, device information and
    // load-state calls.
    qel::host::CoreFunctions core = qel::fuzz::cwatchLinkedCore();
    core.CEXP_Set_Scope = CEXP_Set_Scope;
    core.IN1_Get_PC = IN1_Get_PC;
    core.IN1_Get_mcu_info = IN1_Get_mcu_info;
    core.IN1_Get_service_info = IN1_Get_service_info;
    core.EVT_ChkLoadfile = EVT_ChkLoadfile;
    return core;
}

// Answers each question as a person who cancels would, with no value or a no, so the run cannot
// stop to wait for input.
class NoPrompts final : public qel::host::CwatchPrompts {
public:
    std::optional<std::string> addExpression(const std::string&) override { return std::nullopt; }
    std::optional<std::string> addPointerExpression(const std::string&) override { return std::nullopt; }
    std::optional<std::string> setValue() override { return std::nullopt; }
    std::optional<qel::host::ArrayRange> arrayRange(const std::string&, const std::string&,
                                                    const std::string&) override {
        return std::nullopt;
    }
    bool confirmDeleteAll() override { return false; }
    std::optional<std::string> ramMonitorArea(const std::string&) override { return std::nullopt; }
    std::optional<qel::host::AccessColours> accessColours(const qel::host::AccessColours&) override {
        return std::nullopt;
    }
    std::optional<std::int32_t> samplingPeriod(std::int32_t) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qelvar-cwatch-bench";
    // Built before the simulator starts, so a failed build ends the run with no process or link to
    // close.
    const auto program = qel::bench::buildUnits(work, kUnits, writeUnit, "");
    if (!program) {
        std::fprintf(stderr, "gcc -m32 cannot build the program here\n");
        return 1;
    }
    // Lives in main so that the simulator outlasts the timed events and the disconnect at the end.
    std::optional<qel::test::SimProcess> sim;
    if (!qel::bench::connectSimulator(sim)) {
        std::fprintf(stderr, "qelvarsim did not start\n");
        return 1;
    }
    // Both calls report success with 1, and LOAD_File is tried only after LOAD_Init has succeeded.
    if (LOAD_Init() != 1 || LOAD_File(program->c_str(), "", kSymbolsOnly, kElfDwarf2, kSectionsCrossType, nullptr,
                                      0, "", "Qelvar") != 1) {
        std::fprintf(stderr, "the program did not load\n");
        return 1;
    }
    const qel::host::CoreFunctions core = linkedCore();
    NoPrompts prompts;
    // The view model works on this model and so is declared after it; at the end of main it is
    // destroyed first.
    qel::host::CwatchModel model(core, {}, [] { return 0u; });
    qel::host::CwatchViewModel global(model, qel::host::kCwatchGlobal, prompts);
    global.setGeometry(kVisible, kVisible, 80);

    constexpr int kLoads = 20;
    auto start = Clock::now();
    // The program stays loaded and only the event is repeated, so the average covers the window's
    // answer to a load, not the reading of the debugging information.
    for (int i = 0; i < kLoads; ++i) global.OnUpdate(1010);
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kLoads;
    int evaluated = 0;
    for (const auto& item : model.list(qel::host::kCwatchGlobal).items) evaluated += item.label.empty() ? 0 : 1;
    std::printf("global list: %d rows built in %.3f ms per load (program loaded, event 1010)\n",
                model.list(qel::host::kCwatchGlobal).count(), buildMs);

    // A window scrolled into the middle of the list.
    global.scrollVertical(qel::host::CwatchViewModel::Scroll::Thumb, 420);
    constexpr int kStops = 100;
    // Taken after the list was built and scrolled, so the blocks those steps sent do not count
    // towards the stops.
    const std::uint64_t before = qel::bench::sentBlocks();
    start = Clock::now();
    for (int i = 0; i < kStops; ++i) global.OnUpdate(1002);
    // The clock is read before the rows are counted, which keeps that walk over the list out of
    // the figure.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kStops;
    // A row with a label counts as evaluated. The count takes in the whole list and labels left
    // from before the scroll, so it can exceed the 60 visible rows even when the stops touched no
    // hidden one.
    evaluated = 0;
    for (const auto& item : model.list(qel::host::kCwatchGlobal).items) evaluated += item.label.empty() ? 0 : 1;
    // The block count becomes a double before the division so that fractions survive: 250 blocks
    // over 100 stops print as 2.50, not 2.
    std::printf("global window refresh at a stop: %d visible of %d rows, %d rows ever evaluated: %.2f round trips, "
                "%.3f ms per event 1002\n",
                kVisible, model.list(qel::host::kCwatchGlobal).count(), evaluated,
                double(qel::bench::sentBlocks() - before) / kStops, ms);
    // The link is closed while the simulator still exists; sim is destroyed only when main
    // returns.
    IN1_Dis_Connect();
    return 0;
}

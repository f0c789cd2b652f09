// A watch refresh: 10,000 watch expressions over the generated 300-unit
// program, each parsed once, then evaluated and formatted (the watch form)
// against qelvarsim over the shared-memory link and against a memory-backed
// target; beside it gdb -batch -nx -x running a script of the same 10,000
// print lines on the same file (and an empty script, so that its start-up
// can be taken off). Reports the time per expression of parsing,
// evaluating and formatting, target round trips per expression and peak
// memories. Run by hand: watch_refresh_bench [work folder].
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/generated_program.h"
#include "core/api/cexp.h"
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/expr/evaluator_target.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "tests/support/sim_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An upper limit that watches() stops at. The averages divide by the real list size, so a smaller
// program still gives right figures per expression.
constexpr std::size_t kExpressions = 10000;
constexpr std::int32_t kSymbolsOnly = 5, kElfDwarf2 = 3, kSectionsCrossType = 10;

// Lets a unique_ptr free the whole chain through its first node, as the evaluator's interface asks
// of the chain's owner.
struct ChainDeleter {
    void operator()(Symbol_Node_tag* c) const { CEXP_Delete_Symbol_Node(c); }
};
using Chain = std::unique_ptr<Symbol_Node_tag, ChainDeleter>;

// The chain stays null until main has parsed the text, and also when parsing fails; refresh()
// passes it on either way. Owning the chain makes a Watch move-only.
struct Watch {
    std::string text;
    std::uint32_t scope = 0;
    Chain chain;
};

// Every read answers zeros, as the program's tables hold before it runs.
class MemoryTarget final : public qel::core::expr::EvaluatorTarget {
public:
    bool readMemory(std::uint32_t, std::span<std::uint8_t> out) override {
        std::fill(out.begin(), out.end(), 0);
        return true;
    }
    // Reports success but stores nothing, so a later read still gives zeros.
    bool writeMemory(std::uint32_t, std::span<const std::uint8_t>) override { return true; }
    std::optional<std::uint32_t> readRegister(std::int32_t) override { return 0; }
    std::uint32_t pointerSize() override { return 4; }
    bool bigEndian() override { return false; }
    // With no RAM monitor, the window and its reads answer false too.
    bool hasRamMonitor() override { return false; }
    bool ramMonitorWindow(std::uint32_t&, std::uint32_t&) override { return false; }
    bool readRamMonitor(std::uint32_t, std::span<std::uint8_t>, std::span<std::uint8_t>) override {
        return false;
    }
    std::int32_t portKind() override { return 0; }
};

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Builds the texts unit by unit: the whole table, the address of its element 1, then four members
// of each record. For unit 0 and record 5 these are table0[5].a, table0[5].b[1] (5 % 4),
// table0[5].in.c and table0[5].in.d. It looks up symbols, so the program must be loaded first.
std::vector<Watch> watches() {
    std::vector<Watch> out;
    for (int u = 0; u < qel::bench::kUnits && out.size() < kExpressions; ++u) {
        const std::string t = "table" + std::to_string(u);
        std::uint32_t scope = 0;
        // The unit's first function gives the address whose scope all of its expressions are
        // evaluated in.
        LOAD_SymToVal(0, ("f" + std::to_string(u) + "_0").c_str(), &scope);
        std::vector<std::string> texts = {t, "&" + t + "[1]"};
        for (int k = 0; k < qel::bench::kTableRecords; ++k) {
            const std::string r = t + "[" + std::to_string(k) + "]";
            texts.insert(texts.end(), {r + ".a", r + ".b[" + std::to_string(k % 4) + "]",
                                       r + ".in.c", r + ".in.d"});
        }
        // The limit is tested again here because it can be reached in the middle of a unit.
        for (auto& text : texts)
            if (out.size() < kExpressions) out.push_back({std::move(text), scope, nullptr});
    }
    return out;
}

struct Refresh {
    double evaluate = 0, format = 0;
    std::size_t failed = 0;
};

// Each answer is formatted before the next expression is evaluated, because the evaluator has a
// single result record that the next evaluation overwrites.
Refresh refresh(std::vector<Watch>& list) {
    Refresh r;
    // The sizes are those the watch form needs: 1024 characters for type and value, 10,240 for
    // detail.
    char type[1024], value[1024], detail[10240];
    for (Watch& w : list) {
        const auto start = Clock::now();
        ANSWER_tag* a = CEXP_Gen_TreeWithMode(w.chain.get(), 0, w.scope);
        const auto evaluated = Clock::now();
        // A null answer counts as failed and is not formatted; a formatting failure counts the
        // same way.
        if (!a || CEXP_Print_Watch_DATA_QDB(a, type, value, detail, RADIX_DEC) != 1) ++r.failed;
        r.format += since(evaluated);
        // The one time stamp between the two steps ends the evaluation and starts the formatting,
        // so no time is lost or counted twice.
        r.evaluate += std::chrono::duration<double>(evaluated - start).count();
    }
    return r;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark, so a later reading is never below
// an earlier one.
long peakKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// gdb on a script; seconds and the child's peak.
std::pair<double, long> gdbRun(const fs::path& script, const fs::path& program) {
    // Taken before the fork, so creating the process and loading gdb count too; the run with the
    // empty script has the same cost, which main subtracts.
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child drops its output so that no terminal slows the run. It leaves with _exit,
        // which does not flush the stdio buffers copied from the parent a second time.
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execlp("gdb", "gdb", "-batch", "-nx", "-x", script.c_str(), program.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when execlp fails, for instance with no gdb installed; the non-zero status
        // then becomes -1 seconds below.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so neither the simulator nor the other gdb run
    // mixes into the peak.
    wait4(pid, &status, 0, &usage);
    const double seconds = since(start);
    return {status == 0 ? seconds : -1, usage.ru_maxrss};
}

bool connectSimulator(std::optional<qel::test::SimProcess>& sim) {
    // Static, so the library is opened once and its handle is kept for the life of the process.
    static void* const transport =
        dlopen((std::string(QELVAR_LIB_DIR) + "/libparlex.so").c_str(), RTLD_NOW);
    if (!transport || ENV_SetParlexInstance(transport) != 1) return false;
    std::string why;
    sim = qel::test::SimProcess::start("SIMC", {}, why);
    if (!sim || sim->firstLine() != "serving SIMC") return false;
    qel::core::monitor::monitor().context.hooks.programPath = [] {
        return std::string(QELVAR_BIN_DIR) + "/qelvar";
    };
    IN1_SetEnv("MONTIVO", 10, 0);
    // Local strings, because IN1_Init is given writable character pointers.
    std::string host = "SIMC", port = "0";
    return IN1_Init(282, host.data(), port.data()) == 1 && IN1_init_inter() == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "qelvar_elf_bench";
    const auto program = qel::bench::generatedProgram(dir);
    if (!program) {
        std::fprintf(stderr, "could not build the program\n");
        return 1;
    }
    const std::string settings = (dir / "qelvar_watch.ini").string();
    ENV_SetInitFile(settings.c_str());
    // Lives until main returns, so the simulator process object outlasts the disconnect at the
    // end.
    std::optional<qel::test::SimProcess> sim;
    const bool simulator = connectSimulator(sim);
    if (LOAD_Init() != 1 || LOAD_File(program->c_str(), "", kSymbolsOnly, kElfDwarf2,
                                      kSectionsCrossType, nullptr, 0, dir.c_str(), "Qelvar") != 1) {
        std::fprintf(stderr, "load failed: %u\n", qel::core::errorState().error());
        return 1;
    }
    // Read before the watch list exists, so it covers the loaded program but not the parsed
    // chains.
    const long loadedKb = peakKb(RUSAGE_SELF);

    std::vector<Watch> list = watches();
    auto start = Clock::now();
    for (Watch& w : list) {
        Symbol_Node_tag* raw = nullptr;
        if (CEXP_Get_Symbol_Node(w.text.c_str(), &raw) == 1) w.chain.reset(raw);
    }
    const double parse = since(start);

    Refresh onSimulator;
    double roundTrips = 0;
    if (simulator) {
        auto& link = qel::core::control::targetControl().link();
        // Only the difference counts, which leaves out the blocks sent while connecting and
        // loading.
        const auto before = link.sentBlocks();
        onSimulator = refresh(list);
        roundTrips = double(link.sentBlocks() - before) / double(list.size());
    }
    Refresh inMemory;
    {
        MemoryTarget memory;
        // Declared after the memory target, so it is destroyed first and never outlives the target
        // it refers to.
        qel::core::expr::ScopedEvaluatorTarget scoped(memory);
        refresh(list);  // warm
        inMemory = refresh(list);
    }
    const long peak = peakKb(RUSAGE_SELF);

    // The inner block closes both files, so the scripts are fully written before gdb reads them.
    const fs::path script = dir / "watch.gdb", empty = dir / "empty.gdb";
    {
        std::ofstream out(script);
        for (const Watch& w : list) out << "print " << w.text << "\n";
        std::ofstream(empty) << "";
    }
    const auto [gdbFull, gdbPeak] = gdbRun(script, *program);
    const auto [gdbStart, gdbStartPeak] = gdbRun(empty, *program);

    const double n = double(list.size());
    std::ifstream load("/proc/loadavg");
    std::string loadLine;
    std::getline(load, loadLine);
    std::printf("program: %s, %zu expressions; load average: %s\n", program->c_str(), list.size(),
                loadLine.c_str());
    std::printf("parse once:                     %8.2f us per expression\n", parse / n * 1e6);
    if (simulator)
        std::printf("qelvarsim (shared memory):      evaluate %8.2f us, format %8.2f us, "
                    "%.2f round trips per expression, %zu failed\n",
                    onSimulator.evaluate / n * 1e6, onSimulator.format / n * 1e6, roundTrips,
                    onSimulator.failed);
    else
        std::printf("qelvarsim (shared memory):      not reached\n");
    std::printf("memory-backed target:           evaluate %8.2f us, format %8.2f us, %zu failed\n",
                inMemory.evaluate / n * 1e6, inMemory.format / n * 1e6, inMemory.failed);
    std::printf("peak memory: %ld KB after the load, %ld KB at the end\n", loadedKb, peak);
    // Uses the memory-backed figures, so the ratio to gdb holds no link traffic.
    const double ours = (parse + inMemory.evaluate + inMemory.format) / n;
    if (gdbFull > 0 && gdbStart > 0) {
        // With 1.3 s for the full script and 0.3 s for the empty one, 10,000 prints take 1.0 s, or
        // 100 us each.
        const double theirs = (gdbFull - gdbStart) / n;
        std::printf("gdb -batch -nx -x: %.3f s (start-up alone %.3f s), %8.2f us per print, "
                    "peak %ld KB\n",
                    gdbFull, gdbStart, theirs * 1e6, gdbPeak);
        std::printf("parse+evaluate+format (memory) / gdb print: %.2f (goal at most 1)\n",
                    ours / theirs);
    } else {
        std::printf("gdb: not usable here\n");
    }
    LOAD_Inval();
    if (simulator) IN1_Dis_Connect();
    // A missing simulator, an unusable gdb or a missed goal still ends in 0; only a failed build
    // or load gives 1.
    return 0;
}

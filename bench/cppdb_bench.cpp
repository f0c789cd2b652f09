// A mid-sized program's debugging information (300 units of 60 structures,
// 40 variables and 30 functions with locals each) entered through the writer
// exports as a reader would, then 100,000 mixed look-ups: how long the load
// and the look-ups take and how much memory the database holds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/debuginfo/type_kind.h"

namespace {

namespace LD = LoadDebugInfo;
namespace RD = RefDebugInfo;

constexpr int kUnits = 300;
constexpr int kStructs = 60;
constexpr int kMembers = 4;
constexpr int kVariables = 40;  // half global, half static to the unit
constexpr int kFunctions = 30;
constexpr int kLocals = 4;      // two parameters and two block locals per function
constexpr int kLookups = 100'000;
constexpr std::uint32_t kFunctionSize = 0x100;

// The second field of statm counts resident pages; the first is read only to get past it.
double residentMiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Linux gives ru_maxrss in KiB. It is the highest value of the whole process and never falls, so a
// benchmark's figure includes those run before it.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Units lie 0x4000 apart and their 30 functions fill 0x1E00 of that, so neighbours cannot overlap.
// Function 3 of unit 2 starts at 0x108300.
std::uint32_t unitBase(int u) { return 0x100000u + static_cast<std::uint32_t>(u) * 0x4000u; }
std::uint32_t functionLow(int u, int f) {
    return unitBase(u) + static_cast<std::uint32_t>(f) * kFunctionSize;
}

// load() and lookups() both spell names through here, so what is asked matches what was entered:
// kind "g", unit 7, index 4 gives g_007_04.
void name(char* buffer, std::size_t size, const char* kind, int u, int i) {
    std::snprintf(buffer, size, "%s_%03d_%02d", kind, u, i);
}

CVVariableImpl* variable(std::uint32_t typeId, bool external) {
    auto* v = new CVVariableImpl;
    v->SetType(typeId);
    v->SetExternal(external ? 1 : 0);
    auto* step = new CVLocationImpl;
    step->SetOp(0x91);
    step->SetOperand1(4);
    v->GetLocation()->push_back(step);
    return v;
}

void load() {
    LD::Clear();
    LD::Init();
    // Types, members, variables and functions draw from this one counter, so no id repeats. A unit
    // takes 300 for structures and members, 40 for variables and 150 for functions and locals;
    // with int that makes 147,001 in all.
    std::uint32_t id = 1;
    const std::uint32_t intId = id++;
    char text[64];
    for (int u = 0; u < kUnits; ++u) {
        std::snprintf(text, sizeof text, "unit%03d.c", u);
        LD::AddFileScope(text, unitBase(u), unitBase(u) + 0x3FFF, static_cast<std::uint32_t>(u + 1));
        LD::AddSrcName(text);
        // Entered once, globally, because the variables of all units refer to this one id.
        if (u == 0) LD::AddType("int", new CVBaseType(TypeKind::kInt, 2, true), intId, kScopeGlobal);
        for (int s = 0; s < kStructs; ++s) {
            name(text, sizeof text, "S", u, s);
            auto* cls = new CVClassType;
            cls->SetKind(TypeKind::kStructure);
            const std::uint32_t clsId = id++;
            LD::AddType(text, cls, clsId, kScopeFile);
            for (int m = 0; m < kMembers; ++m) {
                std::snprintf(text, sizeof text, "m%d", m);
                LD::AddMemberVariable(text, variable(intId, false), id++, clsId);
            }
        }
        // Even numbers become globals and odd ones statics, so the globals of a unit are g_uuu_00,
        // 02 and so on up to 38.
        for (int v = 0; v < kVariables; ++v) {
            name(text, sizeof text, v % 2 ? "s" : "g", u, v);
            LD::AddVariable(text, variable(intId, v % 2 == 0), id++,
                            v % 2 ? kScopeFile : kScopeGlobal);
        }
        for (int f = 0; f < kFunctions; ++f) {
            name(text, sizeof text, "fn", u, f);
            auto* fn = new CVFunctionImpl;
            const std::uint32_t low = functionLow(u, f);
            fn->SetLowAddr(low);
            // The end address is inclusive: the first function covers 0x100000 to 0x1000FF and the
            // next begins at 0x100100.
            fn->SetHighAddr(low + kFunctionSize - 1);
            LD::AddFunction(text, fn, id++, kScopeGlobal);
            LD::AddLocalScope(text, low, low + kFunctionSize - 1);
            LD::AddVariable("argc", variable(intId, false), id++);
            LD::AddVariable("argv", variable(intId, false), id++);
            LD::AddSubScope(low + 0x10, low + 0x80);
            LD::AddVariable("i", variable(intId, false), id++);
            LD::AddVariable("tmp", variable(intId, false), id++);
            // Closes the block, then the function; the file scope stays open until the unit's last
            // function is in.
            LD::EndScope();
            LD::EndScope();
        }
        LD::EndScope();
    }
    LD::EndAllScopes();
}

struct Lookup {
    std::uint32_t address;
    std::string local, global, type, function;
};

// The fixed seed gives the same list on each run of one build, so timings compare like with like.
std::vector<Lookup> lookups() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> unit(0, kUnits - 1), fn(0, kFunctions - 1),
        st(0, kStructs - 1), var(0, kVariables / 2 - 1);
    const char* locals[kLocals] = {"argc", "argv", "i", "tmp"};
    std::vector<Lookup> list;
    char text[64];
    int u = 0;
    for (int i = 0; i < kLookups; ++i) {
        Lookup l;
        // Each turn of five look-ups works in one unit, inside a block.
        if (i % 5 == 0) u = unit(random);
        // The offset runs from 0x10 to 0x7F, inside the block load() opens at 0x10 to 0x80, so i
        // and tmp are in scope as well as argc and argv.
        l.address = functionLow(u, fn(random)) + 0x10 + static_cast<std::uint32_t>(random() % 0x70);
        l.local = locals[i % kLocals];
        // Doubled because only even-numbered variables are global.
        name(text, sizeof text, "g", unit(random), var(random) * 2);
        l.global = text;
        // Structures have file scope, so this one must come from unit u, where the turn's address
        // lies; globals and functions may come from any unit.
        name(text, sizeof text, "S", u, st(random));
        l.type = text;
        name(text, sizeof text, "fn", unit(random), fn(random));
        l.function = text;
        list.push_back(std::move(l));
    }
    return list;
}

void BM_Load(benchmark::State& state) {
    double databaseMiB = -1;
    for (auto _ : state) {
        const double before = residentMiB();
        load();
        // Only the first load is measured: later ones may reuse memory the process kept after
        // Clear, which would make the growth look too small.
        if (databaseMiB < 0) databaseMiB = residentMiB() - before;
        state.PauseTiming();
        LD::Clear();
        state.ResumeTiming();
    }
    state.counters["database_MiB"] = databaseMiB;
    state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading and drawing the list happen before the timed loop, so the time is that of the look-ups
// alone.
void BM_MixedLookups(benchmark::State& state) {
    load();
    const std::vector<Lookup> list = lookups();
    for (auto _ : state) {
        // One look-up per entry, the kinds taking turns: moving the current
        // scope, a local, a global, a type and a function by name.
        int found = 0;
        // Starts at 0 on each pass to stay in step with the turns of five in lookups(): the first
        // entry moves the scope and the next four are asked from there. Each kind gets 20,000 of
        // the 100,000.
        int kind = 0;
        for (const Lookup& l : list) {
            switch (kind++ % 5) {
                case 0: found += RD::SetCurrentScope(l.address) ? 1 : 0; break;
                case 1: found += RD::Name2Vari(l.local.c_str()) ? 1 : 0; break;
                case 2: found += RD::Name2Vari(l.global.c_str(), kScopeGlobal) ? 1 : 0; break;
                case 3: found += RD::Name2Type(l.type.c_str()) ? 1 : 0; break;
                default: found += RD::Name2Func(l.function.c_str(), kScopeGlobal) ? 1 : 0; break;
            }
        }
        // Each hit adds one, so a single miss shows here and the run is reported as an error
        // instead of as a fast time.
        if (found != kLookups) state.SkipWithError("look-ups failed");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    state.counters["peak_rss_MiB"] = peakMiB();
    LD::Clear();
}
BENCHMARK(BM_MixedLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

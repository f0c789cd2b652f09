// The macro machine's speed: ten million instructions of a counting loop,
// with the stop button looked at every 20,000 instructions (the default) and
// with that poll switched off, and the cost of one poll on its own.
// The poll is the host's own (the script window's stop check, which pumps
// the application's messages).
#include "addins/macro/engine/macro_machine.h"
#include "addins/macro/library/host_ports.h"
#include "tests/addins/macro/support/module_builder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qel::macro;
using namespace qel::test::macro;

constexpr std::uint32_t kIterations = 5'000'000;  // two instructions each

Bytes countingLoop(int smm) {
    Assembler code;
    code.immediate(SMM, 1, std::uint32_t(smm));
    code.withImmediate(MOV, 4, Operand::r(1), kIterations);
    code.mark("loop");
    code.withImmediate(ADD, 4, Operand::r(0), 1);
    code.jumpTo(LOOP, "loop");
    code.plain(HALT);
    return ModuleBuilder().image(code.bytes()).build();
}

void runLoop(benchmark::State& state, int smm) {
    ScriptWindowPort script;
    ScriptStopPoll stop;
    SilentHost host;
    SystemClock clock;
    EnginePorts ports;
    ports.script = &script;
    ports.stop = &stop;
    ports.host = &host;
    ports.clock = &clock;
    const Bytes module = countingLoop(smm);
    for (auto _ : state) {
        MacroMachine machine(ports);
        machine.setParameters(1, {"bench"});
        machine.LoadModuleBytes(module, "/bench.p");
        machine.Run(1);
        if (machine.state().registers[R0] != kIterations) state.SkipWithError("the loop did not finish");
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(2 * kIterations + 3) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoopWithStopPoll(benchmark::State& state) { runLoop(state, 0); }
void BM_LoopWithoutStopPoll(benchmark::State& state) { runLoop(state, 1); }

// One look at the stop button, as the loop above makes one per 20,000
// instructions (500 in a run): its share is 500 times this over the run.
void BM_OneStopPoll(benchmark::State& state) {
    ScriptStopPoll stop;
    for (auto _ : state) benchmark::DoNotOptimize(stop.stopPressed());
}

BENCHMARK(BM_OneStopPoll);
BENCHMARK(BM_LoopWithStopPoll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoopWithoutStopPoll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

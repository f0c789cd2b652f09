// Run control, breakpoint and trace commands, as exported.
#include "core/api/in3.h"
#include "core/target/monitor/exports/export_support.h"
#include "core/target/monitor/monitor.h"

#include <algorithm>
#include <vector>

using namespace qel::core::monitor;

namespace {
// Exposes run control, breakpoints and tracing as C functions over the monitor's run and trace
// command objects. Commands without outputs are passed straight through. The others work on locals
// or small structs and copy to the caller's non-null pointers only after an ok result, so outputs
// are untouched on failure and the returned character must be checked first. Reading trace cycles
// also converts between the internal and the exported record type.
RunCommands& runCommands() { return monitor().run; }
TraceCommands& trace() { return monitor().trace; }
}  // namespace

extern "C" {

char in3_GO(std::uint32_t start) { return exported(runCommands().go(start)); }
char in3_GPB(std::uint32_t start, std::uint32_t stopAt) { return exported(runCommands().goProgramBreak(start, stopAt)); }
char in3_GB(std::uint32_t start) { return exported(runCommands().goBreak(start)); }
char in3_STEP(std::int32_t count) { return exported(runCommands().step(count)); }

char in3_PROG_L(std::int32_t* runState) {
    RunStateLow out;
    const CommandResult state = runCommands().runStateLow(out);
    if (state.ok()) store(runState, out.runState);
    return exported(state);
}

char in3_PROG_H(std::int32_t* runState, std::int32_t* status, std::uint32_t* pc) {
    RunStateHigh out;
    const CommandResult state = runCommands().runStateHigh(out);
    if (state.ok()) {
        store(runState, out.runState);
        // The full status array is copied, so a non-null status must have room for every element
        // of RunStateHigh's array.
        if (status) std::copy(out.status.begin(), out.status.end(), status);
        store(pc, out.pc);
    }
    return exported(state);
}

char in3_STOP_L(std::int32_t* cause, std::uint32_t* pc, std::int32_t* runState) {
    std::int32_t c = 0;
    std::uint32_t p = 0;
    RunStateLow out;
    // One command fills both the stop details and the run state, so all three outputs come from
    // the same exchange.
    const CommandResult state = runCommands().stopLow(c, p, out);
    if (state.ok()) {
        store(cause, c);
        store(pc, p);
        store(runState, out.runState);
    }
    return exported(state);
}

char in3_STOP_H(std::int32_t* status, std::uint32_t* pc, std::int32_t* runState) {
    // Nine digits are copied out on success, so a non-null status needs at least nine elements.
    std::array<std::int32_t, 9> digits{};
    std::uint32_t p = 0;
    RunStateHigh out;
    const CommandResult state = runCommands().stopHigh(digits, p, out);
    if (state.ok()) {
        if (status) std::copy(digits.begin(), digits.end(), status);
        store(pc, p);
        store(runState, out.runState);
    }
    return exported(state);
}

char in3_REST() { return exported(runCommands().reset()); }
char in3_CLR() { return exported(runCommands().clear()); }
char in3_MAPC() { return exported(runCommands().mapClear()); }

char in3_PB(char operation, std::uint32_t address) { return exported(runCommands().softwareBreak(operation, address)); }
char in3_PBCL() { return exported(runCommands().clearBreaks()); }

char in3_BM_L(std::int32_t* mode, char rw) {
    // The caller's value is loaded whatever rw says, so a non-null mode must be initialised even
    // when reading.
    std::int32_t m = load(mode);
    const CommandResult state = runCommands().breakModeLow(m, rw);
    if (state.ok()) store(mode, m);
    return exported(state);
}

char in3_BM_H(std::int32_t* mode, std::int32_t* value, char rw) {
    std::int32_t m = load(mode);
    std::int32_t v = load(value);
    const CommandResult state = runCommands().breakModeHigh(m, v, rw);
    if (state.ok()) {
        store(mode, m);
        store(value, v);
    }
    return exported(state);
}

char in3_HB(std::uint32_t* address, std::int32_t* a, std::int32_t* b, char* c1, char* c2,
            std::int32_t* d, char rw) {
    // The members are filled by position, so this list must keep the order in which HardwareBreak
    // declares them. The two character fields default to '0', the numbers to 0.
    HardwareBreak hb{load(address), load(a), load(b), load(c1, '0'), load(c2, '0'), load(d)};
    const CommandResult state = runCommands().hardwareBreak(hb, rw);
    if (state.ok()) {
        store(address, hb.address);
        store(a, hb.a);
        store(b, hb.b);
        store(c1, hb.c1);
        store(c2, hb.c2);
        store(d, hb.d);
    }
    return exported(state);
}

char in3_RM(char* a, char* b, std::int32_t* c, std::int32_t* d, char rw) {
    // A null c becomes 1, the same default TraceMode gives it, where a plain load would give 0.
    TraceMode mode{load(a, '0'), load(b, '0'), load(c, 1), load(d)};
    const CommandResult state = trace().traceMode(mode, rw);
    if (state.ok()) {
        store(a, mode.a);
        store(b, mode.b);
        store(c, mode.c);
        store(d, mode.d);
    }
    return exported(state);
}

char in3_RWC2(char* a, char* b, char* e, std::int32_t* f, std::int32_t* g, char rw) {
    // Filled by position as well: three characters, then two numbers, in the order of
    // TraceWriteCondition.
    TraceWriteCondition condition{load(a, '0'), load(b, '0'), load(e, '0'), load(f), load(g)};
    const CommandResult state = trace().writeCondition(condition, rw);
    if (state.ok()) {
        store(a, condition.a);
        store(b, condition.b);
        store(e, condition.e);
        store(f, condition.f);
        store(g, condition.g);
    }
    return exported(state);
}

char in3_RCY(std::int32_t* first, std::int32_t* last) {
    std::int32_t f = 0;
    std::int32_t l = 0;
    const CommandResult state = trace().cycles(f, l);
    if (state.ok()) {
        store(first, f);
        store(last, l);
    }
    return exported(state);
}

char in3_RCLK(char* selection, char rw) {
    char s = load(selection, '0');
    const CommandResult state = trace().traceClock(s, rw);
    if (state.ok()) store(selection, s);
    return exported(state);
}

char in3_RST() { return exported(trace().stop()); }
char in3_RRS() { return exported(trace().restart()); }
char in3_RCL() { return exported(trace().clear()); }

char in3_RD(std::int32_t first, std::int32_t count, in3_trace_cycle* cycles,
            std::int32_t capacity) {
    // Gives the usable capacity: 0 when cycles is null or capacity is not positive, without a
    // negative number ever being cast to an unsigned size.
    const auto room = static_cast<std::size_t>(buffer(cycles, capacity).size());
    // The scratch buffer is capped at the 128 cycles one read can return, so a capacity of 100000
    // still allocates 128 records. With a capacity of 50 it holds 50, and a count of 60 is then
    // refused by readCycles.
    std::vector<TraceCycle> read(std::min<std::size_t>(room, kMaxTraceCyclesPerRead));
    const CommandResult state = trace().readCycles(first, count, read);
    // This return must come before the loop, which relies on readCycles having rejected any count
    // larger than the scratch buffer. After an ok result, count fits both that buffer and the
    // caller's array.
    if (!state.ok()) return exported(state);
    for (std::int32_t i = 0; i < count; ++i) {
        const TraceCycle& c = read[static_cast<std::size_t>(i)];
        // Copied field by field because the exported record is a separate type; the order here
        // must match its declaration.
        cycles[i] = {c.address, c.data, c.status, c.extra1, c.time, c.extra2};
    }
    return exported(state);
}

}

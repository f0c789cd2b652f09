// Register, MCU, monitor, protection, event and measurement commands, as exported.
#include "core/api/in3.h"
#include "core/target/monitor/exports/export_support.h"
#include "core/target/monitor/monitor.h"

#include <algorithm>
#include <cstdio>

using namespace qel::core::monitor;

namespace {

// Exposes register, target setup, protection, event and measurement commands as C functions, each
// reaching its command object through the shared monitor. In/out arguments are copied into locals,
// null pointers being replaced by defaults, and results are copied back only when the command
// reports ok. Fixed-size tables are copied whole in both directions, so a non-null table must have
// its full length and readable contents even if rw asks for a read. Event-break and trace variants
// share helpers that differ only in the EventBlock they pass.
TargetCommands& target() { return monitor().target; }
EventCommands& events() { return monitor().events; }
MeasurementCommands& measurement() { return monitor().measurement; }

// Prints at once, flushing so the line shows even when output is buffered. The 0 it returns is the
// same value exported() gives for a result without a state, so the character alone does not tell
// the two apart.
char notImplemented(const char* name) {
    std::printf("Command '%s' has not impromented yet.\n", name);
    std::fflush(stdout);
    return 0;
}

}  // namespace

extern "C" {

// A single count sizes both values and readDigits, so two non-null arrays must each have that many
// elements. A null one arrives as an empty span while the other keeps its length.
char in3_XREG(char rw, std::int32_t number, std::uint32_t value, std::int32_t digits,
              std::uint32_t* values, const std::int32_t* readDigits, std::int32_t count) {
    return exported(target().registers(rw, number, value, digits, buffer(values, count),
                              buffer(readDigits, count)));
}

char in3_CONF() { return exported(monitor().configuration.read()); }
char in3_BAUD(char a, char b) { return exported(target().baudRate(a, b)); }

char in3_MCU(std::int32_t* description, char rw) {
    std::array<std::int32_t, kMcuDescriptionWords> words{};
    // Always takes kMcuDescriptionWords words from a non-null description, whatever rw is. With
    // null the command works on zeros and its answer is dropped.
    if (description) std::copy_n(description, words.size(), words.begin());
    const CommandResult state = target().mcuDescription(words, rw);
    if (state.ok() && description) std::copy(words.begin(), words.end(), description);
    return exported(state);
}

char in3_SELF(std::int32_t* result) {
    std::int32_t r = 0;
    const CommandResult state = target().selfCheck(r);
    if (state.ok()) store(result, r);
    return exported(state);
}

char in3_DBG(std::uint32_t* words, std::uint32_t* value16, char* character, std::uint32_t* last,
             char rw) {
    DebugMonitorSetup setup;
    // The number of words comes from the setup's own array, not from the caller, who must supply
    // at least that many.
    if (words) std::copy_n(words, setup.words.size(), setup.words.begin());
    setup.value16 = load(value16);
    setup.character = load(character, '0');
    setup.last = load(last);
    const CommandResult state = target().debugMonitor(setup, rw);
    if (state.ok()) {
        if (words) std::copy(setup.words.begin(), setup.words.end(), words);
        store(value16, setup.value16);
        store(character, setup.character);
        store(last, setup.last);
    }
    return exported(state);
}

char in3_IPAD(std::uint32_t* address, std::uint32_t* mask, std::uint32_t* port,
              std::uint32_t* fourth, char rw) {
    // A null fourth becomes 0xFFFFFFFF, while the other three become 0. The order follows the
    // members of LanSettings.
    LanSettings settings{load(address), load(mask), load(port), load(fourth, 0xFFFFFFFFu)};
    const CommandResult state = target().lanSettings(settings, rw);
    if (state.ok()) {
        store(address, settings.address);
        store(mask, settings.mask);
        store(port, settings.port);
        store(fourth, settings.fourth);
    }
    return exported(state);
}

char in3_STAT(char* status) {
    char s = '0';
    const CommandResult state = target().targetStatus(s);
    if (state.ok()) store(status, s);
    return exported(state);
}

char in3_cmd_18(char* mode, std::uint32_t* address, char rw) {
    // The default for a null mode is '1' here, not the '0' used for most other characters.
    char m = load(mode, '1');
    std::uint32_t a = load(address);
    const CommandResult state = target().watchdog(m, a, rw);
    if (state.ok()) {
        store(mode, m);
        store(address, a);
    }
    return exported(state);
}

char in3_CLK(char* a, char* b, char rw) {
    char x = load(a, '0');
    char y = load(b, '0');
    const CommandResult state = target().clock(x, y, rw);
    if (state.ok()) {
        store(a, x);
        store(b, y);
    }
    return exported(state);
}

char in3_MSTS(std::int32_t* bits) {
    // Five values are written on success, so a non-null bits needs room for five.
    std::array<std::int32_t, 5> out{};
    const CommandResult state = target().mcuStatus(out);
    if (state.ok() && bits) std::copy(out.begin(), out.end(), bits);
    return exported(state);
}

char in3_MAP(char area, char attribute) { return exported(target().mapSet(area, attribute)); }

char in3_MAPD(char area, char* attribute) {
    // Starts at '0' only as a placeholder; it reaches the caller solely after an ok result has
    // replaced or confirmed it.
    char a = '0';
    const CommandResult state = target().mapGet(area, a);
    if (state.ok()) store(attribute, a);
    return exported(state);
}

char in3_PROT(char attribute, char c, std::uint32_t start, std::uint32_t end) {
    return exported(target().protect(attribute, c, start, end));
}

char in3_PRTD(std::uint32_t address, std::uint32_t* end, char* attribute) {
    std::uint32_t e = 0;
    char a = '0';
    const CommandResult state = target().protectGet(address, e, a);
    // Both outputs are guarded by one check, so the end address and its attribute are never handed
    // back from a failed lookup.
    if (state.ok()) {
        store(end, e);
        store(attribute, a);
    }
    return exported(state);
}

char in3_PRTB(std::int32_t* base, char rw) {
    std::int32_t b = load(base);
    const CommandResult state = target().protectBase(b, rw);
    if (state.ok()) store(base, b);
    return exported(state);
}

char in3_EV(std::int32_t index, std::int32_t* table, char rw) {
    // The command works on this copy, so a failure cannot leave the caller's table half changed.
    EventTable copy{};
    if (table) std::copy_n(table, copy.size(), copy.begin());
    const CommandResult state = events().event(index, copy, rw);
    if (state.ok() && table) std::copy(copy.begin(), copy.end(), table);
    return exported(state);
}

char in3_PID(char selector, std::uint32_t* address, std::int32_t* a, std::int32_t* b, char* c1,
             char* c2, char rw) {
    // Positional again: address, two numbers, then two characters, matching the order in
    // ProcessIdCondition.
    ProcessIdCondition p{load(address), load(a), load(b), load(c1, '0'), load(c2, '0')};
    const CommandResult state = events().processId(selector, p, rw);
    if (state.ok()) {
        store(address, p.address);
        store(a, p.a);
        store(b, p.b);
        store(c1, p.c1);
        store(c2, p.c2);
    }
    return exported(state);
}

char in3_EPID(char selector, char* c, std::int32_t* value, char rw) {
    char x = load(c, '0');
    std::int32_t v = load(value);
    const CommandResult state = events().eventProcessId(selector, x, v, rw);
    // Only the value goes back. The character is input only, and the caller's c is never written.
    if (state.ok()) store(value, v);
    return exported(state);
}

namespace {

// Shared by the event-break and trace logic calls. Although it sits inside the extern "C" block,
// the unnamed namespace gives it internal linkage, so it is not exported.
char logicExport(EventBlock block, char* c, std::int32_t* value, char rw) {
    char x = load(c, '0');
    std::int32_t v = load(value);
    const CommandResult state = events().logic(block, x, v, rw);
    if (state.ok()) {
        store(c, x);
        store(value, v);
    }
    return exported(state);
}

// Shared by both pattern calls, with six characters and six values. Only the values are copied
// back; the characters are input only.
char patternExport(EventBlock block, char* characters, std::int32_t* values, char rw) {
    std::array<char, 6> cs;
    // The array has no initialiser, so this fill is what makes it defined when characters is null:
    // the command then gets six '6' characters.
    cs.fill('6');
    std::array<std::int32_t, 6> vs{};
    if (characters) std::copy_n(characters, cs.size(), cs.begin());
    if (values) std::copy_n(values, vs.size(), vs.begin());
    const CommandResult state = events().pattern(block, cs, vs, rw);
    if (state.ok() && values) std::copy(vs.begin(), vs.end(), values);
    return exported(state);
}

char transitionsExport(EventBlock block, std::int32_t* table, char rw) {
    // Zeroed first, so a null table passes an all-zero transition table to the command.
    TransitionTable copy{};
    if (table) std::copy_n(table, copy.size(), copy.begin());
    const CommandResult state = events().transitions(block, copy, rw);
    if (state.ok() && table) std::copy(copy.begin(), copy.end(), table);
    return exported(state);
}

}  // namespace

char in3_EBLC(char* c, std::int32_t* value, char rw) {
    return logicExport(EventBlock::EventBreak, c, value, rw);
}
char in3_RPLC(char* c, std::int32_t* value, char rw) {
    return logicExport(EventBlock::Trace, c, value, rw);
}
char in3_EBLP(char* characters, std::int32_t* values, char rw) {
    return patternExport(EventBlock::EventBreak, characters, values, rw);
}
char in3_RPLP(char* characters, std::int32_t* values, char rw) {
    return patternExport(EventBlock::Trace, characters, values, rw);
}
char in3_EBSI() { return exported(events().resetTransitions(EventBlock::EventBreak)); }
char in3_RPSI() { return exported(events().resetTransitions(EventBlock::Trace)); }
char in3_EBSC(std::int32_t* table, char rw) {
    return transitionsExport(EventBlock::EventBreak, table, rw);
}
char in3_RPSC(std::int32_t* table, char rw) { return transitionsExport(EventBlock::Trace, table, rw); }

char in3_PM(char* m, char* c, char rw) {
    char x = load(m, '0');
    char y = load(c, '0');
    const CommandResult state = measurement().mode(x, y, rw);
    if (state.ok()) {
        store(m, x);
        store(c, y);
    }
    return exported(state);
}

char in3_PEV(char selector, char* a, char* b, char* c, char* d, char rw) {
    // Each missing character is replaced separately, so passing only b gives '0', the caller's b,
    // '0', '0'.
    MeasurementEvent e{load(a, '0'), load(b, '0'), load(c, '0'), load(d, '0')};
    const CommandResult state = measurement().event(selector, e, rw);
    if (state.ok()) {
        store(a, e.a);
        store(b, e.b);
        store(c, e.c);
        store(d, e.d);
    }
    return exported(state);
}

char in3_PSQI() { return exported(measurement().start()); }

char in3_PA(char selector, std::int32_t* count) {
    std::int32_t n = 0;
    const CommandResult state = measurement().count(selector, n);
    if (state.ok()) store(count, n);
    return exported(state);
}

char in3_PD(char selector, std::int32_t first, std::int32_t count, double* values) {
    // The command learns how many values to fetch only from the span's length, so null values or a
    // count of 0 both ask for an empty block.
    return exported(measurement().data(selector, first, buffer(values, count)));
}

char in3_MD(double* value) {
    double v = 0;
    const CommandResult state = measurement().measuredTime(v);
    if (state.ok()) store(value, v);
    return exported(state);
}

char in3_MPD(char selector, double* values, std::uint32_t* count) {
    // Three values are copied on success whatever n says: with n at 1, a non-null values array
    // still has three doubles written to it.
    std::array<double, 3> vs{};
    std::uint32_t n = 0;
    const CommandResult state = measurement().periods(selector, vs, n);
    if (state.ok()) {
        if (values) std::copy(vs.begin(), vs.end(), values);
        store(count, n);
    }
    return exported(state);
}

char in3_MPCL(char selector) { return exported(measurement().clear(selector)); }

// Returns 1 for success and 0 for failure, not a state character like its neighbours.
std::int32_t in3_init() { return events().initialise() ? 1 : 0; }

// These four calls send nothing to the target; they print their name and return 0.
char in3_OHD() { return notImplemented("in3_OHD"); }
char in3_OHTC() { return notImplemented("in3_OHTC"); }
char in3_RWC() { return notImplemented("in3_RWC"); }
char in3_RSR() { return notImplemented("in3_RSR"); }

}

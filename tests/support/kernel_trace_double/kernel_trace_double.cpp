// The double's trace names over the arrays of its one state. The names the
// core declares without parameters are defined under other C++ names with
// the core's symbol names, so this file can keep the core's declarations of
// the rest.
#include "tests/support/kernel_trace_double/kernel_trace_double.h"

#include "core/api/in2.h"
#include "core/api/in3.h"
#include "platform/portable_types.h"

#include <algorithm>

namespace {

using qel::test::KernelTraceDouble;

// The one state is made on first use. The exported accessor hands out this same object, so what a
// test sets through it is what the functions below read.
KernelTraceDouble& state() {
    static KernelTraceDouble one;
    return one;
}

// Finds an event's entry: one word comes before the entries, which are 13 words each, so event '2'
// starts at word 1 + 2 * 13 = 27. Events are the characters '0' to '5', not numbers. A table other
// than the double's own gives null, which the callers turn into a return of 0.
std::int32_t* entryOf(std::int32_t* table, std::uint32_t event) {
    if (table != state().eventTable.data() || event < '0' || event > '5') return nullptr;
    return table + 1 + (event - '0') * 13;
}

}  // namespace

extern "C" {

QEL_EXPORT KernelTraceDouble* QelKernelTraceDoubleState() { return &state(); }

// The last cycle is inclusive: three cycles from 100 on give 100 and 102. With no cycles the
// result is 0 and the outputs are left as they were.
int IN2_Get_rtt_area(std::int32_t* first, std::int32_t* last) {
    if (state().cycles.empty()) return 0;
    if (first) *first = state().firstCycle;
    if (last) *last = state().firstCycle + static_cast<std::int32_t>(state().cycles.size()) - 1;
    return 1;
}

// The symbol name is given on a declaration of its own because GCC does not accept it on a
// function definition.
QEL_EXPORT int doubleGetRttData(std::uint32_t cycle, QelTraceRecord* out) __asm__("IN2_Get_rtt_data");
int doubleGetRttData(std::uint32_t cycle, QelTraceRecord* out) {
    // Reckoned in 64 bits so that a cycle before the first gives a negative index, which is
    // refused: with the first at 100, cycle 99 gives -1.
    const std::int64_t i = std::int64_t(cycle) - state().firstCycle;
    if (!out || i < 0 || i >= static_cast<std::int64_t>(state().cycles.size())) return 0;
    // Counts reads that deliver a record; refused ones are not counted.
    ++state().cycleReads;
    *out = state().cycles[static_cast<std::size_t>(i)];
    return 1;
}

int IN2_Get_Rm(char* value) {
    if (value) *value = state().stopContinue;
    return 1;
}
int IN2_Set_Rm(char value) {
    // Logged before the value is checked, so a refused setting shows in `calls` as well.
    state().calls.push_back("Rm");
    if (value != '0' && value != '1') return 0;
    state().stopContinue = value;
    return 1;
}
int IN2_Get_rp_mode(std::int32_t* mode) {
    if (mode) *mode = state().traceMode;
    return 1;
}
// Takes 265 to 269. Another mode returns 0 and keeps the old one, though the call is still logged.
int IN2_Set_rp_mode(std::int32_t mode) {
    state().calls.push_back("rp_mode");
    if (mode < 265 || mode > 269) return 0;
    state().traceMode = mode;
    return 1;
}

// Needs all five pointers and writes nothing if one is null, whereas the getters of a single value
// accept null and still return 1.
int IN2_Get_rtt_write_condition(char* a, char* b, char* c, std::int32_t* d, std::int32_t* e) {
    if (!a || !b || !c || !d || !e) return 0;
    *a = state().condition[0];
    *b = state().condition[1];
    *c = state().condition[2];
    *d = state().masks[0];
    *e = state().masks[1];
    return 1;
}
int IN2_Set_rtt_write_condition(char a, char b, char c, std::int32_t d, std::int32_t e) {
    state().calls.push_back("write_condition");
    state().condition[0] = a;
    state().condition[1] = b;
    state().condition[2] = c;
    state().masks[0] = d;
    state().masks[1] = e;
    return 1;
}

// Hands out the live array, not a copy. The event functions below compare their table argument
// with this very pointer.
std::int32_t* IN3_Get_Event_RP() { return state().eventTable.data(); }
QelCombinationRecord* IN2_Get_Combi_RP() { return &state().combination; }

// There is one place for the logic, so a second call replaces the first, whatever its block. The
// caller must supply 13 words; null is logged but changes nothing.
int IN2_Set_Logic(std::int32_t block, const std::int32_t* logic) {
    state().calls.push_back("Logic");
    if (!logic) return 0;
    state().logicBlock = block;
    std::copy(logic, logic + 13, state().logic.begin());
    return 1;
}

// (table, event character, first address, last address, eight settings)
QEL_EXPORT int doubleSetEvData(std::int32_t* table, std::uint32_t event, std::uint32_t first, std::uint32_t last,
                               std::uint32_t v0, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3,
                               std::uint32_t v4, std::uint32_t v5, std::uint32_t v6, std::uint32_t v7)
    __asm__("IN2_Set_ev_data");
// Writes the first ten of the entry's 13 words and leaves the last three alone. The call is logged
// once the entry is found, as "ev_data 2" for event '2', so a refused one leaves no trace.
int doubleSetEvData(std::int32_t* table, std::uint32_t event, std::uint32_t first, std::uint32_t last,
                    std::uint32_t v0, std::uint32_t v1, std::uint32_t v2, std::uint32_t v3, std::uint32_t v4,
                    std::uint32_t v5, std::uint32_t v6, std::uint32_t v7) {
    std::int32_t* e = entryOf(table, event);
    if (!e) return 0;
    state().calls.push_back(std::string("ev_data ") + char(event));
    const std::uint32_t values[10] = {first, last, v0, v1, v2, v3, v4, v5, v6, v7};
    for (int i = 0; i < 10; ++i) e[i] = static_cast<std::int32_t>(values[i]);
    return 1;
}

// (table, event character, ten results): the data event as it was set.
QEL_EXPORT int doubleGetEvData(std::int32_t* table, std::uint32_t event, std::uint32_t* r0, std::uint32_t* r1,
                               std::uint32_t* r2, std::uint32_t* r3, std::uint32_t* r4, std::uint32_t* r5,
                               std::uint32_t* r6, std::uint32_t* r7, std::uint32_t* r8, std::uint32_t* r9)
    __asm__("IN2_Get_ev_data");
int doubleGetEvData(std::int32_t* table, std::uint32_t event, std::uint32_t* r0, std::uint32_t* r1,
                    std::uint32_t* r2, std::uint32_t* r3, std::uint32_t* r4, std::uint32_t* r5, std::uint32_t* r6,
                    std::uint32_t* r7, std::uint32_t* r8, std::uint32_t* r9) {
    const std::int32_t* e = entryOf(table, event);
    std::uint32_t* out[10] = {r0, r1, r2, r3, r4, r5, r6, r7, r8, r9};
    // One null among the ten pointers refuses the whole read, so the results are never partly
    // filled. Reads are not logged.
    if (!e || std::find(std::begin(out), std::end(out), nullptr) != std::end(out)) return 0;
    for (int i = 0; i < 10; ++i) *out[i] = static_cast<std::uint32_t>(e[i]);
    return 1;
}

// (table, event character, the entry's 13 words)
QEL_EXPORT int doubleSetEv(std::int32_t* table, std::uint32_t event, std::uint32_t v0, std::uint32_t v1,
                           std::uint32_t v2, std::uint32_t v3, std::uint32_t v4, std::uint32_t v5, std::uint32_t v6,
                           std::uint32_t v7, std::uint32_t v8, std::uint32_t v9, std::uint32_t v10,
                           std::uint32_t v11, std::uint32_t v12) __asm__("IN2_Set_ev");
// Replaces the whole entry, including the ten words that `doubleSetEvData` writes, so of the two
// the later call wins. Logged as "ev 2" for event '2'.
int doubleSetEv(std::int32_t* table, std::uint32_t event, std::uint32_t v0, std::uint32_t v1, std::uint32_t v2,
                std::uint32_t v3, std::uint32_t v4, std::uint32_t v5, std::uint32_t v6, std::uint32_t v7,
                std::uint32_t v8, std::uint32_t v9, std::uint32_t v10, std::uint32_t v11, std::uint32_t v12) {
    std::int32_t* e = entryOf(table, event);
    if (!e) return 0;
    state().calls.push_back(std::string("ev ") + char(event));
    const std::uint32_t values[13] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12};
    for (int i = 0; i < 13; ++i) e[i] = static_cast<std::int32_t>(values[i]);
    return 1;
}

// (combination record, logic word, first list of six, second list of six)
QEL_EXPORT int doubleSetEvCombi(QelCombinationRecord* record, std::uint32_t logic, std::uint32_t* first,
                                std::uint32_t* second) __asm__("IN2_Set_ev_combi");
// Accepts just the record that `IN2_Get_Combi_RP` returns. The logic word goes to index 0, the
// first list to 1 to 6 and the second to 7 to 12; both lists must hold six words.
int doubleSetEvCombi(QelCombinationRecord* record, std::uint32_t logic, std::uint32_t* first,
                     std::uint32_t* second) {
    if (record != &state().combination || !first || !second) return 0;
    state().calls.push_back("ev_combi");
    record->logic[0] = static_cast<std::int32_t>(logic);
    for (int i = 0; i < 6; ++i) record->logic[1 + i] = static_cast<std::int32_t>(first[i]);
    for (int i = 0; i < 6; ++i) record->logic[7 + i] = static_cast<std::int32_t>(second[i]);
    return 1;
}

}  // extern "C"

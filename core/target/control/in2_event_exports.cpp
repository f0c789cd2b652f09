// Event, logic and state-transition exports.
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <algorithm>

namespace ctl = qel::core::control;
using ctl::targetControl;

namespace {

ctl::Combinations& combinations() { return targetControl().combinations(); }

// Raises the error with the export's name and returns 0, so that a check can refuse and leave in
// one statement. Null pointers are reported through the same kBadCharacter error as bad
// characters.
int refuseArgument(const char* function) {
    qel::core::errorState().raise(ctl::err::kBadCharacter, function);
    return 0;
}

}  // namespace

extern "C" {

int IN2_Get_ev(char event, std::int32_t* entry) {
    if (!entry) return refuseArgument("IN2_Get_ev");
    // The span only claims kLogicWords words; a raw pointer carries no length to check. The
    // caller's array must really be that long, here and in the two logic exports below.
    return combinations().getEvent(event, std::span<std::int32_t, ctl::kLogicWords>(entry, ctl::kLogicWords)) ? 1 : 0;
}

// Takes a record apart without asking the target. Word 0 is the mode, words 1 to 6 are the events
// and words 7 to 12 the values, so values[5] comes from logic[12]. The two arrays need six words
// each, and any output may be null.
int IN2_Get_ev_combi(const QelCombinationRecord* record, std::int32_t* mode, std::int32_t* events,
                     std::int32_t* values) {
    if (!record) return refuseArgument("IN2_Get_ev_combi");
    if (mode) *mode = record->logic[0];
    if (events) std::copy(record->logic + 1, record->logic + 7, events);
    if (values) std::copy(record->logic + 7, record->logic + 13, values);
    return 1;
}

int IN2_Get_Logic(std::int32_t block, std::int32_t* logic) {
    if (!logic) return refuseArgument("IN2_Get_Logic");
    return combinations().getLogic(block, std::span<std::int32_t, ctl::kLogicWords>(logic, ctl::kLogicWords)) ? 1 : 0;
}

int IN2_Set_Logic(std::int32_t block, const std::int32_t* logic) {
    if (!logic) return refuseArgument("IN2_Set_Logic");
    return combinations().setLogic(block, std::span<const std::int32_t, ctl::kLogicWords>(logic, ctl::kLogicWords))
               ? 1
               : 0;
}

// As with the logic exports, the length is taken on trust: the table must have kTableWords words
// for reading here and for setting below.
int IN2_Get_State(std::int32_t block, std::int32_t* table) {
    if (!table) return refuseArgument("IN2_Get_State");
    return combinations().getTable(block, std::span<std::int32_t, ctl::kTableWords>(table, ctl::kTableWords)) ? 1 : 0;
}

int IN2_Set_State(std::int32_t block, const std::int32_t* table) {
    if (!table) return refuseArgument("IN2_Set_State");
    return combinations().setTable(block, std::span<const std::int32_t, ctl::kTableWords>(table, ctl::kTableWords))
               ? 1
               : 0;
}

int IN2_Get_state(const std::int32_t* table, char state, char branch, std::int32_t* used, std::int32_t* character,
                  std::int32_t* count) {
    // The ranges have to be checked before the index is formed: a character below '0' would turn
    // into a huge unsigned offset.
    if (!table || state < '0' || state > '2' || branch < '0' || branch > '3') return refuseArgument("IN2_Get_state");
    // Two leading words are followed by three states of four branches, each branch three words
    // long. State '1' with branch '2' starts at 2 + 12 + 6 = 20. The last branch ends at word 37,
    // so the caller's table needs at least 38 words.
    const std::size_t w = 2 + 12 * std::size_t(state - '0') + 3 * std::size_t(branch - '0');
    if (used) *used = table[w];
    if (character) *character = table[w + 1];
    if (count) *count = table[w + 2];
    return 1;
}

// Hands out the address of the record itself and not of a copy made here. The caller must not free
// it, and what it writes through the pointer changes that record directly; the same holds for the
// trace record below.
QelCombinationRecord* IN2_Get_Combi_HB() { return &combinations().eventBreak(); }
QelCombinationRecord* IN2_Get_Combi_RP() { return &combinations().trace(); }

int IN2_Get_HB_mode(std::int32_t* mode) {
    if (mode) *mode = combinations().hardwareBreakMode();
    return 1;
}

std::int32_t IN2_SetEnableHBreak(std::int32_t value) { return combinations().setHardwareBreakEnable(value); }

int IN2_Get_break_mode(std::int32_t kind, std::int32_t* mode) {
    // Depends on kind alone and asks nothing of the target: kind 2 gives 257, every other value
    // 256.
    if (mode) *mode = kind == 2 ? 257 : 256;
    return 1;
}

}

/*
 * Exchanges event logic and state-transition tables with the target through the monitor's event
 * commands, whose last argument is '0' to write and '1' to read. Reads come from the target, while
 * writes also update a record per block once the monitor has accepted them. The record's state
 * tells whether logic or table was set last. For the trace block a write also switches the trace
 * mode to match.
 */
#include "core/target/control/combinations.h"

#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

#include <algorithm>

namespace qel::core::control {
namespace {

// Logic word 0 is the mode, words 1 to 6 are event characters and words 7 to 12 are values. The
// starting record selects event '0' alone, with '6' standing for no event, which matches the mask
// 1 that writeStartPattern sends.
void initialRecord(QelCombinationRecord& r, std::int32_t block) {
    r.block = block;
    r.state = kLogicSetLast;
    const std::int32_t logic[kLogicWords] = {'0', '0', '6', '6', '6', '6', '6', 1, 1, 1, 1, 1, 1};
    std::copy(std::begin(logic), std::end(logic), r.logic);
    r.table[0] = '3';
}

// Any number but kTraceBlock maps to the event-break block, so callers must have record() accept
// the number first.
monitor::EventBlock blockOf(std::int32_t block) {
    return block == kTraceBlock ? monitor::EventBlock::Trace : monitor::EventBlock::EventBreak;
}

}  // namespace

Combinations::Combinations(TargetControl& t) : t_(t) {
    initialRecord(eventBreak_, kEventBreakBlock);
    initialRecord(trace_, kTraceBlock);
}

QelCombinationRecord* Combinations::record(std::int32_t block) {
    if (block == kEventBreakBlock) return &eventBreak_;
    if (block == kTraceBlock) return &trace_;
    return nullptr;
}

// Resets the transition table before the logic and the pattern go out. A failure returns at once,
// and steps already done are not undone.
bool Combinations::writePattern(monitor::EventBlock block, char mode, std::int32_t mask,
                                std::span<const std::int32_t, kLogicWords> logic) {
    auto& events = t_.monitor().events;
    if (!events.resetTransitions(block).ok()) return false;
    if (!events.logic(block, mode, mask, '0').ok()) return false;
    std::array<char, 6> characters{};
    std::array<std::int32_t, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) {
        characters[i] = static_cast<char>(logic[1 + i]);
        values[i] = logic[7 + i];
    }
    return events.pattern(block, characters, values, '0').ok();
}

bool Combinations::writeStartPattern(std::int32_t block) {
    QelCombinationRecord* r = record(block);
    return r && writePattern(blockOf(block), '0', 1, std::span<const std::int32_t, kLogicWords>(r->logic, kLogicWords));
}

bool Combinations::getEvent(char event, std::span<std::int32_t, kLogicWords> out) {
    // "0"-"5" name the event-break block's events, the six characters from
    // "6" on the trace block's.
    if (event < '0' || event > '0' + 11) {
        errorState().raise(err::kBadCharacter, "IN2_Get_ev");
        return false;
    }
    auto& events = t_.monitor().events;
    const bool trace = event >= '6';
    monitor::EventTable& table = events.table(trace ? 0 : 2);
    const std::int32_t index = trace ? event - '6' : event - '0';
    if (!events.event(index, table, '1').ok()) return false;
    // Word 0 of the table precedes the entries, which take 13 words each. Character '8' is trace
    // index 2, so its entry is words 27 to 39.
    const auto entry = std::span<const std::int32_t>(table).subspan(1 + std::size_t(index) * kLogicWords, kLogicWords);
    std::copy(entry.begin(), entry.end(), out.begin());
    return true;
}

// Asks the target rather than the record, so the result is what the monitor reports, not what the
// host last set.
bool Combinations::getLogic(std::int32_t block, std::span<std::int32_t, kLogicWords> out) {
    if (!record(block)) {
        errorState().raise(err::kBadCharacter, "IN2_Get_Logic");
        return false;
    }
    auto& events = t_.monitor().events;
    char mode = '0';
    std::int32_t mask = 0;
    if (!events.logic(blockOf(block), mode, mask, '1').ok()) return false;
    std::array<char, 6> characters{};
    std::array<std::int32_t, 6> values{};
    if (!events.pattern(blockOf(block), characters, values, '1').ok()) return false;
    out[0] = mode;
    // Event k comes back at position 1 + k whatever order it was set in: a mask of 5 gives '0',
    // '6', '2', '6', '6', '6'.
    for (std::size_t k = 0; k < 6; ++k) {
        out[1 + k] = (mask & (1 << k)) ? '0' + std::int32_t(k) : '6';
        out[7 + k] = values[k];
    }
    return true;
}

// Reads the whole mode, changes one field and writes it back, so that the other fields survive.
// setLogic passes 1 and setTable passes 2.
bool Combinations::setTraceKind(std::int32_t kind) {
    auto& trace = t_.monitor().trace;
    monitor::TraceMode mode;
    if (!trace.traceMode(mode, '1').ok()) return false;
    mode.c = kind;
    return trace.traceMode(mode, '0').ok();
}

bool Combinations::setLogic(std::int32_t block, std::span<const std::int32_t, kLogicWords> logic) {
    QelCombinationRecord* r = record(block);
    if (!r) {
        errorState().raise(err::kBadCharacter, "IN2_Set_Logic");
        return false;
    }
    std::int32_t mask = 0;
    // A character from '0' to '5' sets its own bit and others add none: '0' and '2' with four '6'
    // give 1 + 4 = 5. A character given twice still sets one bit.
    for (std::size_t i = 1; i <= 6; ++i)
        if (logic[i] >= '0' && logic[i] <= '5') mask |= 1 << (logic[i] - '0');
    if (!writePattern(blockOf(block), static_cast<char>(logic[0]), mask, logic)) return false;
    // Stored before the trace mode is switched, so a failure there returns false with the new
    // logic already recorded.
    std::copy(logic.begin(), logic.end(), r->logic);
    r->state = kLogicSetLast;
    if (block == kTraceBlock) return setTraceKind(1);
    // The event-break logic has no further effect on these targets; the
    // caller learns so from the error, and the settings are kept.
    errorState().raise(err::kNotSupported);
    // True comes together with a raised error here, so a caller must not take the error alone for
    // a failed write.
    return true;
}

bool Combinations::getTable(std::int32_t block, std::span<std::int32_t, kTableWords> out) {
    if (!record(block)) {
        errorState().raise(err::kBadCharacter, "IN2_Get_State");
        return false;
    }
    monitor::TransitionTable table{};
    if (!t_.monitor().events.transitions(blockOf(block), table, '1').ok()) return false;
    std::copy(table.begin(), table.end(), out.begin());
    return true;
}

bool Combinations::setTable(std::int32_t block, std::span<const std::int32_t, kTableWords> table) {
    QelCombinationRecord* r = record(block);
    if (!r) {
        errorState().raise(err::kBadCharacter, "IN2_Set_State");
        return false;
    }
    // The same command fills the table when reading, so it gets a copy instead of the caller's
    // constant words.
    monitor::TransitionTable copy{};
    std::copy(table.begin(), table.end(), copy.begin());
    if (!t_.monitor().events.transitions(blockOf(block), copy, '0').ok()) return false;
    std::copy(table.begin(), table.end(), r->table);
    // If the trace mode cannot be switched, the table is already recorded, but state still names
    // what was set before and no event is raised.
    if (block == kTraceBlock && !setTraceKind(2)) return false;
    r->state = kTableSetLast;
    t_.raise(event::kTransitionsChanged);
    t_.raise(event::kEventsChanged);
    return true;
}

}  // namespace qel::core::control

/*
 * Reads and writes the event, process-ID, logic, pattern and transition settings of a target, and
 * fills the four event tables after connecting. For most commands one method serves both
 * directions: `rw` decides whether the parameters are put before the exchange or taken from the
 * reply after it. The logic, pattern and transition commands exist once per block, so the block
 * only selects the command code. The configuration has to be read before the tables are
 * initialised, as its kind word decides whether there is anything to do.
 */
#include "core/target/monitor/commands/event_commands.h"

#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_command_codes.h"

namespace qel::core::monitor {
namespace {

std::uint16_t byBlock(EventBlock block, std::uint16_t eventBreak, std::uint16_t trace) {
    return block == EventBlock::EventBreak ? eventBreak : trace;
}

}  // namespace

bool EventCommands::initialise() {
    if (m_.state[MonitorState::HighFunctionTarget] == 0) return true;
    // Table, base index, and whether its entries are read from the target.
    struct Plan {
        std::int32_t base;
        bool read;
    };
    // Tables 0 and 2 are read from the target, while 1 and 3 keep their defaults. The base is
    // stored in word 0 of the table, and event() adds it to the entry index.
    static constexpr std::array<Plan, 4> kPlans{{{6, true}, {6, false}, {0, true}, {0, false}}};
    const bool simpleEvents = m_.hooks.serviceAvailable(kServiceSimpleEvents);
    for (std::size_t t = 0; t < kPlans.size(); ++t) {
        EventTable& table = tables_[t];
        table.fill(0);
        table[0] = kPlans[t].base;
        for (std::size_t i = 0; i < kEventEntries; ++i) {
            const auto entry = std::span<std::int32_t>(table).subspan(1 + i * kEventEntryWords,
                                                                       kEventEntryWords);
            const auto& defaults = simpleEvents ? kSimpleEventDefault : kEventDefault;
            std::copy(defaults.begin(), defaults.end(), entry.begin());
            // The entry already holds its defaults, and the table and entry numbers are passed on
            // to the hook. An error other than "not supported" stops here, leaving the later
            // entries and tables unfilled.
            if (kPlans[t].read &&
                !m_.hooks.readEventTrigger(static_cast<std::int32_t>(t), static_cast<std::int32_t>(i), entry)) {
                // A second layer that cannot read entries leaves the defaults.
                if (errorState().error() != kErrNotSupported) return false;
                // Copied again because the failed read may have changed part of the entry.
                std::copy(defaults.begin(), defaults.end(), entry.begin());
                errorState().setError(0);
            }
        }
    }
    return true;
}

CommandResult EventCommands::event(std::int32_t index, EventTable& table, char rw) {
    if (index < 0 || index >= static_cast<std::int32_t>(kEventEntries)) {
        errorState().setError(kErrParameter);
        return CommandResult::noReply();
    }
    const auto entry = std::span<std::int32_t>(table).subspan(
        1 + static_cast<std::size_t>(index) * kEventEntryWords, kEventEntryWords);
    m_.begin(code::kEvent);
    // The base selects the group on the monitor: entry 2 of a table with base 6 goes out as 8.
    // With bases 0 and 6 the sum is at most 11, which fits one hex digit.
    m_.putHex(static_cast<std::uint32_t>(index + table[0]), 1);
    const bool reading = MonitorContext::reads(rw);
    CommandResult state = kAnsweredOk;
    if (reading) {
        state = m_.exchange();
        if (!state.ok()) return state;
        // The cast keeps characters above 0x7F from becoming negative words.
        entry[0] = static_cast<unsigned char>(m_.take());
    } else {
        m_.put(static_cast<char>(entry[0]));
    }
    // The layout is chosen once, from the entry's character and its word 4, before any field is
    // taken. When reading, the character is already the new one but word 4 is still what the table
    // held before, so it has to be filled in beforehand.
    for (const EventField& field : eventFields(static_cast<char>(entry[0]), entry[4])) {
        std::int32_t& word = entry[field.word];
        switch (field.kind) {
        case FieldKind::Blank:
            if (reading) m_.take();
            else m_.put(' ');
            break;
        case FieldKind::Character:
            if (reading) word = static_cast<unsigned char>(m_.take());
            else m_.put(static_cast<char>(word));
            break;
        case FieldKind::Hex:
            if (reading) word = m_.takeInt(field.digits);
            else m_.putHex(static_cast<std::uint32_t>(word), field.digits);
            break;
        }
    }
    // A read made its exchange before the fields were taken; a write can make it only now that
    // they are all in the command.
    return reading ? state : m_.exchange();
}

CommandResult EventCommands::processId(char selector, ProcessIdCondition& p, char rw) {
    m_.begin(code::kProcessId);
    m_.put(selector);
    if (!MonitorContext::reads(rw)) {
        m_.putHex(p.address, 6);
        m_.putHex(static_cast<std::uint32_t>(p.a), 4);
        m_.putHex(static_cast<std::uint32_t>(p.b), 4);
        m_.put(p.c1);
        m_.put(p.c2);
        return m_.exchange();
    }
    // The reply carries the fields in the order in which a write sends them. They are taken only
    // after a good state, so a failed read leaves the condition unchanged.
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    p.address = m_.takeHex(6);
    p.a = m_.takeInt(4);
    p.b = m_.takeInt(4);
    p.c1 = m_.take();
    p.c2 = m_.take();
    return state;
}

CommandResult EventCommands::eventProcessId(char selector, char& c, std::int32_t& value, char rw) {
    m_.begin(code::kEventProcessId);
    m_.put(selector);
    if (!MonitorContext::reads(rw)) {
        m_.put(c);
        m_.putHex(static_cast<std::uint32_t>(value), 2);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    // Only the value is taken from the reply; `c` is left as the caller passed it.
    if (state.ok()) value = m_.takeInt(2);
    return state;
}

CommandResult EventCommands::logic(EventBlock block, char& c, std::int32_t& value, char rw) {
    m_.begin(byBlock(block, code::kEventBreakLogic, code::kTraceLogic));
    if (!MonitorContext::reads(rw)) {
        m_.put(c);
        m_.putHex(static_cast<std::uint32_t>(value), 2);
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    if (state.ok()) {
        // The hex digit is turned into a character by adding it to '0': 3 gives '3', while 10
        // gives ':', the character after '9'.
        c = static_cast<char>('0' + (m_.takeHex(1) & 0xF));
        value = m_.takeInt(2);
    }
    return state;
}

CommandResult EventCommands::pattern(EventBlock block, std::array<char, 6>& characters,
                                     std::array<std::int32_t, 6>& values, char rw) {
    m_.begin(byBlock(block, code::kEventBreakPattern, code::kTracePattern));
    if (!MonitorContext::reads(rw)) {
        bool first = true;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            // Unused slots are left out and the rest are separated by blanks: characters 1 6 3 6 6
            // 6 with values 0x10 in the first slot and 0x25 in the third give "110 325". Slot
            // numbers are not sent, and six unused slots leave the command without parameters.
            if (characters[i] == '6') continue;
            if (!first) m_.put(' ');
            first = false;
            m_.put(characters[i]);
            m_.putHex(static_cast<std::uint32_t>(values[i]), 2);
        }
        return m_.exchange();
    }
    const CommandResult state = m_.exchange();
    // A reply holds just the six values, so `characters` is not touched by a read.
    if (state.ok())
        for (auto& value : values) value = m_.takeInt(2);
    return state;
}

CommandResult EventCommands::resetTransitions(EventBlock block) {
    m_.begin(byBlock(block, code::kEventBreakTransitionReset, code::kTraceTransitionReset));
    return m_.exchange();
}

CommandResult EventCommands::transitions(EventBlock block, TransitionTable& table, char rw) {
    const std::uint16_t command = byBlock(block, code::kEventBreakTransitions, code::kTraceTransitions);
    // Index of a triple's first word, behind the two header words: state 1, transition 2 starts at
    // 2 + 12 + 6 = 20. The last one, state 2 and transition 3, starts at 35 and ends with the
    // table at 37.
    auto triple = [](std::size_t s, std::size_t t) { return 2 + 12 * s + 3 * t; };
    if (!MonitorContext::reads(rw)) {
        const CommandResult reset = resetTransitions(block);
        if (!reset.ok()) return reset;
        bool any = false;
        for (std::size_t s = 0; s < kTransitionStates; ++s)
            for (std::size_t t = 0; t < kTransitions; ++t) any = any || table[triple(s, t)] != 0;
        // With no triple in use the reset has already done the work, and the mode and value in the
        // table are not sent.
        if (!any) return kAnsweredOk;
        m_.begin(command);
        m_.put(static_cast<char>(table[0]));
        // Mode '3' has no 16-bit value, so the triples follow the mode character directly; the
        // read side makes the same distinction.
        if (table[0] != '3') m_.putHex(static_cast<std::uint32_t>(table[1]), 4);
        for (std::size_t s = 0; s < kTransitionStates; ++s) {
            for (std::size_t t = 0; t < kTransitions; ++t) {
                const std::size_t w = triple(s, t);
                if (table[w] == 0) continue;
                // One triple is a blank, state, character, two-digit count and transition: state
                // 1, 'A', count 0x10, transition 2 becomes " 1A102".
                m_.put(' ');
                m_.putHex(static_cast<std::uint32_t>(s), 1);
                m_.put(static_cast<char>(table[w + 1]));
                m_.putHex(static_cast<std::uint32_t>(table[w + 2]), 2);
                m_.putHex(static_cast<std::uint32_t>(t), 1);
            }
        }
        return m_.exchange();
    }
    m_.begin(command);
    const CommandResult state = m_.exchange();
    if (!state.ok()) return state;
    table[0] = static_cast<unsigned char>(m_.take());
    if (table[0] != '3') table[1] = m_.takeInt(4);
    const std::int32_t countLimit = block == EventBlock::EventBreak ? 0x10000 : 10000;
    bool valid = true;
    // The first character other than a blank ends the list. Triples not listed in the reply keep
    // what the caller passed in, so a table meant to show only the monitor's settings must be
    // cleared beforehand.
    while (m_.take() == ' ') {
        const char sDigit = m_.take();
        const char character = m_.take();
        const std::int32_t count = m_.takeInt(2);
        const char tDigit = m_.take();
        const int s = sDigit - '0';
        const int t = tDigit - '0';
        // State and transition are checked before they form an index, since digits out of range
        // would point outside the table.
        if (s < 0 || s > 2 || t < 0 || t > 3 || character < '0' || count < 1 || count >= countLimit) {
            valid = false;
            // A bad triple is skipped but the rest are still read and stored, so the table can be
            // partly filled when noState is returned.
            continue;
        }
        const std::size_t w = triple(static_cast<std::size_t>(s), static_cast<std::size_t>(t));
        table[w] = 1;
        table[w + 1] = static_cast<unsigned char>(character);
        table[w + 2] = count;
    }
    return valid ? state : CommandResult::noState();
}

}  // namespace qel::core::monitor

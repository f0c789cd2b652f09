// Event, process-ID, combination-logic and state-transition commands of
// high-function targets, and the four event tables read after connecting.
#pragma once

#include "core/target/monitor/commands/event_entry_layout.h"
#include "core/target/monitor/monitor_context.h"

#include <array>
#include <span>

namespace qel::core::monitor {

// A base index, then six entries of thirteen words.
inline constexpr std::size_t kEventEntries = 6;
inline constexpr std::size_t kEventTableWords = 1 + kEventEntries * kEventEntryWords;
using EventTable = std::array<std::int32_t, kEventTableWords>;

struct ProcessIdCondition {
    std::uint32_t address = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    char c1 = '0';
    char c2 = '0';
};

// The state-transition table of "27" and "74": mode character, a 16-bit
// value, then for three states and four transitions {used, character, count}.
inline constexpr std::size_t kTransitionStates = 3;
inline constexpr std::size_t kTransitions = 4;
inline constexpr std::size_t kTransitionTableWords = 2 + 3 * kTransitionStates * kTransitions;
using TransitionTable = std::array<std::int32_t, kTransitionTableWords>;

// Which of the two blocks a logic, pattern or transition command addresses.
enum class EventBlock { EventBreak, Trace };

class EventCommands {
public:
    explicit EventCommands(MonitorContext& context) : m_(context) {}

    // "10": entry `index` (0 to 5) of `table`.
    CommandResult event(std::int32_t index, EventTable& table, char rw);
    CommandResult processId(char selector, ProcessIdCondition& condition, char rw);      // "11"
    CommandResult eventProcessId(char selector, char& c, std::int32_t& value, char rw);  // "12"
    CommandResult logic(EventBlock block, char& c, std::int32_t& value, char rw);        // "24" / "71"
    // "25" / "72": six entries of {character, value}; "6" marks an unused one.
    CommandResult pattern(EventBlock block, std::array<char, 6>& characters,
                          std::array<std::int32_t, 6>& values, char rw);
    CommandResult resetTransitions(EventBlock block);                                   // "26" / "73"
    // "27" / "74": a write first resets the table on the monitor.
    CommandResult transitions(EventBlock block, TransitionTable& table, char rw);

    // After connecting a high-function target: the four tables get their
    // defaults and the RP and HB entries are read from the target. True at
    // once for monitor kinds.
    bool initialise();

    EventTable& table(std::size_t which) { return tables_[which]; }

private:
    MonitorContext& m_;
    // RP, SRP, HB, SHB.
    std::array<EventTable, 4> tables_{};
};

}  // namespace qel::core::monitor

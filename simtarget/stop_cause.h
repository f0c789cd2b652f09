#pragma once
// Why the target last stopped, as the one-digit break cause of the stop and
// run-state replies carries it.

#include <cstdint>

namespace qel::sim {

enum class StopCause : uint8_t {
    None = 0,                    // not run since reset
    StopCommand = 1,             // stopped by the host
    SoftwareBreak = 2,           // reached a software breakpoint
    TemporaryBreak = 3,          // reached the temporary break of "32"
    StepDone = 4,                // a step command ended
    BreakInstruction = 5,        // executed BRK
    UndefinedInstruction = 6,    // no instruction of the family starts here
    UnsupportedInstruction = 7,  // a valid instruction this target does not execute
    EventBreak = 8,              // the event-break combination was met
    ProtectionViolation = 9,     // an access the protection forbids
};

inline constexpr uint32_t causeDigit(StopCause cause) { return static_cast<uint32_t>(cause); }

}  // namespace qel::sim

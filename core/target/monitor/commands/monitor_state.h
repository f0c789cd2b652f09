// The monitor-state block: fourteen words that the commands keep up to date
// and that other libraries read through a pointer to it.
#pragma once

#include <array>
#include <cstdint>

namespace qel::core::monitor {

struct MonitorState {
    // Semantics of individual words.
    enum Word : std::size_t {
        HighFunctionTarget = 0,  // 1 emulator kinds, 0 monitor kinds (set by "00")
        TraceAvailable = 1,      // trace data can be read
        TracePassed = 2,         // the trace trigger has passed
        TargetRunning = 3,       // kept by the run-state poll
        RegistersValid = 4,      // the host's register copy matches the target
        CommandInProgress = 5,   // a command was started and its reply not yet read
        FirstCycle = 6,          // first and last trace cycle, from "78"
        LastCycle = 7,
        TraceDisassemblable = 10,
    };
    static constexpr std::size_t kWords = 14;

    std::int32_t& operator[](Word w) { return words[w]; }
    std::int32_t operator[](Word w) const { return words[w]; }

    std::array<std::int32_t, kWords> words{};
};

}  // namespace qel::core::monitor

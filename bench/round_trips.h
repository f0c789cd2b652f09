// What the target benchmarks measure: the blocks the link sent and the time
// a piece of work took, averaged over runs, most often one run a stop of
// the simulated program.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/api/in1.h"
#include "core/target/control/target_control.h"

namespace qel::bench {

inline std::uint64_t sentBlocks() { return qel::core::control::targetControl().link().sentBlocks(); }

// Round trips and milliseconds per run.
struct RunFigure {
    double trips = 0;
    double ms = 0;
};

// The program runs from where it is and is stopped again.
inline void stopOnce() {
    std::uint32_t pc = 0;
    IN1_Get_PC(&pc);
    IN1_Go_exe(pc);
    IN1_Stop_exe();
}

// step measured runs times, each after prepare (when there is one), which
// is not measured.
inline RunFigure measureRuns(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    std::uint64_t trips = 0;
    double ms = 0;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const std::uint64_t before = sentBlocks();
        const auto start = std::chrono::steady_clock::now();
        step();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        trips += sentBlocks() - before;
    }
    return {double(trips) / runs, ms / runs};
}

// step measured after each of so many stops.
inline RunFigure measureAtStops(int stops, const std::function<void()>& step) { return measureRuns(stops, stopOnce, step); }

}  // namespace qel::bench

#pragma once
// Runs the target program in slices while the monitor answers on the link
// thread; each slice holds the run-control lock, so a command never sees a
// half-executed instruction.

#include <thread>

#include "simtarget/run_control.h"

namespace qel::sim {

class ExecutionThread {
public:
    static constexpr uint32_t kSliceInstructions = 4096;

    explicit ExecutionThread(RunControl& run);
    ~ExecutionThread();
    ExecutionThread(const ExecutionThread&) = delete;
    ExecutionThread& operator=(const ExecutionThread&) = delete;

private:
    void loop();

    RunControl& run_;
    bool quit_ = false;  // guarded by the run-control lock
    std::thread thread_;
};

}  // namespace qel::sim

#pragma once
// Run state of the target: go, step, stop, reset and the software
// breakpoints. Every member but lock() expects the caller to hold the lock,
// so that the monitor can answer (and the RAM monitor read memory) between
// two slices of a run.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include "simtarget/address_match.h"
#include "simtarget/bus_units.h"
#include "simtarget/instruction_interpreter.h"
#include "simtarget/register_file.h"
#include "simtarget/stop_cause.h"
#include "simtarget/target_memory.h"

namespace qel::sim {

class RunControl {
public:
    static constexpr std::size_t kMaxBreakpoints = 64;

    RunControl(TargetMemory& memory, RegisterFile& registers, InstructionInterpreter& interpreter);

    // The monitor's side: counted, so that the running program lets it in
    // between two slices instead of taking the lock straight back.
    std::unique_lock<std::mutex> lock() {
        ++waiting_;
        std::unique_lock<std::mutex> held(mutex_);
        --waiting_;
        return held;
    }
    bool monitorWaiting() const { return waiting_.load() > 0; }
    // The running program's side.
    std::unique_lock<std::mutex> lockForExecution() { return std::unique_lock<std::mutex>(mutex_); }
    // Waits (lock held) until a run is going or `wake` is set.
    void waitForRun(std::unique_lock<std::mutex>& held, const bool& wake);
    void notifyAll() { runStarted_.notify_all(); }

    // An emulator board's bus watchers; none on monitor boards.
    void attachUnits(BusUnits* units) { units_ = units; }

    bool running() const { return running_; }
    StopCause cause() const { return cause_; }

    // Starts a run at `start`; software breakpoints count only when asked.
    void go(uint32_t start, bool withBreakpoints, std::optional<uint32_t> temporaryBreak);
    // Executes up to `count` instructions, breakpoints ignored; returns how
    // many were executed.
    uint32_t step(uint32_t count);
    void stop();
    void reset(uint32_t resetVector);

    // Executes up to `budget` instructions of the current run.
    void runSlice(uint32_t budget);

    bool setBreakpoint(uint32_t address);    // false when the table is full
    bool clearBreakpoint(uint32_t address);  // false when none was set there
    void clearBreakpoints() { breakpoints_.clear(); }
    bool hasBreakpoints() const { return !breakpoints_.empty(); }

private:
    void halt(StopCause cause);
    // One instruction with everything the bus watchers do about it; false
    // when the run must stop (the cause is set).
    bool executeOne(StopCause& cause);
    AddressMatch addressMatch_;

    TargetMemory& memory_;
    RegisterFile& registers_;
    InstructionInterpreter& interpreter_;
    std::mutex mutex_;
    std::atomic<int> waiting_{0};
    std::condition_variable runStarted_;

    bool running_ = false;
    StopCause cause_ = StopCause::None;
    bool withBreakpoints_ = false;
    std::optional<uint32_t> temporaryBreak_;
    bool leavingStart_ = false;  // the first instruction of a run never breaks
    std::set<uint32_t> breakpoints_;
    BusUnits* units_ = nullptr;
    BusLog log_;
};

}  // namespace qel::sim

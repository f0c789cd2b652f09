// Run control: go, stop, step by instruction and by source line, step over,
// return, reset and the host's run-state poll, with breakpoint pass counts.
#pragma once

#include "platform/window/target_turn.h"

#include <cstdint>
#include <optional>

namespace qel::core::control {

class TargetControl;

class RunControl {
public:
    explicit RunControl(TargetControl& target) : t_(target) {}

    // Semantics of the flags:
    // stepping_: a step, step-over or return runs; the target reads as running.
    // targetRan_: a step over or return let the target run freely.
    // freeRun_: the run state is not asked from the monitor (no step running).
    // coreState_: the state last reported to the host (260 or 261).

    // 260 or 261, or 0 when the monitor could not be asked.
    std::int32_t poll();
    // The host's run poll: 1 with the state, 0 when the monitor failed.
    bool checkRun(std::int32_t& state);
    // 1 stopped; 0 running (16213) or the poll failed.
    bool checkRunning();

    enum class Start { Go, GoBreak };
    int go(Start kind, std::uint32_t start);
    int goProgramBreak(std::uint32_t start, std::uint32_t stopAt);
    int come(std::uint32_t start, std::uint32_t stopAt);
    // The person's or a client's STOP: bound to the work under way when it
    // is given below that work, else the stop command sent now.
    int stop();
    // Sends the stop command to a target that runs. The reply and the error
    // of the command just answered are kept.
    win::StopSent stopIfRunning();
    // Whether the target runs as far as the core knows, nothing asked of it.
    bool knownRunning() const;
    int step(std::uint32_t& pc, std::int32_t count);
    int over(std::uint32_t& pc, std::int32_t count);
    int returnFromFunction(std::uint32_t& pc);
    int sourceStep(std::uint32_t& pc, std::int32_t count);
    int sourceOver(std::uint32_t& pc, std::int32_t count, std::uint16_t& line, const char*& file);
    int sourceReturn(std::uint32_t& pc, std::uint16_t& line, const char*& file);
    int reset();

    bool stepping() const { return stepping_; }
    bool freeRun() const { return freeRun_; }
    std::int32_t setFreeRun(std::int32_t flag) {
        freeRun_ = flag != 0;
        return flag;
    }
    std::int32_t coreState() const { return coreState_; }

    // Forgets the run state of an earlier connection.
    void resetState();

private:
    // The result a start command gives without going on: refused while the
    // editor is open, 1 when the sources' time stamps send it nowhere;
    // nullopt to go on.
    std::optional<int> startGate();
    // The same, and also for a target that cannot be asked (0) or is
    // already running (1).
    std::optional<int> startWhenStopped();
    bool notEditing();
    // The stop command itself.
    int sendStop();
    bool stepInstructions(std::uint32_t& pc, std::uint32_t n);
    bool stepOverOne(std::uint32_t& pc, bool& cancelled);
    bool waitUntilStopped(bool& cancelled);
    bool returnLoop(std::uint32_t& pc);
    bool pumpCancelled();
    bool readPc(std::uint32_t& pc);
    std::optional<std::uint32_t> callLengthAt(std::uint32_t pc);
    bool onSourceLine(std::uint32_t pc, std::uint16_t* line, const char** file);
    void beginStepping(std::int32_t before);
    void endStepping(bool ran);
    // Ends a step that failed; the done event only when the target ran. 0.
    int abandonStepping(std::int32_t done);

    TargetControl& t_;
    bool stepping_ = false;
    bool targetRan_ = false;
    bool freeRun_ = false;
    std::int32_t coreState_ = 261;
    // Stops that reached the target: a run-state reply read before the last
    // of them no longer tells the state.
    std::uint32_t stopsSent_ = 0;
};

}  // namespace qel::core::control

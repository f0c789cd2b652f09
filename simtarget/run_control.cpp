/*
 * Runs the simulated processor one instruction at a time and decides when it stops. go() only sets
 * up the run and wakes the thread in waitForRun(); the instructions execute in runSlice(), a
 * bounded number per call. Both runSlice() and step() go through executeOne(), which reports a
 * stop by returning false with a cause. With bus units attached, go() and step() open a trace
 * recording, and halt() and step() settle it.
 */
#include "simtarget/run_control.h"

namespace qel::sim {

namespace {
StopCause causeOf(ExecResult result) {
    switch (result) {
    case ExecResult::BreakInstruction: return StopCause::BreakInstruction;
    case ExecResult::Undefined: return StopCause::UndefinedInstruction;
    case ExecResult::Unsupported: return StopCause::UnsupportedInstruction;
    case ExecResult::Protected: return StopCause::ProtectionViolation;
    case ExecResult::Executed: break;
    }
    return StopCause::None;
}
}  // namespace

RunControl::RunControl(TargetMemory& memory, RegisterFile& registers, InstructionInterpreter& interpreter)
    : memory_(memory), registers_(registers), interpreter_(interpreter) {}

// Taking an address match ends the call before the interpreter runs, yet returns true: it uses up
// one of step()'s count or of runSlice()'s budget.
bool RunControl::executeOne(StopCause& cause) {
    // The address-match interrupt comes before the instruction at its address.
    if (addressMatch_.take(memory_, registers_)) return true;
    if (!units_) {
        const ExecResult result = interpreter_.execute(memory_, registers_);
        cause = causeOf(result);
        return result == ExecResult::Executed;
    }
    BusUnits& u = *units_;
    log_.permit = [&u](uint32_t address, uint32_t bytes, BusKind kind) {
        if (!u.emulator || u.protection.permits(address, bytes, kind)) return true;
        // One attribute bit names the refused access, so a forbidden write leaves 2.
        u.violation = kind == BusKind::Write ? 2 : kind == BusKind::Fetch ? 4 : 1;
        return false;
    };
    const ExecResult result = interpreter_.execute(memory_, registers_, &log_);
    cause = causeOf(result);
    // An instruction that did not complete leaves here, before the trace and the events are told
    // of it.
    if (result != ExecResult::Executed) return false;
    const uint32_t next = registers_.pc();
    u.trace.executed(log_, next, memory_);
    if (!u.emulator) return true;
    const uint32_t matched = u.events.matches(log_, next);
    // Measured before the break test, so an event that stops the program is still timed.
    u.measurement.observe(matched, u.trace.now());
    if (u.events.combine(EventUnit::Trace, matched) && !u.trace.passed()) u.trace.markPass();
    if (u.events.combine(EventUnit::EventBreak, matched)) {
        // Bit n of matched stands for event n and the highest one wins: with 0x25 (events 0, 2 and
        // 5) breakEvent ends as 5.
        for (int n = 0; n < 6; ++n)
            if (matched & (1u << n)) u.breakEvent = n;
        cause = StopCause::EventBreak;
        return false;
    }
    return true;
}

void RunControl::waitForRun(std::unique_lock<std::mutex>& held, const bool& wake) {
    runStarted_.wait(held, [&] { return running_ || wake; });
}

void RunControl::go(uint32_t start, bool withBreakpoints, std::optional<uint32_t> temporaryBreak) {
    registers_.setPc(start);
    withBreakpoints_ = withBreakpoints;
    temporaryBreak_ = temporaryBreak;
    leavingStart_ = true;
    addressMatch_.restart();
    running_ = true;
    cause_ = StopCause::None;
    if (units_) {
        units_->trace.runStarted(start);
        units_->events.restartCounts();
    }
    runStarted_.notify_all();
}

void RunControl::halt(StopCause cause) {
    // Must come before running_ is cleared, because the test depends on it.
    if (units_ && running_) units_->trace.settle();
    running_ = false;
    cause_ = cause;
    temporaryBreak_.reset();
}

void RunControl::stop() {
    if (running_) halt(StopCause::StopCommand);
}

void RunControl::reset(uint32_t resetVector) {
    running_ = false;
    cause_ = StopCause::None;
    temporaryBreak_.reset();
    addressMatch_.restart();
    registers_.reset(resetVector);
}

// If the third of five instructions meets an event break the result is 3; if protection refuses
// it, the result is 2.
uint32_t RunControl::step(uint32_t count) {
    uint32_t done = 0;
    cause_ = StopCause::StepDone;
    if (units_) units_->trace.runStarted(registers_.pc());
    while (done < count) {
        StopCause cause = StopCause::StepDone;
        const bool more = executeOne(cause);
        // An instruction that met the event break has still executed.
        if (more || cause == StopCause::EventBreak) ++done;
        if (!more) {
            cause_ = cause;
            break;
        }
    }
    if (units_) units_->trace.settle();
    return done;
}

void RunControl::runSlice(uint32_t budget) {
    while (running_ && budget-- > 0) {
        const uint32_t pc = registers_.pc();
        if (!leavingStart_) {
            // Both breaks are tested before executing, so the PC still holds the break address
            // after the stop. The temporary break wins when both lie there.
            if (temporaryBreak_ && *temporaryBreak_ == pc) {
                halt(StopCause::TemporaryBreak);
                return;
            }
            if (withBreakpoints_ && breakpoints_.count(pc) != 0) {
                halt(StopCause::SoftwareBreak);
                return;
            }
        }
        // Cleared after one pass, so a loop that comes back to the start address does break there.
        leavingStart_ = false;
        StopCause cause = StopCause::None;
        if (!executeOne(cause)) halt(cause);
    }
}

bool RunControl::setBreakpoint(uint32_t address) {
    // Tested before the size, so setting an existing breakpoint again succeeds even with all 64 in
    // use.
    if (breakpoints_.count(address) != 0) return true;
    if (breakpoints_.size() >= kMaxBreakpoints) return false;
    breakpoints_.insert(address);
    return true;
}

bool RunControl::clearBreakpoint(uint32_t address) { return breakpoints_.erase(address) != 0; }

}  // namespace qel::sim

#include "simtarget/run_control.h"

namespace qel::sim {

namespace {
StopCause causeOf(ExecResult result) {
    switch (result) {
    case ExecResult::BreakInstruction: return StopCause::BreakInstruction;
    case ExecResult::Undefined: return StopCause::UndefinedInstruction;
    case ExecResult::Unsupported: return StopCause::UnsupportedInstruction;
    case ExecResult::Executed: break;
    }
    return StopCause::None;
}
}  // namespace

RunControl::RunControl(TargetMemory& memory, RegisterFile& registers, InstructionInterpreter& interpreter)
    : memory_(memory), registers_(registers), interpreter_(interpreter) {}

void RunControl::waitForRun(std::unique_lock<std::mutex>& held, const bool& wake) {
    runStarted_.wait(held, [&] { return running_ || wake; });
}

void RunControl::go(uint32_t start, bool withBreakpoints, std::optional<uint32_t> temporaryBreak) {
    registers_.setPc(start);
    withBreakpoints_ = withBreakpoints;
    temporaryBreak_ = temporaryBreak;
    leavingStart_ = true;
    running_ = true;
    cause_ = StopCause::None;
    runStarted_.notify_all();
}

void RunControl::halt(StopCause cause) {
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
    registers_.reset(resetVector);
}

uint32_t RunControl::step(uint32_t count) {
    uint32_t done = 0;
    cause_ = StopCause::StepDone;
    while (done < count) {
        ExecResult result = interpreter_.execute(memory_, registers_);
        if (result != ExecResult::Executed) {
            cause_ = causeOf(result);
            break;
        }
        ++done;
    }
    return done;
}

void RunControl::runSlice(uint32_t budget) {
    while (running_ && budget-- > 0) {
        const uint32_t pc = registers_.pc();
        if (!leavingStart_) {
            if (temporaryBreak_ && *temporaryBreak_ == pc) {
                halt(StopCause::TemporaryBreak);
                return;
            }
            if (withBreakpoints_ && breakpoints_.count(pc) != 0) {
                halt(StopCause::SoftwareBreak);
                return;
            }
        }
        leavingStart_ = false;
        ExecResult result = interpreter_.execute(memory_, registers_);
        if (result != ExecResult::Executed) halt(causeOf(result));
    }
}

bool RunControl::setBreakpoint(uint32_t address) {
    if (breakpoints_.count(address) != 0) return true;
    if (breakpoints_.size() >= kMaxBreakpoints) return false;
    breakpoints_.insert(address);
    return true;
}

bool RunControl::clearBreakpoint(uint32_t address) { return breakpoints_.erase(address) != 0; }

}  // namespace qel::sim

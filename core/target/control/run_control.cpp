/*
 * Starts, steps, stops and resets the target and tracks whether it runs. Two records carry that
 * state: the TargetRunning flag, which poll() consults and refreshes, and coreState_, which stays
 * at running after a go until checkRun() notices the stop or resetState() clears it. A start must
 * set the flag before it polls, because poll() answers stopped without asking while the flag is
 * clear. The stepping calls run the message pump between steps so that a STOP can end them; a call
 * ended that way still returns 1 and leaves kStopped as the error.
 */
#include "core/target/control/run_control.h"

#include "core/api/load.h"
#include "core/api/srcinfo.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "core/target/target_work_gate.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

namespace qel::core::control {
namespace {

using monitor::MonitorState;

constexpr std::uint32_t kStepBlock = 256;
constexpr std::int32_t kMaxCount = 65535;
constexpr std::uint32_t kAlreadyStopped = 6602;

}  // namespace

// Puts the local records back to stopped without asking the monitor or raising an event.
void RunControl::resetState() {
    stepping_ = false;
    targetRan_ = false;
    coreState_ = kStoppedState;
    t_.monitor().context.state[MonitorState::TargetRunning] = 0;
}


bool RunControl::notEditing() { return SRCINFO_Edit_IsNotExistedEditMode() != 0; }

// An empty result lets the start go on; a value is what the caller must return at once. Edit mode
// gives 0. A source time stamp check that is switched on and does not answer 1 gives 1, so the
// caller reports success although nothing was started.
std::optional<int> RunControl::startGate() {
    if (!notEditing()) return 0;
    if (SRCINFO_TimeStamp_IsCheckFlag() != 0 && SRCINFO_TimeStamp_CheckSrcFileTimeStamp() != 1) return 1;
    return std::nullopt;
}

// Adds the target's state to the gate: a failed poll ends the call with 0, and a target that
// already runs ends it with 1 and is left alone.
std::optional<int> RunControl::startWhenStopped() {
    if (const auto early = startGate()) return early;
    const std::int32_t state = poll();
    if (state == 0) return 0;
    if (state == kRunning) return 1;
    return std::nullopt;
}

// Answers kRunning, kStoppedState, or 0 when the monitor's reply failed. Callers must test for 0
// first, since it means the state is unknown, not stopped.
std::int32_t RunControl::poll() {
    auto& state = t_.monitor().context.state;
    // Asked by a handler that a pump below target work delivered: the
    // target is owned by that work (a run's target is running), and reads as
    // running until it returns; nothing is asked of the monitor.
    if (win::turnRefusedHere()) return kRunning;
    const std::int32_t cached = state[MonitorState::TargetRunning] == 1 ? kRunning : kStoppedState;
    // Asked from inside another command's wait (a handler run by the pump):
    // the monitor cannot be asked now. A flag left set by a failed command
    // must not silence the poll for good, so the link says whether one runs.
    if (state[MonitorState::CommandInProgress] == 1 && t_.link().busy()) return cached;
    // With freeRun_ set, the monitor is asked during stepping and not otherwise; the flag answers
    // instead.
    if (!stepping_ && freeRun_) return cached;
    if (state[MonitorState::TargetRunning] != 1) return kStoppedState;
    std::int32_t reported = 0;
    auto reply = monitor::kAnsweredOk;
    // Compared after the exchange: sendStop() raises this count, so a difference shows that a stop
    // went out while the question was under way.
    const std::uint32_t stopsBefore = stopsSent_;
    if (t_.highFunction() || t_.serviceInfo(kServiceDownloadMethod) == 6) {
        monitor::RunStateHigh high;
        reply = t_.monitor().run.runStateHigh(high);
        reported = high.runState;
    } else {
        monitor::RunStateLow low;
        reply = t_.monitor().run.runStateLow(low);
        reported = low.runState;
    }
    if (!reply.ok()) return 0;
    // A STOP given while the question was out went to the target as its
    // exchange ended: the reply tells of the target before that stop, and
    // the state the stop left stands.
    if (stopsSent_ != stopsBefore) return state[MonitorState::TargetRunning] == 1 ? kRunning : kStoppedState;
    if (reported == monitor::kRunRunning) {
        state[MonitorState::TargetRunning] = 1;
        return kRunning;
    }
    state[MonitorState::TargetRunning] = 0;
    return kStoppedState;
}

bool RunControl::readPc(std::uint32_t& pc) { return t_.registers().pc(pc); }

// The return value says whether the state could be learned; the state itself is in result. This is
// where kStopped is raised, once for each change of coreState_ from running to stopped. During
// stepping it answers running without a poll, so the halts between steps raise no such event.
bool RunControl::checkRun(std::int32_t& result) {
    if (stepping_ || win::turnRefusedHere()) {
        result = kRunning;
        return true;
    }
    auto& state = t_.monitor().context.state;
    const std::int32_t polled = poll();
    if (polled == 0) return false;
    if (polled == kRunning) {
        state[MonitorState::TargetRunning] = 1;
        coreState_ = kRunning;
        result = kRunning;
        return true;
    }
    if (coreState_ == kRunning) {
        std::uint32_t pc = 0;
        // A stop that takePassCount() claims is not reported: the target goes on from the same pc,
        // the caller is told it is running, and coreState_ stays at running so that the next stop
        // is still noticed.
        if (readPc(pc) && t_.breakpoints().takePassCount(pc)) {
            t_.monitor().run.goBreak(pc);
            state[MonitorState::TargetRunning] = 1;
            t_.clearTargetCaches();
            result = kRunning;
            return true;
        }
        state[MonitorState::TargetRunning] = 0;
        t_.clearTargetCaches();
        // Set before the event is raised, so a handler that calls checkRun() itself does not raise
        // kStopped a second time.
        coreState_ = kStoppedState;
        result = kStoppedState;
        t_.raise(event::kStopped);
        return true;
    }
    result = kStoppedState;
    return true;
}

// True means the target is stopped and the caller may go ahead, despite the name. A running target
// raises kRunningRefused; a failed poll gives false with no error raised here.
bool RunControl::checkRunning() {
    const std::int32_t state = poll();
    if (state == 0) return false;
    if (state == kRunning) return raiseFailure(err::kRunningRefused);
    return true;
}

// Sends the start and then marks the target as running. Nothing is marked when the monitor
// refuses, though kBeforeGo has been raised by then and, on a high-function target, the trace has
// been cleared.
int RunControl::go(Start kind, std::uint32_t start) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startWhenStopped()) return *early;
    if (start > kTopAddress) return raiseFailure(err::kAddressRange);
    t_.raise(event::kBeforeGo);
    if (t_.highFunction()) t_.monitor().trace.clear();
    auto& run = t_.monitor().run;
    const monitor::CommandResult reply = kind == Start::Go ? run.go(start) : run.goBreak(start);
    if (!reply.ok()) return 0;
    t_.monitor().context.state[MonitorState::TargetRunning] = 1;
    coreState_ = kRunning;
    t_.clearTargetCaches();
    // Can already find the target stopped and clear the flag. coreState_ keeps running even then,
    // so the next checkRun() still sees the change and raises kStopped.
    poll();
    t_.raise(event::kStarted);
    return 1;
}

// Runs from start with a stop address, in the same order as go(). It does not pass the start gate;
// come() puts that in front.
int RunControl::goProgramBreak(std::uint32_t start, std::uint32_t stopAt) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    const std::int32_t state = poll();
    if (state == 0) return 0;
    if (state == kRunning) return 1;
    if (start > kTopAddress || stopAt > kTopAddress) return raiseFailure(err::kAddressRange);
    t_.raise(event::kBeforeGo);
    if (t_.highFunction()) t_.monitor().trace.clear();
    if (!t_.monitor().run.goProgramBreak(start, stopAt).ok()) return 0;
    coreState_ = kRunning;
    t_.monitor().context.state[MonitorState::TargetRunning] = 1;
    t_.clearTargetCaches();
    poll();
    t_.raise(event::kStarted);
    return 1;
}

int RunControl::come(std::uint32_t start, std::uint32_t stopAt) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startGate()) return *early;
    return goProgramBreak(start, stopAt) != 0 ? 1 : 0;
}

// A result of 1 means the STOP was sent or handed to the work that holds the target, so the target
// may still be running when this returns. The pass counts are reset in both cases.
int RunControl::stop() {
    if (!notEditing()) return 0;
    t_.breakpoints().resetPassCounts();
    // Given below work that holds the target's turn (a step's or a run's
    // wait, a download, a listing's exchange), the STOP belongs to that
    // work: it takes it (a step or return ends, a run's wait stops the
    // target, a download ends with 16203), or the stop goes out as the work
    // ends if the target still runs. Nothing goes into the work's exchange.
    // A run sends its own stops; any other during it is someone's STOP.
    if (win::turnRefusedHere() || win::runOwnsTarget()) {
        win::requestStop();
        return 1;
    }
    return sendStop();
}

int RunControl::sendStop() {
    const WorkTurn turn;
    if (!turn) return 0;
    auto& run = t_.monitor().run;
    auto reply = monitor::kAnsweredOk;
    if (t_.highFunction()) {
        std::array<std::int32_t, 9> status{};
        std::uint32_t pc = 0;
        monitor::RunStateHigh out;
        reply = run.stopHigh(status, pc, out);
    } else {
        std::int32_t cause = 0;
        std::uint32_t pc = 0;
        monitor::RunStateLow out;
        reply = run.stopLow(cause, pc, out);
    }
    if (!reply.ok()) return 0;
    // Counted before the flag is cleared and before checkRun(), so a poll() whose question was
    // overtaken by this stop drops its old reply.
    ++stopsSent_;
    t_.monitor().context.state[MonitorState::TargetRunning] = 0;
    std::int32_t state = 0;
    checkRun(state);
    checkRunning();
    return 1;
}

// Answers from the two records without an exchange. It stays true after a poll has cleared the
// flag, until checkRun() has dealt with the stop.
bool RunControl::knownRunning() const {
    return t_.monitor().context.state[MonitorState::TargetRunning] == 1 || coreState_ == kRunning;
}

// Reports Stopped also for a stop that is put off, as it will go out once the pending reply is
// done with.
win::StopSent RunControl::stopIfRunning() {
    if (!knownRunning()) return win::StopSent::NothingRan;
    auto& protocol = t_.monitor().context.protocol;
    // The stop's own exchange would take the reply that a caller of the
    // exported primitives, still under way, is yet to read: it goes once
    // that reply has been read or given up.
    if (protocol.deferStop()) return win::StopSent::Stopped;
    // The work that has just ended keeps its reply and its error.
    const monitor::MonitorProtocol::ExchangeAside aside(protocol);
    const SavedErrorState kept(errorState());
    const bool stopped = sendStop() == 1;
    kept.restore(errorState());
    return stopped ? win::StopSent::Stopped : win::StopSent::Failed;
}

// Lets waiting messages run; true means the work was cancelled. Handlers run in here and may clear
// stepping_, which is why several loops test it right after this call.
bool RunControl::pumpCancelled() { return coreFrame().pump().run(win::messagePump()); }

// On success pc holds the address after the steps. It is left as it was when n is 0 or when the
// target turns out to be running, although both return true.
bool RunControl::stepInstructions(std::uint32_t& pc, std::uint32_t n) {
    if (n == 0) return true;
    const std::int32_t state = poll();
    if (state == 0) return false;
    if (state == kRunning) return true;
    if (!t_.monitor().run.step(static_cast<std::int32_t>(n)).ok()) return false;
    t_.clearTargetCaches();
    return readPc(pc);
}

int RunControl::step(std::uint32_t& pc, std::int32_t count) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startWhenStopped()) return *early;
    // Returns before any event is raised, so a step of 0 leaves no trace.
    if (count == 0) return 1;
    if (count < 0 || count > kMaxCount) return raiseFailure(err::kCountTooLarge);
    t_.raise(event::kBeforeStep);
    stepping_ = true;
    // Raised again with stepping_ set: a handler that calls checkRun() now is told the target is
    // running.
    t_.raise(event::kBeforeStep);
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    // Whole blocks first, with the pump run after each one, since a single command cannot be
    // cancelled from here. A count of 600 takes two blocks of 256 and then 88; a count of 512
    // leaves 0, which stepInstructions() accepts as done.
    for (std::uint32_t block = 0; block < n / kStepBlock; ++block) {
        if (!stepInstructions(pc, kStepBlock)) {
            stepping_ = false;
            t_.raise(event::kStepDone);
            return 0;
        }
        if (pumpCancelled() || !stepping_) {
            errorState().raise(err::kStopped);
            stepping_ = false;
            t_.raise(event::kStepDone);
            return 1;
        }
    }
    if (!stepInstructions(pc, n % kStepBlock)) {
        stepping_ = false;
        t_.raise(event::kStepDone);
        return 0;
    }
    stepping_ = false;
    t_.raise(event::kStepDone);
    return 1;
}

// An empty result means the memory could not be read; 0 means that no call stands at pc.
// stepOverOne() treats the first as a failure and the second as a plain step.
std::optional<std::uint32_t> RunControl::callLengthAt(std::uint32_t pc) {
    std::array<std::uint8_t, 2> bytes{};
    if (!t_.memory().read(pc, Unit::Byte, true, bytes)) return std::nullopt;
    return callLength(bytes[0], bytes[1]);
}

// True means the target is stopped, with cancelled telling whether the pump ended the wait and a
// stop had to be sent. False means that a poll or the stop failed.
bool RunControl::waitUntilStopped(bool& cancelled) {
    cancelled = false;
    for (;;) {
        const std::int32_t state = poll();
        if (state == 0) return false;
        if (state == kStoppedState) return true;
        if (pumpCancelled()) break;
    }
    // Cleared before the stop, because checkRun() inside sendStop() would otherwise answer running
    // without a look at the target.
    stepping_ = false;
    if (sendStop() == 0 && errorState().error() != kAlreadyStopped) return false;
    // sendStop() has cleared the flag, and poll() would answer stopped from that alone. Setting it
    // again makes the loop below wait for the monitor's own word.
    t_.monitor().context.state[MonitorState::TargetRunning] = 1;
    for (;;) {
        const std::int32_t state = poll();
        if (state == 0) return false;
        if (state == kStoppedState) break;
    }
    std::uint32_t pc = 0;
    readPc(pc);
    // Raised last so that it is the error left standing; sourceReturn() recognises a cancelled
    // return by it.
    errorState().raise(err::kStopped);
    cancelled = true;
    return true;
}

// Steps one instruction, but runs a call through to the instruction after it. A target already
// running gives true with nothing done and pc unchanged.
bool RunControl::stepOverOne(std::uint32_t& pc, bool& cancelled) {
    cancelled = false;
    const std::int32_t state = poll();
    if (state == 0) return false;
    if (state == kRunning) return true;
    if (!readPc(pc)) return false;
    const auto length = callLengthAt(pc);
    if (!length) return false;
    if (*length == 0) return stepInstructions(pc, 1);
    auto& context = t_.monitor().context;
    // The stop address is the instruction after the call: a length of 4 at 0x1000 stops at 0x1004.
    if (!t_.monitor().run.goProgramBreak(pc, pc + *length).ok()) return false;
    context.state[MonitorState::TargetRunning] = 1;
    t_.clearTargetCaches();
    // Done for the first call run of a stepping command. targetRan_ then tells endStepping() to
    // drop the caches and abandonStepping() to raise the closing event.
    if (!targetRan_) {
        poll();
        targetRan_ = true;
    }
    auto& events = coreFrame().events();
    events.setRequestMode(0);
    bool waitCancelled = false;
    const bool waited = waitUntilStopped(waitCancelled);
    // The flag and the request mode are put back before the results are tested, so a failed wait
    // leaves neither behind.
    context.state[MonitorState::TargetRunning] = 0;
    events.setRequestMode(1);
    if (!waited) return false;
    if (!readPc(pc)) return false;
    cancelled = waitCancelled;
    return true;
}

// `before` is raised both before and after the stepping state is entered.
void RunControl::beginStepping(std::int32_t before) {
    t_.raise(before);
    stepping_ = true;
    targetRan_ = false;
    t_.raise(before);
}

void RunControl::endStepping(bool ran) {
    if (ran) t_.clearTargetCaches();
    stepping_ = false;
}

// Ends a source-level command that failed and supplies its 0. The closing event is raised when a
// call was run; after single steps alone it is not.
int RunControl::abandonStepping(std::int32_t done) {
    stepping_ = false;
    if (targetRan_) {
        t_.clearTargetCaches();
        t_.raise(done);
    }
    return 0;
}

// Polls within each step, not up front. A count of 0 still raises the events on both sides and
// returns 1, and a failure leaves the loop so that kOverDone is raised before 0 is returned.
int RunControl::over(std::uint32_t& pc, std::int32_t count) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startGate()) return *early;
    if (count < 0 || count > kMaxCount) return raiseFailure(err::kCountTooLarge);
    beginStepping(event::kBeforeOver);
    bool ok = true;
    for (std::int32_t i = 0; i < count; ++i) {
        bool cancelled = false;
        ok = stepOverOne(pc, cancelled);
        if (!ok || cancelled) break;
        if (pumpCancelled() || !stepping_) {
            errorState().raise(err::kStopped);
            break;
        }
    }
    endStepping(targetRan_);
    t_.raise(event::kOverDone);
    return ok ? 1 : 0;
}

// Steps until a return opcode stands at pc and then executes it, so pc ends up in the caller.
// Calls on the way are run as a whole, which keeps the returns inside them from being taken for
// this function's own. A cancelled loop also returns true.
bool RunControl::returnLoop(std::uint32_t& pc) {
    const std::int32_t state = poll();
    if (state == 0) return false;
    if (state == kRunning) return true;
    if (!readPc(pc)) return false;
    for (;;) {
        stepping_ = true;
        if (pumpCancelled()) {
            errorState().raise(err::kStopped);
            return true;
        }
        std::array<std::uint8_t, 1> byte{};
        if (!t_.memory().read(pc, Unit::Byte, true, byte)) return false;
        if (isReturnOpcode(byte[0])) return stepInstructions(pc, 1);
        bool cancelled = false;
        if (!stepOverOne(pc, cancelled)) return false;
        if (cancelled) return true;
    }
}

int RunControl::returnFromFunction(std::uint32_t& pc) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startGate()) return *early;
    beginStepping(event::kBeforeReturn);
    const bool ok = returnLoop(pc);
    endStepping(targetRan_);
    t_.raise(event::kReturnDone);
    return ok ? 1 : 0;
}

// Without source information every address counts as a line, so the source commands fall back to
// counting instructions. The outputs are then left untouched, as they are when the address has no
// line.
bool RunControl::onSourceLine(std::uint32_t pc, std::uint16_t* line, const char** file) {
    if (LOAD_ChkSrcInfo() == 0) return true;
    std::uint16_t l = 0;
    const char* f = nullptr;
    if (LOAD_AddrToLine(pc, &l, &f) == 0) return false;
    if (line) *line = l;
    if (file) *file = f;
    return true;
}

// Counts source lines reached, not instructions: it single-steps until pc has met count addresses
// that onSourceLine() accepts. Single steps enter called functions, unlike sourceOver().
int RunControl::sourceStep(std::uint32_t& pc, std::int32_t count) {
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startWhenStopped()) return *early;
    if (count < 0 || count > kMaxCount) return raiseFailure(err::kCountTooLarge);
    if (!readPc(pc)) return 0;
    t_.raise(event::kBeforeStep);
    stepping_ = true;
    t_.raise(event::kBeforeStep);
    int result = 1;
    for (std::int32_t reached = 0; reached < count;) {
        if (!stepInstructions(pc, 1)) {
            result = 0;
            break;
        }
        if (onSourceLine(pc, nullptr, nullptr)) ++reached;
        if (pumpCancelled() || !stepping_) {
            errorState().raise(err::kStopped);
            break;
        }
    }
    stepping_ = false;
    t_.raise(event::kStepDone);
    return result;
}

int RunControl::sourceOver(std::uint32_t& pc, std::int32_t count, std::uint16_t& line, const char*& file) {
    file = nullptr;
    line = 0;
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startWhenStopped()) return *early;
    if (count < 0 || count > kMaxCount) return raiseFailure(err::kCountTooLarge);
    if (!readPc(pc)) return 0;
    beginStepping(event::kBeforeOver);
    for (std::int32_t reached = 0; reached < count;) {
        bool cancelled = false;
        if (!stepOverOne(pc, cancelled)) return abandonStepping(event::kOverDone);
        if (cancelled) break;
        // Overwritten at each line reached, so after the loop they describe the last one.
        if (onSourceLine(pc, &line, &file)) ++reached;
        if (pumpCancelled() || !stepping_) {
            errorState().raise(err::kStopped);
            break;
        }
    }
    endStepping(targetRan_);
    t_.raise(event::kOverDone);
    return 1;
}

int RunControl::sourceReturn(std::uint32_t& pc, std::uint16_t& line, const char*& file) {
    file = nullptr;
    line = 0;
    const WorkTurn turn(win::TurnKind::Run);
    if (!turn) return 0;
    if (const auto early = startWhenStopped()) return *early;
    beginStepping(event::kBeforeReturn);
    if (!returnLoop(pc)) return abandonStepping(event::kReturnDone);
    // returnLoop() returns true for a finished and for a cancelled return alike; the error is what
    // tells them apart.
    const bool cancelled = errorState().error() == err::kStopped;
    if (!cancelled) {
        // The return can land in the middle of a line, so single steps follow until pc stands at
        // an address that has one.
        while (!onSourceLine(pc, &line, &file)) {
            if (!stepInstructions(pc, 1)) return abandonStepping(event::kReturnDone);
            if (pumpCancelled()) {
                errorState().raise(err::kStopped);
                break;
            }
        }
    }
    endStepping(targetRan_);
    t_.raise(event::kReturnDone);
    return 1;
}

int RunControl::reset() {
    const WorkTurn turn;
    if (!turn) return 0;
    if (!notEditing()) return 0;
    // A service value of 0 means the target must be stopped before a reset; with another value the
    // state is not asked.
    if (t_.serviceInfo(kServiceResetWhileRunning) == 0) {
        const std::int32_t state = poll();
        if (state == 0) return 0;
        if (state == kRunning) return raiseFailure(err::kTargetRunning);
    }
    if (!t_.monitor().run.reset().ok()) {
        t_.raise(event::kReset);
        return 0;
    }
    t_.breakpoints().reloadPassCounts();
    t_.clearTargetCaches();
    std::uint32_t pc = 0;
    if (!readPc(pc)) return 0;
    t_.cache().clear();
    // Needs the pc read after the reset, so that the scope follows the new position.
    LOAD_SetAddrScope(pc);
    t_.raise(event::kReset);
    return 1;
}

namespace {

// The stop a STOP asks for once the work it was given during has ended
// without taking it, or at once when no work is under way: sent only to a
// target that runs. Installed while the library is loaded.
class StopSender {
public:
    StopSender() {
        // Both hooks look up targetControl() when they are called, not here, so installing them
        // does not need the target control to exist yet.
        win::setStopSender([] { return targetControl().run().stopIfRunning(); });
        win::setTargetRunsQuery([] { return targetControl().run().knownRunning(); });
    }
    // Takes the hooks out again so that nothing calls into this library once its statics are gone.
    ~StopSender() {
        win::setTargetRunsQuery({});
        win::setStopSender({});
    }
    StopSender(const StopSender&) = delete;
    StopSender& operator=(const StopSender&) = delete;
};

const StopSender stopSender;

}  // namespace

}  // namespace qel::core::control

#include "host/frame/commands/debug_commands.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/app/run_state.h"
#include "platform/window/target_turn.h"

namespace qel::host {

namespace {
// Reset while the target runs is a capability some targets offer.
constexpr std::int32_t kResetWhileRunningService = 1019;
}  // namespace

bool DebugCommands::editing() const {
    return core_.SRCINFO_Edit_IsNotExistedEditMode && core_.SRCINFO_Edit_IsNotExistedEditMode() != 1;
}

bool DebugCommands::running() const {
    return hooks_.checkRun && hooks_.checkRun(false) == kTargetRunning;
}

bool DebugCommands::canRun() const { return !editing() && !running(); }
bool DebugCommands::canStop() const { return !editing() && (running() || programRunning()); }

bool DebugCommands::programRunning() const { return hooks_.programRunning && hooks_.programRunning(); }

bool DebugCommands::workUnderWay() const {
    return hooks_.workUnderWay ? hooks_.workUnderWay() : win::targetTurnHeld();
}

bool DebugCommands::canReset() const {
    // A reset while the target runs is the target's own; in the middle of
    // an exchange there is none.
    if (editing() || workUnderWay()) return false;
    const bool whileRunning = core_.IN1_Get_service_info &&
                              core_.IN1_Get_service_info(kResetWhileRunningService) != 0;
    return whileRunning || !running();
}

void DebugCommands::prelude() {
    if (hooks_.commandUpdate) hooks_.commandUpdate();
}

template <typename Call>
void DebugCommands::waited(Call call) {
    if (hooks_.waitCursor) hooks_.waitCursor(true);
    const bool ok = call();
    if (hooks_.waitCursor) hooks_.waitCursor(false);
    if (!ok && hooks_.showError) hooks_.showError();
}

void DebugCommands::go() {
    prelude();
    std::uint32_t pc = 0;
    if (!core_.IN1_Get_PC || core_.IN1_Get_PC(&pc) != 1) {
        if (hooks_.showError) hooks_.showError();
        return;
    }
    waited([&] { return core_.IN1_Gb_exe && core_.IN1_Gb_exe(pc) == 1; });
}

void DebugCommands::goOption() {
    prelude();
    const auto address = hooks_.askGoAddress ? hooks_.askGoAddress() : std::nullopt;
    if (!address) return;
    waited([&] { return core_.IN1_Gb_exe && core_.IN1_Gb_exe(*address) == 1; });
}

void DebugCommands::goFree() {
    // No update pass first: Go Free starts at once.
    std::uint32_t pc = 0;
    if (!core_.IN1_Get_PC || core_.IN1_Get_PC(&pc) != 1) {
        if (hooks_.showError) hooks_.showError();
        return;
    }
    waited([&] { return core_.IN1_Go_exe && core_.IN1_Go_exe(pc) == 1; });
}

void DebugCommands::step() {
    prelude();
    stepTimes(1);
}

void DebugCommands::stepOption() {
    prelude();
    if (const auto count = hooks_.askCount ? hooks_.askCount(false) : std::nullopt) stepTimes(*count);
}

void DebugCommands::stepTimes(std::int32_t count) {
    std::uint32_t pc = 0;
    if (hooks_.sourceStepping && hooks_.sourceStepping()) {
        std::int32_t zero = 0;
        waited([&] { return core_.IN1_SrcStep_exe && core_.IN1_SrcStep_exe(&pc, count, 0, &zero) != 0; });
    } else {
        waited([&] { return core_.IN1_Step_exe && core_.IN1_Step_exe(&pc, count) != 0; });
    }
}

void DebugCommands::over() {
    prelude();
    overTimes(1);
}

void DebugCommands::overOption() {
    prelude();
    if (const auto count = hooks_.askCount ? hooks_.askCount(true) : std::nullopt) overTimes(*count);
}

void DebugCommands::overTimes(std::int32_t count) {
    std::uint32_t pc = 0;
    if (hooks_.sourceStepping && hooks_.sourceStepping()) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        waited([&] {
            return core_.IN1_SrcOver_exe && core_.IN1_SrcOver_exe(&pc, count, &line, &file) != 0;
        });
    } else {
        waited([&] { return core_.IN1_Over_exe && core_.IN1_Over_exe(&pc, count) != 0; });
    }
}

void DebugCommands::stepReturn() {
    prelude();
    std::uint32_t pc = 0;
    if (hooks_.sourceStepping && hooks_.sourceStepping()) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        waited([&] { return core_.IN1_SrcReturn_exe && core_.IN1_SrcReturn_exe(&pc, &line, &file) != 0; });
    } else {
        waited([&] { return core_.IN1_Return_exe && core_.IN1_Return_exe(&pc) != 0; });
    }
}

void DebugCommands::reset() {
    prelude();
    if (!core_.IN1_Reset || core_.IN1_Reset() == 0) {
        if (hooks_.showError) hooks_.showError();
    }
}

void DebugCommands::stop() {
    if (programRunning()) {
        // The program's next stop poll sees the request.
        if (hooks_.stopProgram) hooks_.stopProgram();
        if (!running()) return;
    }
    // Given while work holds the target's turn, the core binds the STOP to
    // that work: it takes it (a download or a step ends) or the stop goes
    // out as the work ends, if the target still runs.
    if (win::targetTurnHeld()) {
        if (core_.IN1_Stop_exe) core_.IN1_Stop_exe();
        return;
    }
    prelude();
    waited([&] { return core_.IN1_Stop_exe && core_.IN1_Stop_exe() != 0; });
    // Renewed at once, so an unforced query sees the stop before the stop
    // event arrives.
    if (hooks_.checkRun) hooks_.checkRun(true);
}

void DebugCommands::scope() {
    if (hooks_.chooseScope) hooks_.chooseScope();
}

void DebugCommands::addTo(CommandRouter& router) {
    const auto whenStopped = [this] { return canRun(); };
    const auto never = [] { return false; };
    router.add(kCmdGo, {[this] { go(); }, whenStopped, {}});
    router.add(kCmdGoOption, {[this] { goOption(); }, whenStopped, {}});
    router.add(kCmdStepOption, {[this] { stepOption(); }, whenStopped, {}});
    router.add(kCmdOverOption, {[this] { overOption(); }, whenStopped, {}});
    router.add(kCmdGoFree, {[this] { goFree(); }, whenStopped, {}});
    router.add(kCmdStep, {[this] { step(); }, whenStopped, {}});
    router.add(kCmdOver, {[this] { over(); }, whenStopped, {}});
    router.add(kCmdReturn, {[this] { stepReturn(); }, whenStopped, {}});
    router.add(kCmdReset, {[this] { reset(); }, [this] { return canReset(); }, {}});
    router.add(kCmdStop, {[this] { stop(); }, [this] { return canStop(); }, {}});
    router.add(kCmdCome, {[] {}, never, {}});
    router.add(kCmdBreak, {[] {}, never, {}});
    router.add(kCmdAnimate, {[] {}, {}, {}});
    // The scope is the symbol layer's, so it can change whatever the target does.
    router.add(kCmdScope, {[this] { scope(); }, {}, {}});
}

}  // namespace qel::host

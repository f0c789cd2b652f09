// Run control and registers.
#include "core/api/in1.h"
#include "host/frame/automation/method_handlers.h"
#include "host/frame/app/held_close.h"

namespace qel::host::automation::methods {
namespace {

constexpr std::int32_t kStopped = 261;

// A step or a return may run as long as the target never gets there; one
// whose client has gone is stopped as the STOP button stops it, and the
// target stays where it got to.
void stopWhenCallerLeaves(MethodCall& call) {
    auto stop = QEL_AUTOMATION_BIND(core(), IN1_Stop_exe);
    call.context.whenCallerLeaves([stop] { stop(); });
}

// Both names are looked up before the first call.
template <class GetPc, class Start>
std::int32_t runFromPc(MethodCall& call, GetPc getPc, Start start) {
    std::uint32_t pc = 0;
    if (call.ret(getPc(&pc)) != kSOk) return kSFalse;
    return call.ret(start(pc));
}

}  // namespace

std::int32_t goExe(MethodCall& call) {
    auto getPc = QEL_AUTOMATION_BIND(core(), IN1_Get_PC);
    auto go = QEL_AUTOMATION_BIND(core(), IN1_Go_exe);
    return runFromPc(call, getPc, go);
}

std::int32_t gbExe(MethodCall& call) {
    auto getPc = QEL_AUTOMATION_BIND(core(), IN1_Get_PC);
    auto go = QEL_AUTOMATION_BIND(core(), IN1_Gb_exe);
    return runFromPc(call, getPc, go);
}

std::int32_t stopExe(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Stop_exe)()); }
std::int32_t reset(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Reset)()); }

std::int32_t stepExe(MethodCall& call) {
    stopWhenCallerLeaves(call);
    std::uint32_t pc = 0;
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Step_exe)(&pc, 1));
}

std::int32_t overExe(MethodCall& call) {
    stopWhenCallerLeaves(call);
    std::uint32_t pc = 0;
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Over_exe)(&pc, 1));
}

std::int32_t srcStepExe(MethodCall& call) {
    stopWhenCallerLeaves(call);
    std::uint32_t pc = 0;
    std::int32_t zero = 0;
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_SrcStep_exe)(&pc, 1, 0, &zero));
}

std::int32_t srcOverExe(MethodCall& call) {
    stopWhenCallerLeaves(call);
    std::uint32_t pc = 0;
    std::uint16_t line = 0;
    const char* file = nullptr;
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_SrcOver_exe)(&pc, 1, &line, &file));
}

std::int32_t returnExe(MethodCall& call) {
    stopWhenCallerLeaves(call);
    std::uint32_t pc = 0;
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Return_exe)(&pc));
}

std::int32_t checkRun(MethodCall& call) {
    std::int32_t state = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Check_run)(&state);
    call.set(0, state);
    return call.ret(result);
}

std::int32_t waitRun(MethodCall& call) {
    for (;;) {
        std::int32_t state = 0;
        const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Check_run)(&state);
        if (result == 0 || state == kStopped) return call.ret(result);
        // Nobody is left to hear the answer, or the desktop closes and
        // waits for this call to return: stop asking.
        if (!call.context.callerConnected() || closeHeld()) return call.ret(0);
        call.context.pump();
    }
}

std::int32_t getReg(MethodCall& call) {
    const char* name = nullptr;
    std::uint32_t value = 0;
    std::int32_t digits = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_reg)(call.integer(0), &name, &value, &digits);
    call.set(1, std::int32_t(value));
    return call.ret(result);
}

std::int32_t putReg(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Put_reg)(call.integer(0), call.integer(1)));
}

std::int32_t getPc(MethodCall& call) {
    std::uint32_t pc = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_PC)(&pc);
    call.set(0, std::int32_t(pc));
    return call.ret(result);
}

std::int32_t putPc(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Put_PC)(std::uint32_t(call.integer(0))));
}

}  // namespace qel::host::automation::methods

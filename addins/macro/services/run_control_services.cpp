// Run control, registers and the program counter (INT 0 to 14).
#include "addins/macro/services/service_families.h"

namespace qel::macro {
namespace {

constexpr std::uint32_t kWaitPollMilliseconds = 10;

template <class Start>
std::uint32_t startAtPc(ServiceCall& call, Start start) {
    std::uint32_t pc = 0;
    if (!call.core().IN1_Get_PC(&pc)) return call.rec(0);
    return call.rec(start(pc));
}

}  // namespace

std::uint32_t SvcGo(ServiceCall& call) { return startAtPc(call, call.core().IN1_Go_exe); }
std::uint32_t SvcGoBreak(ServiceCall& call) { return startAtPc(call, call.core().IN1_Gb_exe); }
std::uint32_t SvcStop(ServiceCall& call) { return call.rec(call.core().IN1_Stop_exe()); }
std::uint32_t SvcReset(ServiceCall& call) { return call.rec(call.core().IN1_Reset()); }

std::uint32_t SvcSourceStep(ServiceCall& call) {
    std::uint32_t pc = 0;
    std::int32_t zero = 0;
    return call.rec(call.core().IN1_SrcStep_exe(&pc, 1, 0, &zero));
}

std::uint32_t SvcStep(ServiceCall& call) {
    std::uint32_t pc = 0;
    return call.rec(call.core().IN1_Step_exe(&pc, 1));
}

std::uint32_t SvcSourceOver(ServiceCall& call) {
    std::uint32_t pc = 0;
    std::uint16_t line = 0;
    const char* file = nullptr;
    return call.rec(call.core().IN1_SrcOver_exe(&pc, 1, &line, &file));
}

std::uint32_t SvcOver(ServiceCall& call) {
    std::uint32_t pc = 0;
    return call.rec(call.core().IN1_Over_exe(&pc, 1));
}

std::uint32_t SvcSourceReturn(ServiceCall& call) {
    std::uint32_t pc = 0;
    std::uint16_t line = 0;
    const char* file = nullptr;
    return call.rec(call.core().IN1_SrcReturn_exe(&pc, &line, &file));
}

std::uint32_t SvcReturn(ServiceCall& call) {
    std::uint32_t pc = 0;
    return call.rec(call.core().IN1_Return_exe(&pc));
}

// Waits while the target runs. The host's run state is asked afresh every
// 10 ms, whatever the program's poll setting, so the wait ends when the
// target stops even when nothing else refreshes the state. A STOP given
// meanwhile (the stop button, the tool bar's, a client's Stop_exe) ends it
// at once: bound to a line around the program, it stops the target only as
// that line returns, which the program's end lets it do.
std::uint32_t SvcWaitStop(ServiceCall& call) {
    auto running = call.engine().YB_Check_Info_Run;
    if (!running || running() != 1) return 1;
    const EnginePorts& ports = call.machine().ports();
    for (;;) {
        if (ports.stop && ports.stop->stopPressed()) break;
        if (call.machine().stopGivenFromBelow()) break;
        if (!ports.host || !ports.host->targetRunning(true)) break;
        if (ports.clock) ports.clock->pause(kWaitPollMilliseconds);
    }
    return 1;
}

std::uint32_t SvcGetRegister(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    const auto number = static_cast<std::int32_t>(call.arg(1));
    const char* name = nullptr;
    std::uint32_t value = 0;
    std::int32_t digits = 0;
    if (!call.core().IN1_Get_reg(number, &name, &value, &digits)) return call.rec(0);
    call.putWord(out, value);
    return 1;
}

std::uint32_t SvcSetRegister(ServiceCall& call) {
    const auto value = static_cast<std::int32_t>(call.arg(0));
    const auto number = static_cast<std::int32_t>(call.arg(1));
    return call.rec(call.core().IN1_Put_reg(number, value));
}

std::uint32_t SvcGetPc(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    std::uint32_t pc = 0;
    if (!call.core().IN1_Get_PC(&pc)) return call.rec(0);
    call.putWord(out, pc);
    return 1;
}

std::uint32_t SvcSetPc(ServiceCall& call) { return call.rec(call.core().IN1_Put_PC(call.arg(0))); }

}  // namespace qel::macro

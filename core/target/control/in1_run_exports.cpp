// Run-control exports.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/out_parameter.h"
#include "core/target/control/target_control.h"
#include "platform/window/target_turn.h"

using qel::core::putOut;

using qel::core::control::RunControl;
using qel::core::control::targetControl;

namespace {

RunControl& runControl() { return targetControl().run(); }

}  // namespace

extern "C" {

int IN1_Go_exe(std::uint32_t start) { return runControl().go(RunControl::Start::Go, start); }
int IN1_Gb_exe(std::uint32_t start) { return runControl().go(RunControl::Start::GoBreak, start); }
int IN1_Come_exe(std::uint32_t start, std::uint32_t stopAt) { return runControl().come(start, stopAt); }
int IN1_Go_program_break(std::uint32_t start, std::uint32_t stopAt) { return runControl().goProgramBreak(start, stopAt); }
// The person's, a client's or a library's STOP: what runs above its giver
// and ends at a STOP hears of it, whatever the stop then finds to do.
int IN1_Stop_exe() {
    qel::win::noteStopGiven();
    return runControl().stop();
}

// The step works on a local value, and the program counter is handed out whatever the result. A
// caller must look at the result before trusting *pc, which is 0 if the step set nothing.
int IN1_Step_exe(std::uint32_t* pc, std::int32_t count) {
    std::uint32_t value = 0;
    const int result = runControl().step(value, count);
    putOut(pc, value);
    return result;
}

int IN1_Over_exe(std::uint32_t* pc, std::int32_t count) {
    std::uint32_t value = 0;
    const int result = runControl().over(value, count);
    putOut(pc, value);
    return result;
}

int IN1_Return_exe(std::uint32_t* pc) {
    std::uint32_t value = 0;
    const int result = runControl().returnFromFunction(value);
    putOut(pc, value);
    return result;
}

// The unnamed third argument is ignored, and the last output gets 0 before the step begins, so it
// holds 0 on failure too. Only count shapes the step.
int IN1_SrcStep_exe(std::uint32_t* pc, std::int32_t count, std::int32_t, std::int32_t* zero) {
    putOut(zero, 0);
    std::uint32_t value = 0;
    const int result = runControl().sourceStep(value, count);
    putOut(pc, value);
    return result;
}

int IN1_SrcOver_exe(std::uint32_t* pc, std::int32_t count, std::uint16_t* line, const char** file) {
    std::uint32_t value = 0;
    std::uint16_t l = 0;
    const char* f = nullptr;
    // The caller's file pointer is cleared before the step starts, so that no earlier name is left
    // in it while the target runs. The final value follows after the step, on failure too,
    // together with the line.
    putOut(file, f);
    const int result = runControl().sourceOver(value, count, l, f);
    putOut(pc, value);
    putOut(line, l);
    putOut(file, f);
    return result;
}

// Follows the order of IN1_SrcOver_exe: file cleared first, then the run, then all three outputs
// whatever the result. It takes no count, as it makes a single return.
int IN1_SrcReturn_exe(std::uint32_t* pc, std::uint16_t* line, const char** file) {
    std::uint32_t value = 0;
    std::uint16_t l = 0;
    const char* f = nullptr;
    putOut(file, f);
    const int result = runControl().sourceReturn(value, l, f);
    putOut(pc, value);
    putOut(line, l);
    putOut(file, f);
    return result;
}

// Here the output is written only on success, unlike the step exports above: after a 0 the
// caller's old state is still in place.
int IN1_Check_run(std::int32_t* state) {
    std::int32_t value = 0;
    if (!runControl().checkRun(value)) return 0;
    putOut(state, value);
    return 1;
}

std::int32_t IN1_IsStep() { return runControl().stepping() ? 1 : 0; }
int IN1_Reset() { return runControl().reset(); }
// Gives the same answer as IN2_check_running below; both interfaces ask the same run control, so a
// change to one belongs in the other.
int IN1_Check_running() { return runControl().checkRunning() ? 1 : 0; }
int IN2_check_running() { return runControl().checkRunning() ? 1 : 0; }
std::int32_t IN1_Is_FreeRunMode() { return runControl().freeRun() ? 1 : 0; }
// Returns what setFreeRun returns, not a fixed success value.
std::int32_t IN2_Set_FreeRunMode(std::int32_t flag) { return runControl().setFreeRun(flag); }
// Gives 0 whatever ended the run. The reason recorded by the run status is read through
// IN2_Get_Break_reason.
void IN1_Get_Break_reason(std::int32_t* reason) { putOut(reason, 0); }

// Gives the value 0 together with the failure result 0, whatever the target is doing.
int IN1_Get_Measure(std::int32_t* value) {
    putOut(value, 0);
    return 0;
}

int IN1_Check_MCU_status(std::int32_t* error) {
    std::int32_t status = 0;
    // The status is asked for, but neither it nor the call's result reaches the caller: the error
    // is reported as 0 and the call returns 1.
    IN2_Check_MCU_status(&status);
    putOut(error, 0);
    return 1;
}

}

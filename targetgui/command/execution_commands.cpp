/*
 * Runs, steps, stops and resets the target and reports its state by turning commands into core
 * calls. The two go commands share runStart(), and the four step commands share step() with
 * stepCount(); both helpers ask whether a run is permitted before they evaluate an argument. After
 * a step or a return, printPcLine() reads the PC afresh and shows it with a source line or a
 * symbol, depending on the command's level. Stop and status ask for the run state instead.
 */
#include "core/symbols/native_path.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>

namespace qel::targetgui {
namespace {

// The core answers 0 for this service when a reset must wait for a stop.
constexpr std::int32_t kResetWhileRunningService = 1019;
constexpr std::uint32_t kMaxCount = 65535;

enum class Level { Source, Instruction };

// Falls back to the bare address when there is no source line or symbol for it. The address is
// padded with zeros to the target's width: with a width of 6, PC 1A prints as 00001A.
void printPcLine(Level level) {
    std::uint32_t pc = 0;
    core().IN1_Get_PC(&pc);
    const int width = commandLanguage().addressWidth();
    const auto address = static_cast<unsigned long>(pc);
    if (level == Level::Source) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (core().LOAD_AddrToLine(pc, &line, &file) && file) {
            SCRI_Printf("PC: %0*lX ( [%d] %s )\n", width, address, line, core::toNativePath(file).c_str());
            return;
        }
    } else {
        const char* label = core().LOAD_ValToSym(0, pc);
        if (label && *label) {
            SCRI_Printf("PC: %0*lX ( %s )\n", width, address, label);
            return;
        }
    }
    SCRI_Printf("PC: %0*lX\n", width, address);
}

// The start address of a run: the argument, else the PC.
bool runStart(const Arguments& args, std::uint32_t& start) {
    if (!runPermitted(args)) return false;
    if (!argumentCount(args, 0, 1)) return false;
    // The core must answer exactly 1 here. A failed evaluation therefore stops the command before
    // the target is started from an address that was never set.
    if (args.argc() == 2) return core().EXP_Eval(args[1], 16, 0, &start) == 1;
    return core().IN1_Get_PC(&start) == 1;
}

// The repeat count of a step: 1 without an argument, else 1 to 65535.
bool stepCount(const Arguments& args, std::int32_t& count) {
    if (!runPermitted(args)) return false;
    if (!argumentCount(args, 0, 1)) return false;
    count = 1;
    if (args.argc() == 1) return true;
    std::uint32_t value = 0;
    if (!core().EXP_Eval(args[1], 10, 0, &value)) return false;
    // Looked at as signed, so FFFFFFFF becomes -1 and is reported as too small, not as too large.
    // 65535 passes, 65536 is over the limit, and 0 is under it.
    const auto signedValue = static_cast<std::int32_t>(value);
    if (signedValue > static_cast<std::int32_t>(kMaxCount)) return fail(cmd_error::kCountOver);
    if (signedValue < 1) {
        ERR_SetErrMsg(cmd_error::kValueUnder, 1u);
        return false;
    }
    count = signedValue;
    return true;
}

enum class Step { SourceStep, InstructionStep, SourceOver, InstructionOver };

// Picks the core call for the kind of step and lets it do all the repeats. The PC, line and file
// that the calls hand back are not used for the report, because printPcLine() asks the core
// itself.
int step(const Arguments& args, Step kind) {
    std::int32_t count = 0;
    if (!stepCount(args, count)) return 0;
    std::uint32_t pc = 0;
    int done = 0;
    switch (kind) {
    case Step::SourceStep: {
        std::int32_t zero = 0;
        done = core().IN1_SrcStep_exe(&pc, count, 0, &zero);
        break;
    }
    case Step::InstructionStep:
        done = core().IN1_Step_exe(&pc, count);
        break;
    case Step::SourceOver: {
        std::uint16_t line = 0;
        const char* file = nullptr;
        done = core().IN1_SrcOver_exe(&pc, count, &line, &file);
        break;
    }
    case Step::InstructionOver:
        done = core().IN1_Over_exe(&pc, count);
        break;
    }
    if (!done) return 0;
    // The report follows the step: source steps show file and line, instruction steps show the
    // symbol at the PC.
    printPcLine(kind == Step::SourceStep || kind == Step::SourceOver ? Level::Source
                                                                     : Level::Instruction);
    return 1;
}

}  // namespace

int cmdGo(Arguments& args) {
    std::uint32_t start = 0;
    if (!runStart(args, start)) return 0;
    return core().IN1_Gb_exe(start) == 1 ? 1 : 0;
}

int cmdGoFree(Arguments& args) {
    std::uint32_t start = 0;
    if (!runStart(args, start)) return 0;
    return core().IN1_Go_exe(start) == 1 ? 1 : 0;
}

int cmdStep(Arguments& args) { return step(args, Step::SourceStep); }
int cmdStepInstruction(Arguments& args) { return step(args, Step::InstructionStep); }
int cmdOverStep(Arguments& args) { return step(args, Step::SourceOver); }
int cmdOverStepInstruction(Arguments& args) { return step(args, Step::InstructionOver); }

int cmdReturn(Arguments& args) {
    if (!noArguments(args)) return 0;
    std::uint32_t pc = 0;
    std::uint16_t line = 0;
    const char* file = nullptr;
    if (!core().IN1_SrcReturn_exe(&pc, &line, &file)) return 0;
    printPcLine(Level::Source);
    return 1;
}

int cmdReturnInstruction(Arguments& args) {
    if (!noArguments(args)) return 0;
    std::uint32_t pc = 0;
    if (!core().IN1_Return_exe(&pc)) return 0;
    printPcLine(Level::Instruction);
    return 1;
}

int cmdStop(Arguments& args) {
    if (!noArguments(args)) return 0;
    if (!core().IN1_Stop_exe()) return 0;
    // An accepted stop request is not yet a stopped target, so the run state is checked before the
    // command reports success.
    std::int32_t state = 0;
    VQB_Check_run(&state, 1);
    // A target that ignores the stop must not leave an older error showing.
    if (state == host::kTargetRunning) return fail(cmd_error::kStillRunning);
    return 1;
}

int cmdReset(Arguments& args) {
    // The service is asked first, and runPermitted() only when it answers 0. With another answer,
    // a reset goes through without the run check.
    if (core().IN1_Get_service_info(kResetWhileRunningService) == 0 && !runPermitted(args)) return 0;
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    if (!core().IN1_Reset()) return 0;
    SCRI_Printf("Reset OK!\n");
    return 1;
}

int cmdStatus(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    std::int32_t state = 0;
    // The request mode is 0 only around the state check. A return added between these two calls
    // would leave it at 0.
    core().EVT_RequestMode(0);
    const int result = VQB_Check_run(&state, 0);
    core().EVT_RequestMode(1);
    SCRI_Printf("STATUS:  %s\n", state == host::kTargetRunning ? "The target program is Running."
                                                                : "The target program is Stopped.");
    return result;
}

}  // namespace qel::targetgui

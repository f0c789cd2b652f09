#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/scri_functions.h"
#include "platform/module/proc_binder.h"
#include "platform/system/tick_count.h"
#include "platform/window/target_turn.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/decimal_argument.h"

#include <cstdint>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::uint32_t kWaitPollMs = 10;

enum class WaitMode { Break = 1, Trace = 2 };
WaitMode waitMode = WaitMode::Break;

// The start of a run to a break: argument 1, or the PC when it is empty.
bool startAddress(const Arguments& args, std::uint32_t& start) {
    if (args[1]) return core().EXP_Eval(args[1], 16, 0, &start) == 1;
    return core().IN1_Get_PC(&start) == 1;
}

// Looked up by name at each use, as the core may be replaced between runs.
int goProgramBreak(std::uint32_t start, std::uint32_t stopAt) {
    decltype(&::IN1_Go_program_break) go = nullptr;
    module::ProcBinder(go, vqbApp().GetVqbDllInstance(), "IN1_Go_program_break");
    return go(start, stopAt) == 1 ? 1 : 0;
}

}  // namespace

int cmdGoProgramBreak(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (args.argc() != 3 || !args[2]) return fail(cmd_error::kSyntax);
    std::uint32_t start = 0;
    if (!startAddress(args, start)) return 0;
    std::uint32_t stopAt = 0;
    if (!core().EXP_Eval(args[2], 16, 0, &stopAt)) return 0;
    return goProgramBreak(start, stopAt);
}

int cmdGoBreakAt(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (args.argc() < 3 || args.argc() > 4 || !args[2]) return fail(cmd_error::kSyntax);
    if (args.argc() == 4 && !args[3]) return fail(cmd_error::kSyntax);
    std::uint32_t line = 0;
    if (!core().EXP_Eval(args[2], 10, 0, &line)) return 0;
    std::string file;
    if (args.argc() == 4) {
        file = args[3];
    } else {
        const char* current = nullptr;
        if (core().LOAD_GetNowSrc(&current) && current) file = current;
    }
    std::uint32_t stopAt = 0;
    if (!core().LOAD_LineToAddr(file.c_str(), line, &stopAt)) return 0;
    std::uint32_t start = 0;
    if (!startAddress(args, start)) return 0;
    return goProgramBreak(start, stopAt);
}

int cmdWait(Arguments& args) {
    if (!runPermitted(args)) return 1;
    if (!argumentCount(args, 0, 1)) return 0;
    WaitMode mode = WaitMode::Break;
    if (args.argc() == 2) {
        std::string word = args[1];
        toLower(word.data());
        if (word == "break") mode = WaitMode::Break;
        else if (word == "trace") mode = WaitMode::Trace;
        else return fail(cmd_error::kSyntax);
    }
    if (mode == WaitMode::Trace && core().IN2_Get_target_type() != 1) return fail(cmd_error::kSyntax);
    waitMode = mode;
    ERR_SetErrMsg(0);
    int result = 1;
    for (;;) {
        // A STOP that the pump took belongs to the line that waits: given
        // back to it as the pass ends, the line ends here and the target is
        // stopped as the line returns, as for one that reaches the line
        // itself. The STOP box's Cancel ends the wait alone and leaves the
        // program running.
        {
            const win::TakenStopGoesBack stopGoesBack;
            core().QDB_EventLoop();
        }
        if (SCRI_CheckStop() == 1) return result;
        std::int32_t state = 0;
        result = VQB_Check_run(&state, 1);
        if (state == host::kTargetStopped) return result;
        if (waitMode == WaitMode::Trace) {
            const std::int32_t* info = core().IN3_Get_Info();
            if (info && info[1] != 0) return result;
        }
        // The state query goes over the link; asking without a pause would
        // keep the link and a core busy for nothing.
        system::sleepMs(kWaitPollMs);
    }
}

}  // namespace qel::targetgui

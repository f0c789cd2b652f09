/*
 * Sets, clears, disables, enables and lists software breakpoints through the core's breakpoint
 * table, which holds all the state; nothing is remembered here between commands. The forms with
 * one address share addressAndState for their checks and look-up, and the forms for the whole
 * table share allForm. Only the plain break command accepts an address that has no entry yet, and
 * without an argument it lists the table.
 */
#include "core/symbols/native_path.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>

namespace qel::targetgui {
namespace {

namespace bp {
// Three kinds of number stand together here: the first two are states the table reports, the next
// two are modes passed in to walk it, and the last is an error number.
constexpr std::int32_t kEnabled = 256;
constexpr std::int32_t kDisabled = 257;
constexpr std::int32_t kBreakWalkFirst = 258;
constexpr std::int32_t kBreakWalkNext = 259;
constexpr std::int32_t kUndefined = 6604;
}  // namespace bp

int listBreakpoints() {
    const int width = commandLanguage().addressWidth();
    int listed = 0;
    // The first call asks for the first entry and later ones for the next; a failed call is the
    // only sign that the table is exhausted, so the error number has to be examined after the
    // loop.
    for (std::int32_t mode = bp::kBreakWalkFirst;; mode = bp::kBreakWalkNext) {
        std::uint32_t address = 0;
        std::int32_t state = 0;
        if (!core().IN1_Get_BP(&address, &state, mode)) break;
        ++listed;
        SCRI_Printf("%s", state == bp::kDisabled ? " * " : "   ");
        std::uint16_t line = 0;
        const char* file = nullptr;
        // An address without line information is still listed, by its number alone.
        if (core().LOAD_AddrToLine(address, &line, &file) && file) {
            SCRI_Printf("%0*lX [%d] %s\n", width, static_cast<unsigned long>(address), line,
                        core::toNativePath(file).c_str());
        } else {
            SCRI_Printf("%0*lX\n", width, static_cast<unsigned long>(address));
        }
        // A stop by the user ends the listing as a success, not as an error.
        if (SCRI_CheckStop() == 1) return 1;
    }
    // The walk ends with "not defined" after the last entry; only an empty
    // table keeps it as the command's error.
    if (listed > 0 && core().ERR_GetErrID() == bp::kUndefined) {
        ERR_SetErrMsg(0);
        return 1;
    }
    return 0;
}

// The single address argument of the clear, disable and enable forms, and
// the table's state there.
bool addressAndState(const Arguments& args, std::uint32_t& address, std::int32_t& state) {
    if (!runPermitted(args)) return false;
    if (!argumentCount(args, 1, 1)) return false;
    if (!core().EXP_Eval(args[1], 16, 0, &address)) return false;
    // An address without an entry fails here, so clear, disable and enable go no further on a
    // place where no breakpoint was set. The error left behind is the core's own.
    return core().IN1_Search_BP(address, &state) == 1;
}

// The core function is passed in uncalled, so it runs only after the permission and argument
// checks. Any result other than 1 becomes 0, the handlers' failure value.
int allForm(const Arguments& args, int (*call)()) {
    if (!noArguments(args)) return 0;
    return call() == 1 ? 1 : 0;
}

}  // namespace

int cmdSoftwareBreak(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 0, 1)) return 0;
    if (args.argc() == 1) return listBreakpoints();
    std::uint32_t address = 0;
    if (!core().EXP_Eval(args[1], 16, 0, &address)) return 0;
    std::int32_t state = 0;
    // Setting a breakpoint that is already enabled succeeds without touching the table. A disabled
    // one falls through to IN1_Set_BP, so setting it again turns it back on.
    if (core().IN1_Search_BP(address, &state) == 1 && state == bp::kEnabled) return 1;
    return core().IN1_Set_BP(address);
}

int cmdSoftwareBreakClear(Arguments& args) {
    std::uint32_t address = 0;
    std::int32_t state = 0;
    if (!addressAndState(args, address, state)) return 0;
    return core().IN1_Reset_BP(address);
}

int cmdSoftwareBreakDisable(Arguments& args) {
    std::uint32_t address = 0;
    std::int32_t state = 0;
    if (!addressAndState(args, address, state)) return 0;
    // Disabling what is already disabled counts as success, and the core is not called.
    return state == bp::kEnabled ? core().IN1_Disable_BP(address) : 1;
}

int cmdSoftwareBreakEnable(Arguments& args) {
    std::uint32_t address = 0;
    std::int32_t state = 0;
    if (!addressAndState(args, address, state)) return 0;
    // The core is asked to set the breakpoint again, the same call that creates a new one; an
    // entry in any state but disabled is left alone.
    return state == bp::kDisabled ? core().IN1_Set_BP(address) : 1;
}

int cmdSoftwareBreakClearAll(Arguments& args) { return allForm(args, core().IN1_All_Reset_BP); }
int cmdSoftwareBreakDisableAll(Arguments& args) { return allForm(args, core().IN1_All_Disable_BP); }
int cmdSoftwareBreakEnableAll(Arguments& args) { return allForm(args, core().IN1_All_Enable_BP); }

}  // namespace qel::targetgui

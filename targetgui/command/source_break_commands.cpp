/*
 * Two commands that set a breakpoint from source terms, one from a line number and one from a
 * function name. Both resolve their arguments to an address, a line and a source name, and then
 * meet in setAt, which sets the breakpoint and prints the place.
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
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kEnabled = 256;
constexpr std::uint32_t kNoSuchFunction = 1562;
constexpr std::int32_t kCannotBreakInFunction = 2607;

// Sets a breakpoint unless an enabled one is there, and says where.
int setAt(std::uint32_t address, std::uint16_t line, const std::string& source) {
    std::int32_t state = 0;
    // Only the enabled state, 256, skips the call; a breakpoint found in another state is set
    // again. The line below is printed in both cases.
    if (!(core().IN1_Search_BP(address, &state) == 1 && state == kEnabled)) {
        if (!core().IN1_Set_BP(address)) return 0;
    }
    // The address is padded with zeros to the command language's width: at width 6, 0x1234 shows
    // as 001234.
    SCRI_Printf("Setting BreakPoint { %0*lX [%d] %s }\n", commandLanguage().addressWidth(),
                static_cast<unsigned long>(address), line, core::toNativePath(source).c_str());
    return 1;
}

}  // namespace

int cmdBreakAt(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 1, 2)) return 0;
    std::uint32_t number = 0;
    if (!core().EXP_Eval(args[1], 10, 0, &number)) return 0;
    const auto line = static_cast<std::uint16_t>(number);
    std::string source;
    if (args.argc() == 3) {
        source = args[2];
    } else {
        // Without a file argument the line is looked up in the core's current source.
        const char* current = nullptr;
        if (!core().LOAD_GetNowSrc(&current)) return 0;
        source = current ? current : "";
    }
    std::uint32_t address = 0;
    if (!core().LOAD_LineToAddr(source.c_str(), line, &address)) return 0;
    return setAt(address, line, source);
}

int cmdBreakIn(Arguments& args) {
    // Without this service the command answers as if its name did not exist, before any other
    // check.
    if (core().IN1_Get_service_info(kCSymbolService) == 0) return fail(cmd_error::kUnknownCommand);
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 1, 2)) return 0;
    std::uint32_t address = 0;
    if (!core().LOAD_FuncIn2(args.argc() == 3 ? args[2] : nullptr, args[1], &address)) {
        // Error 1562 is replaced by this command's own 2607; for other errors just 0 is returned.
        if (core().ERR_GetErrID() == kNoSuchFunction) return fail(kCannotBreakInFunction);
        return 0;
    }
    std::uint16_t line = 0;
    const char* file = nullptr;
    // The second look-up runs only when the first finds no line. If both fail, no breakpoint is
    // set, since setAt is not reached.
    if (!core().LOAD_AddrToLine(address, &line, &file) && !core().LOAD_AddrToLine2(address, &line, &file)) {
        return 0;
    }
    return setAt(address, line, file ? file : "");
}

}  // namespace qel::targetgui

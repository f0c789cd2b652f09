#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"

#include <filesystem>

namespace qel::targetgui {

// The host reports its own failures (no script open, a log it cannot open);
// these commands themselves always succeed once their arguments are right.

int cmdScript(Arguments& args) {
    if (!argumentCount(args, 1, 1)) return 0;
    // A script opened now runs after the line that opened it, outside the
    // restriction a macro program's line runs in.
    if (commandLanguage().restricted()) return fail(cmd_error::kNotSupported);
    SCRI_ScriptOpen(args[1], 1);
    return 1;
}

int cmdExit(Arguments& args) {
    if (!argumentCount(args, 0, 0)) return 0;
    SCRI_ScriptClose();
    return 1;
}

int cmdLogon(Arguments& args) {
    if (!argumentCount(args, 0, 1)) return 0;
    // Without a name the host makes one in the current folder.
    std::error_code error;
    const std::string target =
        args.argc() == 2 ? std::string(args[1]) : (std::filesystem::current_path(error) / "log").string();
    if (!commandLanguage().mayWrite(target)) return fail(2004);
    // Without a name the host makes one from the date and time.
    SCRI_LogOpen(args.argc() == 2 ? args[1] : "");
    return 1;
}

int cmdLogoff(Arguments& args) {
    if (!argumentCount(args, 0, 0)) return 0;
    SCRI_LogClose();
    return 1;
}

}  // namespace qel::targetgui

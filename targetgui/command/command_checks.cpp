/*
 * Holds the tests handlers make before acting. Each failure goes through fail, which sets the
 * error and returns 0, so the same expression serves as false in the checks and as the handler's
 * result.
 */
#include "targetgui/command/command_checks.h"

#include "host/frame/errors/err_functions.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

namespace qel::targetgui {

int fail(std::int32_t error) {
    ERR_SetErrMsg(error);
    return 0;
}

bool savedSettingsMayChange() {
    if (!commandLanguage().restricted()) return true;
    return fail(cmd_error::kNotSupported);
}

bool runPermitted(const Arguments& args) {
    std::int32_t status = 0;
    core().IN1_Check_MCU_status(&status);
    // Tested before the status, so a command refused because the target runs reports 2604 whatever
    // the status says. A command allowed while running must still find the status 0.
    if (commandLanguage().targetRunning() && !args.whileRunning) return fail(cmd_error::kNotNow);
    if (status != 0) return fail(status);
    return true;
}

bool noArguments(const Arguments& args) {
    if (!runPermitted(args)) return false;
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    return true;
}

bool argumentCount(const Arguments& args, int least, int most) {
    // The command word is not counted: argc 3 means two arguments.
    const int count = args.argc() - 1;
    if (!args.allPresent() || count < least || count > most) return fail(cmd_error::kSyntax);
    return true;
}

}  // namespace qel::targetgui

/*
 * Shows the refusal without disturbing the work below: the error state is captured first and
 * restored last, and the routing found on entry is put back.
 */
#include "host/frame/commands/work_refusal.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/error_display.h"
#include "host/frame/errors/error_snapshot.h"

namespace qel::host {

void showRefusedWhileRunning(bool toScript) {
    const ErrorSnapshot work = ErrorSnapshot::capture();
    ErrorDisplay& display = errorDisplay();
    const bool routed = display.routedToScript();
    // With toScript false the present routing stays, even if it already goes to the script.
    if (toScript) display.routeToScript(true);
    ERR_DispErrMsg(kRefusedWhileRunning);
    display.routeToScript(routed);
    work.restore();
}

std::string refusedWhileRunningText() { return errorDisplay().messageText(kRefusedWhileRunning); }

std::string targetNotRunningText() { return errorDisplay().messageText(kTargetNotRunning); }

}  // namespace qel::host

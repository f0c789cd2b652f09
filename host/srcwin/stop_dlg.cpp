#include "host/srcwin/stop_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_output.h"

CStopDlg::CStopDlg(QWidget* parent) : CStopDlgCore(parent, "") {}

void CStopDlg::reject() {
    // Only the owner's DestroyWindow, once the work has ended, closes the
    // dialog; a close the person asks for is a STOP, and the dialog stays
    // until the work has seen it.
    if (destroyedByOwner()) {
        CStopDlgCore::reject();
        return;
    }
    if (qel::host::ScriptConsole* console = qel::host::scriptOutput().window()) {
        console->pressStop();
    } else if (qel::host::coreFunctions().EVT_Cancel) {
        qel::host::coreFunctions().EVT_Cancel();
    }
}

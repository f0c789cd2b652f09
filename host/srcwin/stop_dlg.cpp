#include "host/srcwin/stop_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_output.h"

CStopDlg::CStopDlg(QWidget* parent) : CStopDlgCore(parent, "") {}

void CStopDlg::reject() {
    // The owner's destroying closes the dialog; only then does it go.
    if (closing_) {
        CStopDlgCore::reject();
        return;
    }
    if (qel::host::ScriptConsole* console = qel::host::scriptOutput().window()) {
        console->pressStop();
    } else if (qel::host::coreFunctions().EVT_Cancel) {
        qel::host::coreFunctions().EVT_Cancel();
    }
}

void CStopDlg::closeEvent(QCloseEvent* event) {
    closing_ = true;
    CStopDlgCore::closeEvent(event);
    closing_ = false;
}

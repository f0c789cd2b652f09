// The script window's "Running..." dialog, shown while a script runs or a
// typed command executes. Its STOP button, Escape and the window system's
// close never close it: the run ends after its current step and the core's
// busy wait is cancelled; the owner destroys the dialog when the operation
// is over. Libraries show it too.
#pragma once

#include "host/frame/dialogs/stop_dlg_core.h"
#include "platform/portable_types.h"

class QEL_EXPORT CStopDlg : public CStopDlgCore {
    Q_OBJECT
public:
    explicit CStopDlg(QWidget* parent = nullptr);

protected:
    // STOP, Escape and the window system's close.
    void reject() override;
};

// The "Running..." dialog with its STOP button, shown while a script, a
// macro program or a window's lengthy operation runs. The operation polls
// Check_Stop between its steps; while the dialog exists the main window and
// the dialog's parent are disabled.
#pragma once

#include "host/frame/dialogs/window_disabler.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;

class QEL_EXPORT CStopDlgCore : public QDialog {
    Q_OBJECT
public:
    explicit CStopDlgCore(QWidget* parent = nullptr, const char* caption = "");
    ~CStopDlgCore() override;

    // Shows the modeless dialog at the top-left corner of its parent's
    // window rectangle (a child window's own, frame included), or of the
    // main window's without a parent; 1.
    int Create();
    // Delivers what waits and returns 1 once STOP was pressed.
    virtual int Check_Stop();
    // Enables the disabled windows and closes the dialog; 1.
    int DestroyWindow();

    QPushButton* StopButton() const { return stopButton_; }

protected:
    // STOP or Escape: remembered, the dialog hidden.
    void reject() override;
    // True while DestroyWindow closes the dialog: the work has ended, and
    // the close is no STOP of the person's.
    bool destroyedByOwner() const { return destroying_; }

private:
    QPointer<QWidget> parent_;
    int stop_ = 0;
    QString caption_;
    QPushButton* stopButton_ = nullptr;
    qel::host::WindowDisabler disabled_;
    bool destroying_ = false;
};

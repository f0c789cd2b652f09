// The pauses a running script asks for, shown at the script window's
// top-left corner: "Pause" with its message until OK, and "Sleep" counting
// its seconds down until it reaches 0 or Cancel is pressed (a negative
// count runs until Cancel).
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QTimer>

class QLabel;

// Moves a script-window dialog to the window's top-left corner, just
// inside its border.
QEL_EXPORT void placeOverScriptWindow(QDialog& dialog, const QWidget* window);

class QEL_EXPORT CScriptPauseDlg : public QDialog {
    Q_OBJECT
public:
    CScriptPauseDlg(const QWidget* window, const QString& message);
};

class QEL_EXPORT CScriptSleepDlg : public QDialog {
    Q_OBJECT
public:
    CScriptSleepDlg(const QWidget* window, int seconds);

    int Remaining() const { return remaining_; }
    QLabel* RemainingLabel() const { return label_; }
    // One second unless a test asks for less.
    void SetTickInterval(int milliseconds) { tick_.setInterval(milliseconds); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tick();

    int remaining_;
    QLabel* label_ = nullptr;
    QTimer tick_;
};

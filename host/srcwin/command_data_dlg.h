// "Enter Command Data:": the line a running command asks the person for,
// typed where the script window's output would continue, over its last row.
// Only Enter ends it; Escape does nothing.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;

class QEL_EXPORT CCommandDataDlg : public QDialog {
    Q_OBJECT
public:
    // Placed over the bottom of `window`, which does not own it.
    explicit CCommandDataDlg(QWidget* window);

    QString Text() const;
    QLineEdit* Edit() const { return edit_; }
    // Puts the dialog over the window's last row again.
    void Place();

protected:
    void reject() override {}
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> window_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

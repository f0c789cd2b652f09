// Environment > Start Up: the function the program starts at, as the
// initialisation file keeps it.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class QEL_EXPORT CStartupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CStartupDlg(QWidget* parent = nullptr);

    QLineEdit* FunctionEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

private:
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
};

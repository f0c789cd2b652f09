// The pass count of a breakpoint: how often it is passed before it stops
// the program, 1 to 255.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

class QEL_EXPORT CPassCountDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPassCountDlg(QWidget* parent = nullptr);

    // The count after OK.
    std::uint32_t Count() const { return count_; }
    QLineEdit* CountEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    void accept() override;

private:
    qel::host::DialogErrors errors_;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::uint32_t count_ = 0;
};

// Debug > Step Option and Debug > Over Option: how many steps to take.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

// Holds all the behaviour of both step dialogs; the classes derived from it supply only a window
// title.
class QEL_EXPORT CRunCountDlg : public QDialog {
    Q_OBJECT
public:
    CRunCountDlg(const QString& title, QWidget* parent);

    // The count after OK.
    std::int32_t Count() const { return count_; }
    QLineEdit* CountEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    // Takes effect at the next accept(), which builds its checks from the errors held at that
    // moment.
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    void accept() override;

private:
    qel::host::DialogErrors errors_;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    // Stays 0 until an OK is accepted. Accepted counts are 1 or more, so 0 cannot be mistaken for
    // one.
    std::int32_t count_ = 0;
};

class QEL_EXPORT CStepOptionDlg : public CRunCountDlg {
    Q_OBJECT
public:
    explicit CStepOptionDlg(QWidget* parent = nullptr) : CRunCountDlg(QStringLiteral("Step"), parent) {}
};

class QEL_EXPORT COverOptionDlg : public CRunCountDlg {
    Q_OBJECT
public:
    explicit COverOptionDlg(QWidget* parent = nullptr) : CRunCountDlg(QStringLiteral("Over"), parent) {}
};

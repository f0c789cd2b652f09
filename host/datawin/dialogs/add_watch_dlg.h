// "Add ": a memory watch point of the ASM watch window (address expression,
// unit size, radix). OK closes only with an expression the window can use,
// or one the person chose to keep after the warning.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QComboBox;
class QRadioButton;

class QEL_EXPORT CAddWatchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAddWatchDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // Preset before the dialog shows, read after OK.
    QString m_strExpression;
    std::int32_t m_nRadix = -1;
    std::int32_t m_nSizeCode = 262;

    CVqComboBox* AddressBox() const { return address_; }
    QComboBox* SizeBox() const { return size_; }
    QRadioButton* RadixButton(int radix) const { return radix_[radix]; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    qel::host::DialogErrors errors_;
    CVqComboBox* address_ = nullptr;
    QComboBox* size_ = nullptr;
    QRadioButton* radix_[3] = {};
    bool initialised_ = false;
};

// "Set": a new value for the selected watch point, checked against the
// width of its unit.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;

class QEL_EXPORT CSetWatchDlg : public QDialog {
    Q_OBJECT
public:
    // Range kind: 0 a bit, 1-3 that many bytes, else four bytes; the radix
    // of numbers typed without a prefix.
    CSetWatchDlg(std::int32_t rangeKind, std::int32_t inputRadix, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    QString m_strValue;
    std::int32_t m_lValue = 0;

    QLineEdit* DataEdit() const { return data_; }
    void accept() override;

private:
    qel::host::DialogErrors errors_;
    std::int32_t rangeKind_;
    std::int32_t radix_;
    QLineEdit* data_ = nullptr;
};

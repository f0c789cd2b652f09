// "Set Array Size": which elements of a long array a row expands into.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;

class QEL_EXPORT CArraySizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CArraySizeDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // Set by the caller before DoModal.
    QString m_strMessage;
    QString m_strStart;
    QString m_strEnd;
    // After OK.
    std::uint32_t m_dwStart = 0;
    std::uint32_t m_dwEnd = 0;

    QLineEdit* StartEdit() const { return start_; }
    QLineEdit* EndEdit() const { return end_; }
    QLabel* MessageLabel() const { return message_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::host::DialogErrors errors_;
    QLabel* message_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
};

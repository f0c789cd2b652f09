// "Scroll Area": the address range a memory window scrolls within.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;

// Read the two addresses only after DoModal() returns QDialog::Accepted; until an OK succeeds they
// stay 0 and do not show the constructor's arguments.
class QEL_EXPORT CScrollAreaDlg : public QDialog {
    Q_OBJECT
public:
    // Both texts preset in the target's address digits.
    CScrollAreaDlg(std::uint32_t start, std::uint32_t end, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // accept() rewrites both texts before checking them, so a refused OK followed by Cancel leaves
    // the refused texts here.
    QString m_strEndAddress;
    QString m_strStartAddress;
    std::uint32_t m_dwStartAddress = 0;
    std::uint32_t m_dwEndAddress = 0;

    CVqComboBox* StartBox() const { return start_; }
    CVqComboBox* EndBox() const { return end_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::host::DialogErrors errors_;
    CVqComboBox* end_ = nullptr;
    CVqComboBox* start_ = nullptr;
    bool initialised_ = false;
};

// "RAM Address": where the RAM monitor's area starts, as an address
// expression the caller evaluates.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class CVqComboBox;

class QEL_EXPORT CRramAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRramAddressDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    QString m_strAddress;

    CVqComboBox* AddressBox() const { return address_; }
    // Where a refusal's error is shown; the host's error display by default.
    void SetErrorDisplay(std::function<std::int32_t(int)> show) { show_ = std::move(show); }
    // A text over 255 bytes is refused with 1801 and the dialog stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CVqComboBox* address_ = nullptr;
    bool initialised_ = false;
    std::function<std::int32_t(int)> show_;
};

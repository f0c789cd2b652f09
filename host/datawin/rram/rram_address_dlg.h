// "RAM Address": where the RAM monitor's area starts, as an address
// expression the caller evaluates.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

class CVqComboBox;

class QEL_EXPORT CRramAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRramAddressDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    QString m_strAddress;

    CVqComboBox* AddressBox() const { return address_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CVqComboBox* address_ = nullptr;
    bool initialised_ = false;
};

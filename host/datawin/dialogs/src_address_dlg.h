// "Address": where the source window goes, as an address or a line.
#pragma once

#include "host/datawin/dialogs/address_or_line_box.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QRadioButton;

class QEL_EXPORT CSrcAddressDlg : public QDialog {
    Q_OBJECT
public:
    // Mode 1 opens with "Address" checked, any other with "Line".
    explicit CSrcAddressDlg(std::int32_t mode = 1, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // After OK: 1 Address, 0 Line, and the number.
    std::int32_t m_nMode = 1;
    QString m_strAddress;
    std::uint32_t m_dwValue = 0;

    CVqComboBox* AddressBox() const { return controls_.box; }
    QRadioButton* AddressButton() const { return controls_.address; }
    QRadioButton* LineButton() const { return controls_.line; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::host::DialogErrors errors_;
    qel::host::AddressOrLineBox controls_;
};

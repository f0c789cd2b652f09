// "BitAdd": a bit watch point, given by a bit symbol or by an address and a
// bit number in a unit. Focusing one form's fields empties the other's.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QComboBox;
class QLabel;
class QLineEdit;

class QEL_EXPORT CBitAddWatchDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBitAddWatchDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // Preset before the dialog shows, read after OK.
    QString m_strAddress;
    QString m_strBitSymbol;
    QString m_strBit;
    std::int32_t m_nForm = 1;  // 1 bit symbol, 0 address and bit number
    std::int32_t m_nSizeCode = 262;

    CVqComboBox* SymbolBox() const { return symbol_; }
    QLabel* SymbolLabel() const { return symbolLabel_; }
    CVqComboBox* AddressBox() const { return address_; }
    QLineEdit* BitEdit() const { return bit_; }
    QComboBox* SizeBox() const { return size_; }

    void OnSetfocusComboBitsymbol();
    void OnSetfocusComboAddress();
    void OnSetfocusBit();
    void OnSetfocusComboSize();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();

    qel::host::DialogErrors errors_;
    QComboBox* size_ = nullptr;
    CVqComboBox* symbol_ = nullptr;
    QLabel* symbolLabel_ = nullptr;
    CVqComboBox* address_ = nullptr;
    QLineEdit* bit_ = nullptr;
    bool initialised_ = false;
};

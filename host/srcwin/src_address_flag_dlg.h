// "Address" with the disassembler's M and X flags: an address or a line of
// the file shown, and the operand widths to disassemble with.
#pragma once

#include "host/datawin/dialogs/address_or_line_box.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "host/srcwin/mx_flag_lists.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class CVqComboBox;
class QRadioButton;

class QEL_EXPORT CSrcAddressFlagDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 253;

    // Mode 1 opens on "Address" with the address, any other on "Line"
    // with the line; clicking either puts its preset text in the box.
    CSrcAddressFlagDlg(std::int32_t mode, std::uint32_t address, long line, QWidget* parent = nullptr);
    ~CSrcAddressFlagDlg() override;

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // After OK: 1 address, 0 line, the value, the text and the flags.
    std::int32_t m_nMode = 1;
    std::uint32_t m_dwValue = 0;
    QString m_strText;
    std::int32_t m_nMFlag = 0;
    std::int32_t m_nXFlag = 0;
    QString m_strAddress;
    QString m_strLine;

    CVqComboBox* ValueBox() const { return controls_.box; }
    QRadioButton* AddressButton() const { return controls_.address; }
    QRadioButton* LineButton() const { return controls_.line; }
    const qel::srcwin::MxFlagLists& Flags() const { return *flags_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::srcwin::ShortcutKeysAway keysAway_;
    qel::host::DialogErrors errors_;
    qel::host::AddressOrLineBox controls_;
    std::unique_ptr<qel::srcwin::MxFlagLists> flags_;
    bool shown_ = false;
};

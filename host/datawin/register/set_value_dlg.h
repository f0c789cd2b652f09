// "Set Value": a register's or bit field's new value, typed as an
// expression in the chosen radix.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

class QEL_EXPORT CSetValueDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetValueDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // Preset before DoModal; the value and radix taken after OK.
    std::string m_strName;
    std::uint32_t m_nRadix = 16;
    std::uint32_t m_nValue = 0;
    std::string m_strValue;

    QComboBox* RadixBox() const { return radix_; }
    QLineEdit* ValueEdit() const { return edit_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void radixChanged(int index);

    QComboBox* radix_ = nullptr;
    QLineEdit* edit_ = nullptr;
    std::uint32_t shownRadix_ = 16;
    bool initialised_ = false;
};

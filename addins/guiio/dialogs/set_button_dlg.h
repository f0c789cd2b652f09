// "Set Button Dialog": an input button's name, address, data and length.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CSetButtonDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetButtonDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void accept() override;

    // Given at opening.
    QString m_strName;
    int m_nRadio = 0;
    int m_nAddressType = 0;
    QString m_strAddress;
    QString m_strData;
    int m_nLength = 0;  // the position in the length list; -1 for none
    // Read after OK.
    std::uint32_t m_dwAddress = 0;
    std::uint32_t m_dwData = 0;
    int m_nSize = 1;
    std::uint32_t m_dwMask = 0xFF;

    QLineEdit* NameEdit() const { return name_; }
    CVqComboBox* AddressBox() const { return address_; }
    QLineEdit* DataEdit() const { return data_; }
    QComboBox* LengthBox() const { return length_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* name_ = nullptr;
    QRadioButton* input_ = nullptr;
    CVqComboBox* address_ = nullptr;
    QLineEdit* data_ = nullptr;
    QComboBox* length_ = nullptr;
    bool initialised_ = false;
};

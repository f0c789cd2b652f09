// "GUI LED Dialog" and "GUI Out Dialog": what an LED or a label watches,
// by one bit or by two data values; the LED's two colours, the label's two
// names.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CIndicatorDlg : public QDialog {
    Q_OBJECT
public:
    int DoModal() { return exec(); }
    void accept() override;

    // Given at opening and read after OK; mode 0 "Bit", 1 "Data", -1 none;
    // logic 0 "Positive", 1 "Negative".
    int m_nMode = 0;
    QString m_strAddress;
    QString m_strBit;
    int m_nLogic = 0;
    QString m_strData1;
    QString m_strData2;
    // Read after OK.
    std::uint32_t m_dwAddress = 0;
    int m_nBit = 0;
    int m_nData1 = 0;
    int m_nData2 = 0;

    CVqComboBox* AddressBox() const { return address_; }
    QRadioButton* BitButton() const { return bit_; }
    QRadioButton* DataButton() const { return data_; }
    QLineEdit* BitEdit() const { return bitEdit_; }
    QLineEdit* Data1Edit() const { return data1_; }
    QLineEdit* Data2Edit() const { return data2_; }

protected:
    CIndicatorDlg(const QString& title, const QString& data1Label, const QString& data2Label, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    virtual void showOwnSettings() {}
    virtual void takeOwnSettings() {}
    QGroupBox* extras_ = nullptr;

private:
    void enableByMode();

    CVqComboBox* address_ = nullptr;
    QRadioButton* bit_ = nullptr;
    QRadioButton* data_ = nullptr;
    QLabel* bitLabel_ = nullptr;
    QLineEdit* bitEdit_ = nullptr;
    QGroupBox* logic_ = nullptr;
    QRadioButton* positive_ = nullptr;
    QRadioButton* negative_ = nullptr;
    QGroupBox* dataGroup_ = nullptr;
    QLineEdit* data1_ = nullptr;
    QLineEdit* data2_ = nullptr;
    bool initialised_ = false;
};

class CGuiLedDlg : public CIndicatorDlg {
    Q_OBJECT
public:
    explicit CGuiLedDlg(QWidget* parent = nullptr);
    std::uint32_t m_dwColor1 = 0;
    std::uint32_t m_dwColor2 = 0;
    void OnColor(int which);

protected:
    void showOwnSettings() override;

private:
    QWidget* swatch1_ = nullptr;
    QWidget* swatch2_ = nullptr;
};

class CGuiOutDlg : public CIndicatorDlg {
    Q_OBJECT
public:
    explicit CGuiOutDlg(QWidget* parent = nullptr);
    QString m_strName1;
    QString m_strName2;
    QLineEdit* Name1Edit() const { return name1_; }
    QLineEdit* Name2Edit() const { return name2_; }

protected:
    void showOwnSettings() override;
    void takeOwnSettings() override;

private:
    QLineEdit* name1_ = nullptr;
    QLineEdit* name2_ = nullptr;
};

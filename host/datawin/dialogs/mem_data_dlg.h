// "Set" and "Fill": one value or one short string for an address or a
// range of target memory, and their shared data entry. The dialogs only
// collect and check; the window writes.
#pragma once

#include "host/datawin/dialogs/memory_dialog_checks.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class CVqComboBox;
namespace qel::host {
class MemoryDialogForm;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class QEL_EXPORT CMemDataDlg : public QDialog {
    Q_OBJECT
public:
    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    QString m_strData;
    QString m_strCode;
    QString m_strLength;
    int m_nDataType = 0;  // 0 value, 1 string
    int m_nMode = 1;      // on OK: 1 value, 2 string
    std::int64_t m_lValue = 0;
    int m_nLength = 1;
    int m_nRadix = 16;
    QString m_strString;
    // The string's bytes as they are written.
    std::string m_strBytes;
    int m_nCode = 1;
    int m_nStringLength = 0;

    QLineEdit* DataEdit() const { return data_; }
    QRadioButton* ValueButton() const { return value_; }
    QRadioButton* StringButton() const { return string_; }
    QComboBox* LengthBox() const { return length_; }
    QComboBox* CodeBox() const { return code_; }

protected:
    // mode: 1 value, anything else string.
    CMemDataDlg(int mode, int length, int radix, int code, QWidget* parent);
    // The data rows below the dialog's own.
    void buildData(qel::host::MemoryDialogForm& form);
    void initData();
    // Reads the controls; false when the data is empty (2205 shown).
    bool readData();
    void takeData(const qel::host::MemoryDialogChecks::Data& data);
    void showEvent(QShowEvent* event) override;
    virtual void OnInitDialog() = 0;
    void switchType();

    qel::host::DialogErrors errors_;
    QLineEdit* data_ = nullptr;
    QRadioButton* value_ = nullptr;
    QRadioButton* string_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QComboBox* length_ = nullptr;
    QLabel* codeLabel_ = nullptr;
    QComboBox* code_ = nullptr;
    bool initialised_ = false;
};

class QEL_EXPORT CMemSetDlg : public CMemDataDlg {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 280;
    // type: 1 value, 2 string.
    CMemSetDlg(int type, int length, int radix, int code, std::uint32_t address, QWidget* parent = nullptr);

    QString m_strAddress;
    std::uint32_t m_dwAddress = 0;
    CVqComboBox* AddressBox() const { return address_; }
    void accept() override;

private:
    void OnInitDialog() override;
    CVqComboBox* address_ = nullptr;
};

class QEL_EXPORT CMemFillDlg : public CMemDataDlg {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 281;
    CMemFillDlg(int type, int length, int radix, int code, std::uint32_t start, std::uint32_t end,
                QWidget* parent = nullptr);

    QString m_strStart;
    QString m_strEnd;
    std::uint32_t m_dwStart = 0;
    std::uint32_t m_dwEnd = 0;
    // The window's unit, which a string must fit.
    int m_nUnitLength = 1;
    CVqComboBox* StartBox() const { return start_; }
    CVqComboBox* EndBox() const { return end_; }
    void accept() override;

private:
    void OnInitDialog() override;
    CVqComboBox* start_ = nullptr;
    CVqComboBox* end_ = nullptr;
    bool emptyRange_ = false;
};

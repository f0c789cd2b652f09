// "Disp Address": the address a window shows from and, for the memory-like
// windows, the length of a unit. Without Cancel (a window being made) the
// person can leave only with a valid, mapped address.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;
class QComboBox;
class QLabel;
class QPushButton;

class QEL_EXPORT CDispAddressDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 189;

    explicit CDispAddressDlg(QWidget* parent = nullptr);
    // The address text preset in the target's address digits.
    CDispAddressDlg(std::int32_t address, QWidget* parent);
    // Another template: an address field and no length field.
    CDispAddressDlg(std::uint32_t templateId, QWidget* parent);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }
    // Without Cancel the frame offers no close button either.
    void SetCancelEnable(int enable);
    void SetLengthChoice(int choice) { m_bLengthChoice = choice; }

    QString m_strAddress;
    QString m_strLength;
    std::uint32_t m_dwAddress = 0;
    int m_bCancelEnable = 1;
    int m_bLengthChoice = 0;
    std::int32_t m_nLength = 1;
    std::uint32_t m_nTemplate = kTemplate;

    CVqComboBox* AddressBox() const { return address_; }
    QComboBox* LengthBox() const { return length_; }
    QLabel* LengthLabel() const { return lengthLabel_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;
    // Refused while Cancel is not offered.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void OnInitDialog();

    qel::host::DialogErrors errors_;
    CVqComboBox* address_ = nullptr;
    QComboBox* length_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool initialised_ = false;
};

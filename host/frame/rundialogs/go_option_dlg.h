// Debug > Go Option: where to run to, as an address or as a line of a
// source file. OK only with an address the target has.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "host/frame/rundialogs/run_option_checks.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>

class CVqComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class QEL_EXPORT CGoOptionDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kAddressMode = 0, kFileMode = 1 };

    explicit CGoOptionDlg(QWidget* parent = nullptr);

    // The address to run to after OK (the program counter before).
    std::uint32_t Address() const { return address_; }
    int Mode() const { return mode_; }
    void SetMode(int mode);
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    CVqComboBox* AddressBox() const { return addressBox_; }
    QRadioButton* AddressButton() const { return addressButton_; }
    QRadioButton* FileButton() const { return fileButton_; }
    QLineEdit* FileEdit() const { return fileEdit_; }
    QLineEdit* LineEdit() const { return lineEdit_; }
    QPushButton* ReferButton() const { return referButton_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

private:
    void ApplyMode();
    void OnRefer();

    qel::host::DialogErrors errors_;
    qel::host::GoPreset preset_;
    std::uint32_t address_ = 0;
    int mode_ = kAddressMode;
    CVqComboBox* addressBox_ = nullptr;
    QRadioButton* addressButton_ = nullptr;
    QRadioButton* fileButton_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QPushButton* referButton_ = nullptr;
    QPushButton* ok_ = nullptr;
};

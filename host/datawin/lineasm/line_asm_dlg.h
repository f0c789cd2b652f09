// "Line assemble": a live disassembly around an address and one line of
// assembler source at a time, written to target memory on Enter.
#pragma once

#include "host/datawin/lineasm/line_asm_model.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class CVqComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class QEL_EXPORT CLineAsmDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLineAsmDlg(QWidget* parent = nullptr);
    ~CLineAsmDlg() override;

    // The address the dialog opens at; the code field takes the focus.
    void SetAddress(std::uint32_t address);
    int DoModal() { return exec(); }

    qel::host::LineAsmModel& Model() { return *model_; }
    CVqComboBox* AddressBox() const { return address_; }
    QLineEdit* CodeEdit() const { return code_; }
    QListWidget* Listing() const { return list_; }
    QCheckBox* WarningBox() const { return warning_; }
    QCheckBox* NopBox() const { return nop_; }
    QComboBox* MBox() const { return m_; }
    QComboBox* XBox() const { return x_; }

    // Enter: assembles the line, or in the address field moves the listing.
    void OnOK();
    // Close, Cancel and Escape all end the dialog with OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowListing();
    void TakeControls();
    void ShowControls();
    void MeasureRows();

    std::unique_ptr<qel::host::LineAsmModel> model_;
    CVqComboBox* address_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* header_ = nullptr;
    QListWidget* list_ = nullptr;
    QCheckBox* warning_ = nullptr;
    QCheckBox* nop_ = nullptr;
    QComboBox* m_ = nullptr;
    QComboBox* x_ = nullptr;
    QWidget* flags_ = nullptr;
    QPushButton* close_ = nullptr;
    int rowHeight_ = 16;
    bool shown_ = false;
    bool showing_ = false;
};

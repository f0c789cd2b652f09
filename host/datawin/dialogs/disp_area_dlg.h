// "Disp Area": where a code window shows from: the program counter, a
// source position or an address. The window acts on the choice.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>

class QPushButton;

class QEL_EXPORT CDispAreaDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 150;
    // What DoModal answers; Cancel answers QDialog::Rejected.
    static constexpr int kAddress = 100;
    static constexpr int kSource = 101;
    static constexpr int kPc = 102;

    explicit CDispAreaDlg(std::int32_t initial = 1, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    std::int32_t m_nInitial = 1;

    QPushButton* PcButton() const { return pc_; }
    QPushButton* SourceButton() const { return source_; }
    QPushButton* AddressButton() const { return address_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* pc_ = nullptr;
    QPushButton* source_ = nullptr;
    QPushButton* address_ = nullptr;
};

// "Disp Address" with the disassembler's M and X flags: where disassembly
// starts and with which operand widths.
#pragma once

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/srcwin/mx_flag_lists.h"

#include <memory>

class QEL_EXPORT CDispAddressFlagDlg : public CDispAddressDlg {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFlagTemplate = 246;

    explicit CDispAddressFlagDlg(QWidget* parent = nullptr);
    ~CDispAddressFlagDlg() override;

    // Preset by the caller, read back after OK: 0 or 1 each.
    std::int32_t m_nMFlag = 0;
    std::int32_t m_nXFlag = 0;

    const qel::srcwin::MxFlagLists& Flags() const { return *flags_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::srcwin::ShortcutKeysAway keysAway_;
    std::unique_ptr<qel::srcwin::MxFlagLists> flags_;
    bool shown_ = false;
};

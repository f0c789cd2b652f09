// "Source" with the disassembler's M and X flags: a source file or one of
// its functions to show, and the operand widths to disassemble with.
#pragma once

#include "host/frame/rundialogs/func_select_dlg.h"
#include "host/srcwin/mx_flag_lists.h"

#include <memory>

class QEL_EXPORT SourceSelectDlg : public CFuncSelectDlg {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFlagTemplate = 247;

    explicit SourceSelectDlg(QWidget* parent = nullptr);
    ~SourceSelectDlg() override;

    int DoModal() { return exec(); }

    // Preset by the caller, read back after OK; with the flags disabled
    // (0) the lists only show them.
    std::int32_t m_nMFlag = 0;
    std::int32_t m_nXFlag = 0;
    std::int32_t m_bFlagEnable = 1;

    const qel::srcwin::MxFlagLists& Flags() const { return *flags_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<qel::srcwin::MxFlagLists> flags_;
    bool shown_ = false;
};

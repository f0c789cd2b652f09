// The dialogs that answer the source view model's questions: on a target
// whose instruction lengths follow its M and X flags, moves to an address
// or a file ask the flags to disassemble with; a function name shared by
// several functions asks which one is meant.
#include "host/srcwin/src_view.h"

#include "host/frame/rundialogs/overloading_dlg.h"
#include "host/srcwin/disp_address_flag_dlg.h"
#include "host/srcwin/source_select_mx_dlg.h"
#include "host/srcwin/src_address_flag_dlg.h"

#include <algorithm>

using qel::srcwin::MxAnswer;
using qel::srcwin::MxFlags;
using qel::srcwin::MxSourceAnswer;

// Each closure keeps this view as the parent of its dialog, so the ports may be called only while
// the view lives. They block until the dialog closes and answer an empty optional when it is not
// accepted, which leaves the flags passed in untouched.
void CSrcView::addQuestions(qel::srcwin::SourceViewPorts& ports) {
    ports.chooseFunction = [this](const std::string& name) -> std::optional<std::uint32_t> {
        COverloadingDlg dialog(QString::fromLocal8Bit(name.c_str()), this);
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        // GetFuncAddr fills both ends of the function, but only the start is handed on. An
        // accepted dialog that yields no address counts as no answer, like a cancel.
        if (dialog.exec() != QDialog::Accepted || !dialog.GetFuncAddr(start, end)) return std::nullopt;
        return start;
    };
    ports.askMxAddress = [this](std::uint32_t address, MxFlags flags) -> std::optional<MxAnswer> {
        CDispAddressFlagDlg dialog(this);
        dialog.m_strAddress = addressText(address);
        dialog.m_nMFlag = flags.m;
        dialog.m_nXFlag = flags.x;
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        // The first field is fixed at true because this dialog takes nothing but an address;
        // askMxPlace sets it from the mode the dialog ended in.
        return MxAnswer{true, dialog.m_dwAddress, {dialog.m_nMFlag, dialog.m_nXFlag}};
    };
    ports.askMxPlace = [this](std::int32_t mode, std::uint32_t address, std::int32_t line,
                              MxFlags flags) -> std::optional<MxAnswer> {
        CSrcAddressFlagDlg dialog(mode, address, line, this);
        dialog.m_nMFlag = flags.m;
        dialog.m_nXFlag = flags.x;
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        return MxAnswer{dialog.m_nMode == 1, dialog.m_dwValue, {dialog.m_nMFlag, dialog.m_nXFlag}};
    };
    ports.askMxSource = [this](const std::string& file, MxFlags flags,
                               bool enabled) -> std::optional<MxSourceAnswer> {
        SourceSelectDlg dialog(this);
        dialog.SetFileName(QString::fromLocal8Bit(file.c_str()));
        dialog.m_nMFlag = flags.m;
        dialog.m_nXFlag = flags.x;
        dialog.m_bFlagEnable = enabled ? 1 : 0;
        if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
        const bool function = !dialog.FunctionName().isEmpty();
        // The line counts only together with a function name, and then it is at least 1: with a
        // name, Line() 0 becomes 1 and 7 stays 7; without a name the result is 0.
        return MxSourceAnswer{dialog.FileName().toLocal8Bit().toStdString(),
                              function ? std::max(dialog.Line(), 1) : 0, dialog.Address(),
                              {dialog.m_nMFlag, dialog.m_nXFlag}};
    };
}

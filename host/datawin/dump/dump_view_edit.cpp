// The dump window's Set, Fill and Move: the dialogs collect, the view writes
// and the memory comes back through the document's change event.
#include "host/datawin/dialogs/mem_data_dlg.h"
#include "host/datawin/dialogs/mem_move_dlg.h"
#include "host/datawin/dump/dump_view.h"

#include <QApplication>
#include <QCursor>

namespace {
// The wait cursor while a long fill runs.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so this push is matched by the pop in the destructor,
    // on whatever path the scope ends.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time for a single push.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
}  // namespace

void CDumpView::OnSet() {
    qel::host::DumpViewModel& model = *model_;
    const int unit = model.Get_DispDxData_Len();
    CMemSetDlg dialog(1, unit, model.Get_DispDxData_Radix(), model.Get_DispDxData_Code(), model.selectionStart(), this);
    dialog.SetErrors(model.errors());
    // The cache mode is set before the read, so the value offered in the dialog comes the same way
    // as the lines on screen.
    model.access().SetCache(model.window().GetCacheMode());
    std::uint32_t value = 0;
    // A failed read leaves m_strData untouched, and the dialog still opens.
    if (model.access().ReadValue(model.selectionStart(), unit, &value))
        dialog.m_strData = QString::fromStdString(qel::host::CMemAccess::FormatValue(value, unit, model.Get_DispDxData_Radix()));
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Mode 1 writes the number; the other modes write the string in the code chosen in the dialog.
    const int written = dialog.m_nMode == 1
                            ? model.access().WriteValue(dialog.m_dwAddress, dialog.m_nLength, dialog.m_lValue)
                            : model.access().WriteString(dialog.m_dwAddress, unit, dialog.m_nCode, dialog.m_strBytes);
    if (!written) model.errors().current();
}

void CDumpView::OnFill() {
    qel::host::DumpViewModel& model = *model_;
    // The ordered pair is inclusive at both ends, even after a backward drag.
    const auto [start, end] = model.orderedSelection();
    CMemFillDlg dialog(1, model.Get_DispDxData_Len(), model.Get_DispDxData_Radix(), model.Get_DispDxData_Code(), start,
                       end, this);
    dialog.SetErrors(model.errors());
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Built only after the dialog is accepted, so the wait cursor covers the fill and not the
    // dialog.
    const WaitCursor wait;
    const int unit = model.Get_DispDxData_Len();
    const int filled =
        dialog.m_nMode == 1
            ? model.access().FillValue(dialog.m_dwStart, dialog.m_dwEnd, dialog.m_nLength,
                                       static_cast<std::uint32_t>(dialog.m_lValue))
            : model.access().FillString(dialog.m_dwStart, dialog.m_dwEnd, unit, dialog.m_nCode, dialog.m_strBytes);
    if (!filled) model.errors().current();
}

void CDumpView::OnMove() {
    const auto [start, end] = model_->orderedSelection();
    const auto choice = qel::host::askMemoryMove(this, model_->errors(), start, end);
    // An empty choice ends the command with nothing moved.
    if (choice && !DebugMove(choice->start, choice->end, choice->destination)) model_->errors().current();
}

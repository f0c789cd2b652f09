/*
 * Collects three addresses and leaves the dialog only when MemoryDialogChecks::move accepts them
 * all. Texts placed in the m_str members before the dialog opens become the combos' contents at
 * the first show, and accept() reads them back. A refusal has already been reported by the check,
 * so this code only moves the focus to the field it names.
 */
#include "host/datawin/dialogs/mem_move_dlg.h"

#include "host/datawin/dialogs/memory_dialog_checks.h"
#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

using qel::host::coreFunctions;
using qel::host::MemoryDialogChecks;

CMemMoveDlg::CMemMoveDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("Move"));
    qel::host::MemoryDialogForm form(this);
    start_ = form.addressRow("Start Address:", "1249");
    end_ = form.addressRow("End Address:", "1250");
    move_ = form.addressRow("Move Address:", "1251");
    form.finish();
}

void CMemMoveDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        // Qt sends a show event each time the dialog becomes visible; the flag keeps a later one
        // from overwriting what the user typed.
        initialised_ = true;
        for (auto [box, text] :
             {std::pair{start_, m_strStart}, std::pair{end_, m_strEnd}, std::pair{move_, m_strMove}}) {
            // Filling comes before the text, because changing the list can replace what the edit
            // field holds.
            qel::host::fillAddressBox(box);
            box->setEditText(text);
        }
        (m_strStart != QStringLiteral("0") || m_strEnd != QStringLiteral("0") ? move_ : start_)->setFocus();
    }
    QDialog::showEvent(event);
}

void CMemMoveDlg::accept() {
    m_strStart = start_->currentText();
    m_strEnd = end_->currentText();
    m_strMove = move_->currentText();
    MemoryDialogChecks::Field focus = MemoryDialogChecks::Field::None;
    const auto range = MemoryDialogChecks(coreFunctions(), errors_)
                           .move(m_strStart.toStdString(), m_strEnd.toStdString(), m_strMove.toStdString(), focus);
    // Written on both paths, so a refused attempt leaves 0 here while the m_dw addresses keep
    // their earlier values.
    m_bExpResult = range ? 1 : 0;
    if (!range) {
        if (focus == MemoryDialogChecks::Field::Start) start_->setFocus();
        if (focus == MemoryDialogChecks::Field::End) end_->setFocus();
        if (focus == MemoryDialogChecks::Field::Destination) move_->setFocus();
        return;
    }
    m_dwStart = range->start;
    m_dwEnd = range->end;
    m_dwMove = range->destination;
    QDialog::accept();
}

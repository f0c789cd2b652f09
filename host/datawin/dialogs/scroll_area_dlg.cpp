/*
 * Lets the user edit a start and an end address and closes on OK only when
 * MemoryDialogChecks::scrollArea accepts them. The constructor formats the given addresses into
 * the m_str texts, the first show copies those into the combos, and accept() reads them back. A
 * caller may therefore change the texts between construction and showing.
 */
#include "host/datawin/dialogs/scroll_area_dlg.h"

#include "host/datawin/dialogs/memory_dialog_checks.h"
#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QLineEdit>

using qel::host::coreFunctions;
using qel::host::MemoryDialogChecks;

CScrollAreaDlg::CScrollAreaDlg(std::uint32_t start, std::uint32_t end, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    // SetErrors cannot have been called yet, but addressText does not use the errors.
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    m_strStartAddress = QString::fromStdString(checks.addressText(start));
    m_strEndAddress = QString::fromStdString(checks.addressText(end));
    setWindowTitle(QStringLiteral("Scroll Area"));
    qel::host::MemoryDialogForm form(this);
    start_ = form.addressRow("Start Address:", "1267");
    end_ = form.addressRow("End Address:", "1268");
    form.finish();
}

void CScrollAreaDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        for (auto [box, text] : {std::pair{start_, m_strStartAddress}, std::pair{end_, m_strEndAddress}}) {
            qel::host::fillAddressBox(box);
            box->setEditText(text);
        }
        start_->setFocus();
        // With the preset text selected, the first key typed replaces it.
        start_->lineEdit()->selectAll();
    }
    QDialog::showEvent(event);
}

void CScrollAreaDlg::accept() {
    m_strStartAddress = start_->currentText();
    m_strEndAddress = end_->currentText();
    MemoryDialogChecks::Field focus = MemoryDialogChecks::Field::None;
    // The checker is built anew on each OK, so it uses the errors last given to SetErrors.
    const auto range = MemoryDialogChecks(coreFunctions(), errors_)
                           .scrollArea(m_strStartAddress.toStdString(), m_strEndAddress.toStdString(), focus);
    // Any field but End sends the focus to Start.
    if (!range) {
        (focus == MemoryDialogChecks::Field::End ? end_ : start_)->setFocus();
        return;
    }
    m_dwStartAddress = range->start;
    m_dwEndAddress = range->end;
    QDialog::accept();
}

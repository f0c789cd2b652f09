/*
 * Offers the pointer registers in a combo box whose item data is the row, with the row count
 * itself standing for no following; accept turns the selected data back into m_bFollow and m_nRow.
 */
#include "host/datawin/memory/follow_sp_dlg.h"

#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/datawin/memory/memory_view_model.h"

#include <QComboBox>

CFollowSPDlg::CFollowSPDlg(int follow, int row, const qel::host::MemoryViewModel& model, QWidget* parent)
    : QDialog(parent), m_bFollow(follow), m_nRow(row), rows_(model.registerRows()) {
    setWindowTitle(QStringLiteral("Followed Stack Pointer"));
    qel::host::MemoryDialogForm form(this);
    box_ = new QComboBox(this);
    box_->setObjectName(QStringLiteral("1288"));
    form.row(QStringLiteral("Stack Pointer:"), box_);
    form.finish();
    box_->addItem(QStringLiteral("Not Following"), rows_);
    for (int r = 0; r < rows_; ++r) box_->addItem(QString::fromStdString(model.registerName(r)), r);
    // Item 0 is "Not Following", so row r sits at index r + 1.
    box_->setCurrentIndex(follow && row >= 0 && row < rows_ ? row + 1 : 0);
}

void CFollowSPDlg::accept() {
    m_nRow = box_->currentData().toInt();
    // m_nRow names a register only when m_bFollow is 1; otherwise it equals rows_.
    m_bFollow = m_nRow < rows_ ? 1 : 0;
    QDialog::accept();
}

/*
 * Adds M and X flag lists to the function selection dialog, filling them from the dialog's flag
 * fields when it is first shown and writing the choice back on accept.
 */
#include "host/srcwin/source_select_mx_dlg.h"

#include <QGridLayout>
#include <QVBoxLayout>

SourceSelectDlg::SourceSelectDlg(QWidget* parent) : CFuncSelectDlg(kFlagTemplate, parent) {
    // The flags go between the lists and the buttons.
    auto* box = static_cast<QVBoxLayout*>(layout());
    auto* grid = new QGridLayout;
    box->insertLayout(box->count() - 1, grid);
    flags_ = std::make_unique<qel::srcwin::MxFlagLists>(this, grid, 0);
}

SourceSelectDlg::~SourceSelectDlg() = default;

void SourceSelectDlg::showEvent(QShowEvent* event) {
    // The fields are read here, so they must be set before the first show. Showing the dialog
    // again keeps the choices already made.
    if (!shown_) {
        shown_ = true;
        flags_->Show(m_nMFlag, m_nXFlag);
        flags_->SetEnabled(m_bFlagEnable != 0);
    }
    CFuncSelectDlg::showEvent(event);
}

void SourceSelectDlg::accept() {
    // With the flags disabled the caller's values stay unchanged.
    if (m_bFlagEnable) {
        m_nMFlag = flags_->M();
        m_nXFlag = flags_->X();
    }
    CFuncSelectDlg::accept();
}

/*
 * Adds M and X flag lists below the inherited address controls and copies the choice to the public
 * members on OK.
 */
#include "host/srcwin/disp_address_flag_dlg.h"

#include <QGridLayout>

CDispAddressFlagDlg::CDispAddressFlagDlg(QWidget* parent) : CDispAddressDlg(kFlagTemplate, parent) {
    auto* grid = findChild<QGridLayout*>();
    flags_ = std::make_unique<qel::srcwin::MxFlagLists>(this, grid, grid->rowCount());
}

CDispAddressFlagDlg::~CDispAddressFlagDlg() = default;

void CDispAddressFlagDlg::showEvent(QShowEvent* event) {
    CDispAddressDlg::showEvent(event);
    // Presets load on the first show only, so showing again keeps the user's choice.
    if (shown_) return;
    shown_ = true;
    flags_->Show(m_nMFlag, m_nXFlag);
}

void CDispAddressFlagDlg::accept() {
    m_nMFlag = flags_->M();
    m_nXFlag = flags_->X();
    CDispAddressDlg::accept();
}

/*
 * Asks for an address expression in a combo box and hands it back as text, without evaluating it.
 * The first show puts the preset address into the box; OK passes the text through ramAddressText
 * and stores it only when accepted. A refusal goes to show_, which starts out as ERR_DispErrMsg
 * and can be replaced by the caller.
 */
#include "host/datawin/rram/rram_address_dlg.h"

#include "host/datawin/rram/rram_dialog_checks.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/errors/err_functions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CRramAddressDlg::CRramAddressDlg(QWidget* parent)
    : QDialog(parent), show_([](int number) { return ERR_DispErrMsg(static_cast<std::int32_t>(number)); }) {
    setWindowTitle(QStringLiteral("RAM Address"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1242"));
    address_->setMinimumContentsLength(20);
    row->addWidget(new QLabel(QStringLiteral("Address:"), this));
    row->addWidget(address_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRramAddressDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRramAddressDlg::reject);
    layout->addWidget(buttons);
}

void CRramAddressDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        // The list is made before the text is set, so that clearing the box cannot take the preset
        // address with it.
        if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) address_->clear();
        address_->setEditText(m_strAddress);
    }
    QDialog::showEvent(event);
}

void CRramAddressDlg::accept() {
    // The conversion gives UTF-8, so the length limit counts bytes, and a character outside ASCII
    // uses up more than one.
    const auto text = qel::host::ramAddressText(address_->currentText().toStdString());
    if (!text) {
        // Refused whole; the dialog stays open for a shorter one.
        if (show_) show_(qel::host::kRamAddressTooLong);
        return;
    }
    m_strAddress = QString::fromStdString(*text);
    QDialog::accept();
}

/*
 * Takes an address or a line number through one combo, with two radio buttons saying which is
 * meant. The controls and their check come from shared helpers, and this dialog carries the mode
 * and text in and out. The three results change together, and only after the check gives a value,
 * so a refused OK followed by Cancel leaves them as they were.
 */
#include "host/datawin/dialogs/src_address_dlg.h"

#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CSrcAddressDlg::CSrcAddressDlg(std::int32_t mode, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    m_nMode = mode == 1 ? 1 : 0;
    setWindowTitle(QStringLiteral("Address"));
    auto* layout = new QVBoxLayout(this);
    controls_ = qel::host::addAddressOrLineBox(this, layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSrcAddressDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSrcAddressDlg::reject);
    layout->addWidget(buttons);
}

void CSrcAddressDlg::showEvent(QShowEvent* event) {
    // This runs at every show, so a dialog opened again starts from the last accepted mode and
    // text.
    qel::host::fillAddressBox(controls_.box);
    (m_nMode == 1 ? controls_.address : controls_.line)->setChecked(true);
    controls_.box->setEditText(m_strAddress);
    if (controls_.box->lineEdit()) controls_.box->lineEdit()->selectAll();
    QDialog::showEvent(event);
}

void CSrcAddressDlg::accept() {
    const bool addressMode = controls_.address->isChecked();
    const QString text = controls_.box->currentText();
    const auto value = qel::host::checkAddressOrLine(controls_, errors_);
    if (!value) return;
    m_strAddress = text;
    m_nMode = addressMode ? 1 : 0;
    m_dwValue = *value;
    QDialog::accept();
}

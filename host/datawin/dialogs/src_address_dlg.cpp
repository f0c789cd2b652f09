#include "host/datawin/dialogs/src_address_dlg.h"

#include "host/datawin/dialogs/cwatch_dialog_checks.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CSrcAddressDlg::CSrcAddressDlg(std::int32_t mode, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    m_nMode = mode == 1 ? 1 : 0;
    setWindowTitle(QStringLiteral("Address"));
    auto* layout = new QVBoxLayout(this);
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1244"));
    address_->setMinimumContentsLength(20);
    layout->addWidget(address_);
    auto* radios = new QHBoxLayout;
    addressButton_ = new QRadioButton(QStringLiteral("Address"), this);
    addressButton_->setObjectName(QStringLiteral("1051"));
    lineButton_ = new QRadioButton(QStringLiteral("Line"), this);
    lineButton_->setObjectName(QStringLiteral("1045"));
    radios->addWidget(addressButton_);
    radios->addWidget(lineButton_);
    layout->addLayout(radios);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSrcAddressDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSrcAddressDlg::reject);
    layout->addWidget(buttons);
}

void CSrcAddressDlg::showEvent(QShowEvent* event) {
    if (address_->MakeList(0, 0) != 1) {
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    (m_nMode == 1 ? addressButton_ : lineButton_)->setChecked(true);
    address_->setEditText(m_strAddress);
    if (address_->lineEdit()) address_->lineEdit()->selectAll();
    QDialog::showEvent(event);
}

void CSrcAddressDlg::accept() {
    const bool addressMode = addressButton_->isChecked();
    const QString text = address_->currentText();
    const auto value = qel::host::checkSrcAddress(qel::host::coreFunctions(), errors_, text.toStdString(), addressMode);
    if (!value) return;
    m_strAddress = text;
    m_nMode = addressMode ? 1 : 0;
    m_dwValue = *value;
    QDialog::accept();
}

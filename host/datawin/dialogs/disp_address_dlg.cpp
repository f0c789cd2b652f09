/*
 * Asks for an address and, in the standard template, optionally for a unit length. The
 * constructors end in build(), which creates the widgets; the first show then applies the presets
 * and options, and OK lets DispAddressCheck decide whether the dialog may close. Options and
 * preset members therefore have to be set before the first show.
 */
#include "host/datawin/dialogs/disp_address_dlg.h"

#include "host/datawin/dialogs/disp_address_check.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using qel::host::coreFunctions;
using qel::host::DispAddressCheck;

CDispAddressDlg::CDispAddressDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    build();
}

// The signedness of the first argument is what separates this constructor from the template one,
// so a caller must pass exactly the intended type.
CDispAddressDlg::CDispAddressDlg(std::int32_t address, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    m_strAddress = QString::fromStdString(
        DispAddressCheck(coreFunctions(), errors_).addressText(static_cast<std::uint32_t>(address)));
    build();
}

CDispAddressDlg::CDispAddressDlg(std::uint32_t templateId, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    // Must be set before build(), which reads it to decide whether the length field exists.
    m_nTemplate = templateId;
    build();
}

void CDispAddressDlg::build() {
    setWindowTitle(QStringLiteral("Disp Address"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1242"));
    address_->setMinimumContentsLength(20);
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 0, 0);
    grid->addWidget(address_, 0, 1);
    // For another template length_ and lengthLabel_ stay null, which is why later code tests
    // length_ before using it.
    if (m_nTemplate == kTemplate) {
        lengthLabel_ = new QLabel(QStringLiteral("Length:"), this);
        length_ = new QComboBox(this);
        length_->setObjectName(QStringLiteral("1275"));
        grid->addWidget(lengthLabel_, 1, 0);
        grid->addWidget(length_, 1, 1);
    }
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    row->addStretch();
    row->addWidget(ok_);
    row->addWidget(cancel_);
    row->addStretch();
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, &CDispAddressDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDispAddressDlg::reject);
}

void CDispAddressDlg::OnInitDialog() {
    cancel_->setEnabled(m_bCancelEnable != 0);
    if (!m_bCancelEnable) {
        // Centred by the stretches on both sides once Cancel is gone.
        cancel_->hide();
        layout()->activate();
    }
    if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    if (length_) {
        if (m_bLengthChoice) {
            const DispAddressCheck check(coreFunctions(), errors_);
            m_strLength = QString::fromStdString(check.lengthName(m_nLength));
            length_->clear();
            for (const auto& choice : check.lengthChoices())
                length_->addItem(QString::fromStdString(choice.name), choice.length);
            // A length without a name finds no item and gives index -1. With m_nLength 3,
            // lengthName returns an empty text, nothing is selected, and accept() falls back to
            // the preset 3.
            length_->setCurrentIndex(length_->findText(m_strLength));
        } else {
            length_->hide();
            lengthLabel_->hide();
        }
    }
    // Set after the list is made, as filling or clearing the box can change its edit text.
    address_->setEditText(m_strAddress);
    address_->lineEdit()->selectAll();
    address_->setFocus();
}

void CDispAddressDlg::showEvent(QShowEvent* event) {
    // Guards against a second show, which would put the preset text back over the current one.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDispAddressDlg::accept() {
    m_strAddress = address_->currentText();
    std::optional<std::int32_t> selected;
    // The selection stays empty when the length is absent, not offered or not chosen; the check
    // then returns the preset m_nLength.
    if (length_ && m_bLengthChoice && length_->currentIndex() >= 0) selected = length_->currentData().toInt();
    const auto result = DispAddressCheck(coreFunctions(), errors_).accept(m_strAddress.toStdString(), selected, m_nLength);
    // The dialog stays open on a refusal. By then m_strAddress already holds the typed text, but
    // m_dwAddress keeps its old value.
    if (!result) return;
    m_dwAddress = result->address;
    if (m_nTemplate == kTemplate && m_bLengthChoice) m_nLength = result->length;
    QDialog::accept();
}

// Call this before the dialog is shown: Qt hides a visible window when its flags change, and the
// Cancel button is adjusted during the first show.
void CDispAddressDlg::SetCancelEnable(int enable) {
    m_bCancelEnable = enable;
    setWindowFlag(Qt::WindowCloseButtonHint, enable != 0);
}

// Escape and the window's close request also arrive here in QDialog, so this test holds the dialog
// open for them too.
void CDispAddressDlg::reject() {
    if (m_bCancelEnable) QDialog::reject();
}

/*
 * Edits a value as an expression together with its radix. The caller fills the public members
 * before the dialog is shown; the first show copies them into the widgets, a change of radix
 * rewrites the text, and OK evaluates it and writes the members back. Cancel leaves the members as
 * they were.
 */
#include "host/datawin/register/set_value_dlg.h"

#include "host/datawin/register/set_value_check.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using qel::host::coreFunctions;

CSetValueDlg::CSetValueDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Value"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Value : ")), 0, 0);
    edit_ = new QLineEdit;
    grid->addWidget(edit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Radix : ")), 1, 0);
    radix_ = new QComboBox;
    radix_->addItems({QStringLiteral("HEX"), QStringLiteral("DEC"), QStringLiteral("BIN")});
    grid->addWidget(radix_, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetValueDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetValueDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CSetValueDlg::showEvent(QShowEvent* event) {
    // The presets are set after construction, so they can be read no earlier than here. The flag
    // keeps a later show from overwriting what the user typed.
    if (!initialised_) {
        initialised_ = true;
        setWindowTitle(QString::fromStdString(m_strName) + QStringLiteral(" - Set Value"));
        // Going through the index makes shownRadix_ agree with the box even for a radix it does
        // not list: 8 gives entry 0 and so 16.
        shownRadix_ = qel::host::setValueIndexRadix(qel::host::setValueRadixIndex(m_nRadix));
        radix_->setCurrentIndex(qel::host::setValueRadixIndex(m_nRadix));
        edit_->setText(QString::fromStdString(m_strValue));
        // Connected after the preset, since selecting the entry would otherwise run radixChanged
        // before the text is in place.
        connect(radix_, &QComboBox::currentIndexChanged, this, &CSetValueDlg::radixChanged);
    }
    QDialog::showEvent(event);
}

void CSetValueDlg::radixChanged(int index) {
    const std::uint32_t next = qel::host::setValueIndexRadix(index);
    const auto text = qel::host::setValueConvert(coreFunctions(), edit_->text().toStdString(), shownRadix_, next);
    // Updated even when the conversion fails: the box already shows the new entry, and the next
    // change has to start from it.
    shownRadix_ = next;
    if (!text) {
        qel::host::standardDialogErrors().number(qel::host::kSetValueIllegal);
        return;
    }
    edit_->setText(QString::fromStdString(*text));
}

void CSetValueDlg::accept() {
    const std::uint32_t radix = qel::host::setValueIndexRadix(radix_->currentIndex());
    const auto value = qel::host::setValueEval(coreFunctions(), edit_->text().toStdString(), radix);
    if (!value) {
        qel::host::standardDialogErrors().number(qel::host::kSetValueIllegal);
        return;
    }
    // Reached after a successful evaluation, so a refused text leaves all members alone.
    // m_strValue keeps the expression as typed, while m_nValue holds its result.
    m_nRadix = radix;
    m_nValue = *value;
    m_strValue = edit_->text().toStdString();
    QDialog::accept();
}

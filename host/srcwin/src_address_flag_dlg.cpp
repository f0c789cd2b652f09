/*
 * Asks for an address or a line number together with two flags. The constructor builds the
 * controls and prepares a default text for each of the two kinds. The first showing copies text
 * and flags into the controls, so flag values set between construction and showing still count.
 * Accepting checks the entry and only then writes the choice back to the members, where the caller
 * finds it.
 */
#include "host/srcwin/src_address_flag_dlg.h"

#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

CSrcAddressFlagDlg::CSrcAddressFlagDlg(std::int32_t mode, std::uint32_t address, long line, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    const auto& core = qel::host::coreFunctions();
    // Without the core function, or with a width outside 1 to 8, eight digits are used. A width of
    // 6 shows 0x1234 as 001234.
    const int digits = core.IN1_Get_mcu_info ? core.IN1_Get_mcu_info(264) : 8;
    char text[32];
    std::snprintf(text, sizeof text, "%0*X", digits > 0 && digits <= 8 ? digits : 8, address);
    m_strAddress = QString::fromLatin1(text);
    m_strLine = QString::number(line);
    m_nMode = mode == 1 ? 1 : 0;

    setWindowTitle(QStringLiteral("Address"));
    auto* layout = new QVBoxLayout(this);
    controls_ = qel::host::addAddressOrLineBox(this, layout);
    auto* grid = new QGridLayout;
    flags_ = std::make_unique<qel::srcwin::MxFlagLists>(this, grid, 0);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSrcAddressFlagDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSrcAddressFlagDlg::reject);
    layout->addWidget(buttons);
    // clicked is not sent by the setChecked call below, so the text is replaced only when the user
    // picks a button.
    connect(controls_.address, &QRadioButton::clicked, this, [this] { controls_.box->setEditText(m_strAddress); });
    connect(controls_.line, &QRadioButton::clicked, this, [this] { controls_.box->setEditText(m_strLine); });
    (m_nMode == 1 ? controls_.address : controls_.line)->setChecked(true);
    m_strText = m_nMode == 1 ? m_strAddress : m_strLine;
}

CSrcAddressFlagDlg::~CSrcAddressFlagDlg() = default;

void CSrcAddressFlagDlg::showEvent(QShowEvent* event) {
    // Done once only, so showing the dialog again keeps what was entered.
    if (!shown_) {
        shown_ = true;
        qel::host::fillAddressBox(controls_.box);
        flags_->Show(m_nMFlag, m_nXFlag);
        controls_.box->setEditText(m_strText);
        if (controls_.box->lineEdit()) controls_.box->lineEdit()->selectAll();
        controls_.box->setFocus();
    }
    QDialog::showEvent(event);
}

void CSrcAddressFlagDlg::accept() {
    const bool addressMode = controls_.address->isChecked();
    const QString text = controls_.box->currentText();
    const auto value = qel::host::checkAddressOrLine(controls_, errors_);
    // A rejected entry leaves the dialog open and the members as they were.
    if (!value) return;
    m_strText = text;
    m_nMode = addressMode ? 1 : 0;
    m_dwValue = *value;
    m_nMFlag = flags_->M();
    m_nXFlag = flags_->X();
    QDialog::accept();
}

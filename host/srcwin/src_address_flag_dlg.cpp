#include "host/srcwin/src_address_flag_dlg.h"

#include "host/datawin/dialogs/cwatch_dialog_checks.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

CSrcAddressFlagDlg::CSrcAddressFlagDlg(std::int32_t mode, std::uint32_t address, long line, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    const auto& core = qel::host::coreFunctions();
    const int digits = core.IN1_Get_mcu_info ? core.IN1_Get_mcu_info(264) : 8;
    char text[32];
    std::snprintf(text, sizeof text, "%0*X", digits > 0 && digits <= 8 ? digits : 8, address);
    m_strAddress = QString::fromLatin1(text);
    m_strLine = QString::number(line);
    m_nMode = mode == 1 ? 1 : 0;

    setWindowTitle(QStringLiteral("Address"));
    auto* layout = new QVBoxLayout(this);
    box_ = new CVqComboBox(CVqComboBox::kAttached, this);
    box_->setObjectName(QStringLiteral("1244"));
    box_->setMinimumContentsLength(20);
    layout->addWidget(box_);
    auto* radios = new QHBoxLayout;
    addressButton_ = new QRadioButton(QStringLiteral("Address"), this);
    addressButton_->setObjectName(QStringLiteral("1051"));
    lineButton_ = new QRadioButton(QStringLiteral("Line"), this);
    lineButton_->setObjectName(QStringLiteral("1045"));
    radios->addWidget(addressButton_);
    radios->addWidget(lineButton_);
    layout->addLayout(radios);
    auto* grid = new QGridLayout;
    flags_ = std::make_unique<qel::srcwin::MxFlagLists>(this, grid, 0);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSrcAddressFlagDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSrcAddressFlagDlg::reject);
    layout->addWidget(buttons);
    connect(addressButton_, &QRadioButton::clicked, this, [this] { box_->setEditText(m_strAddress); });
    connect(lineButton_, &QRadioButton::clicked, this, [this] { box_->setEditText(m_strLine); });
    (m_nMode == 1 ? addressButton_ : lineButton_)->setChecked(true);
    m_strText = m_nMode == 1 ? m_strAddress : m_strLine;
}

CSrcAddressFlagDlg::~CSrcAddressFlagDlg() = default;

void CSrcAddressFlagDlg::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        if (box_->MakeList(CVqComboBox::kLabels, 0) != 1) {
            box_->clear();
            box_->setCurrentIndex(-1);
        }
        flags_->Show(m_nMFlag, m_nXFlag);
        box_->setEditText(m_strText);
        if (box_->lineEdit()) box_->lineEdit()->selectAll();
        box_->setFocus();
    }
    QDialog::showEvent(event);
}

void CSrcAddressFlagDlg::accept() {
    const bool addressMode = addressButton_->isChecked();
    const QString text = box_->currentText();
    const auto value = qel::host::checkSrcAddress(qel::host::coreFunctions(), errors_, text.toStdString(), addressMode);
    if (!value) return;
    m_strText = text;
    m_nMode = addressMode ? 1 : 0;
    m_dwValue = *value;
    m_nMFlag = flags_->M();
    m_nXFlag = flags_->X();
    QDialog::accept();
}

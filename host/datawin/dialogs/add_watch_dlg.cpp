/*
 * Asks for an address expression, a unit size and a radix, and hands them back through public
 * members. The constructor only lays out the controls; the lists are filled when the dialog is
 * first shown, after the caller has set the expression. OK runs the expression through a check
 * that can keep the dialog open.
 */
#include "host/datawin/dialogs/add_watch_dlg.h"

#include "host/datawin/dialogs/watch_dialog_checks.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using qel::host::coreFunctions;

CAddWatchDlg::CAddWatchDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("Add "));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1242"));
    address_->setMinimumContentsLength(24);
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 0, 0);
    grid->addWidget(address_, 0, 1, 1, 2);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("1031"));
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 1, 0);
    grid->addWidget(size_, 1, 1);
    auto* radixBox = new QGroupBox(QStringLiteral("Radix"), this);
    auto* radixRow = new QHBoxLayout(radixBox);
    const char* names[3] = {"Hex", "Dec", "Bin"};
    for (int i = 0; i < 3; ++i) {
        radix_[i] = new QRadioButton(QString::fromLatin1(names[i]), radixBox);
        radixRow->addWidget(radix_[i]);
    }
    grid->addWidget(radixBox, 2, 0, 1, 3);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddWatchDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddWatchDlg::reject);
    layout->addWidget(buttons);
}

void CAddWatchDlg::OnInitDialog() {
    const qel::host::WatchTarget target(coreFunctions());
    // The name is passed with its length, so it needs no terminating null. The size code goes
    // along as item data, where accept() finds it.
    for (const auto& choice : qel::host::watchSizeChoices(target))
        size_->addItem(QString::fromLatin1(choice.name.data(), int(choice.name.size())),
                       static_cast<int>(choice.code));
    // Must come before setEditText, since clearing the box would also wipe the preset expression.
    if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    address_->setEditText(m_strExpression);
    size_->setCurrentIndex(0);
    // Every dialog starts in hexadecimal, whatever the caller preset.
    radix_[0]->setChecked(true);
}

void CAddWatchDlg::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; without the flag a second show would append the sizes
    // again and reset what was typed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CAddWatchDlg::accept() {
    const QString expression = address_->currentText();
    // The radix is the button's index: 0 hexadecimal, 1 decimal, 2 binary.
    for (int i = 0; i < 3; ++i)
        if (radix_[i]->isChecked()) m_nRadix = i;
    m_nSizeCode = size_->currentData().toInt();
    // On refusal the dialog stays open and m_strExpression keeps its old value, though radix and
    // size are already stored.
    if (!qel::host::AddWatchCheck(coreFunctions(), errors_).accept(expression.toStdString())) return;
    m_strExpression = expression;
    QDialog::accept();
}

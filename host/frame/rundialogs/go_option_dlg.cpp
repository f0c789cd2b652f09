/*
 * Asks for a run target in one of two ways and turns it into an address. mode_ decides which
 * inputs are enabled and which of them OK reads; ApplyMode brings the controls in line with it and
 * must run after each change. What the target offers is read once, into preset_, when the dialog
 * is built. The input itself is checked only on OK, by RunOptionChecks, and a failed check leaves
 * the dialog open with address_ unchanged.
 */
#include "host/frame/rundialogs/go_option_dlg.h"

#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/src_select_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using qel::host::coreFunctions;
using qel::host::RunOptionChecks;

// address_ is initialised from preset_, which works because preset_ is declared before it in the
// class; keep that order. The preset is fetched with empty error handlers, while errors_ serves
// the checks made on OK.
CGoOptionDlg::CGoOptionDlg(QWidget* parent)
    : QDialog(parent),
      errors_(qel::host::standardDialogErrors()),
      preset_(RunOptionChecks(coreFunctions(), {}).goPreset()),
      address_(preset_.address) {
    setWindowTitle(QStringLiteral("Go"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    addressButton_ = new QRadioButton(QStringLiteral("Address:"), this);
    addressBox_ = new CVqComboBox(CVqComboBox::kCreated, this);
    // Any result but 1 counts as no usable label list, so the box is emptied. The preset text is
    // set only after this, since filling or clearing the box can change the edit text.
    if (addressBox_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        addressBox_->clear();
        addressBox_->setCurrentIndex(-1);
    }
    addressBox_->lineEdit()->setMaxLength(static_cast<int>(qel::host::kMaxRunOptionText));
    addressBox_->setEditText(QString::fromStdString(preset_.addressText));
    addressBox_->setMinimumContentsLength(16);
    fileButton_ = new QRadioButton(QStringLiteral("Filename:"), this);
    fileEdit_ = new QLineEdit(QString::fromLocal8Bit(preset_.file.c_str()), this);
    fileEdit_->setMinimumWidth(260);
    referButton_ = new QPushButton(QStringLiteral("Refer..."), this);
    lineEdit_ = new QLineEdit(QString::fromStdString(preset_.lineText), this);
    lineEdit_->setMaxLength(static_cast<int>(qel::host::kMaxRunOptionText));
    grid->addWidget(addressButton_, 0, 0);
    grid->addWidget(addressBox_, 0, 1, 1, 2);
    grid->addWidget(fileButton_, 1, 0);
    grid->addWidget(fileEdit_, 1, 1);
    grid->addWidget(referButton_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Line:"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(lineEdit_, 2, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoOptionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoOptionDlg::reject);
    layout->addWidget(buttons);

    // clicked comes from the user and not from setChecked, so the setChecked calls in ApplyMode do
    // not lead back into SetMode.
    connect(addressButton_, &QRadioButton::clicked, this, [this] { SetMode(kAddressMode); });
    connect(fileButton_, &QRadioButton::clicked, this, [this] { SetMode(kFileMode); });
    connect(referButton_, &QPushButton::clicked, this, &CGoOptionDlg::OnRefer);
    // Must stay last: it touches the buttons, edits and box created above.
    ApplyMode();
}

// Any value other than kFileMode means the address mode. A request for the file mode is also
// turned back by ApplyMode when there are no source lines, so Mode() may differ from what was
// asked.
void CGoOptionDlg::SetMode(int mode) {
    mode_ = mode == kFileMode ? kFileMode : kAddressMode;
    ApplyMode();
}

void CGoOptionDlg::ApplyMode() {
    // Without source lines only an address can be given.
    if (!preset_.sourceLines) mode_ = kAddressMode;
    fileButton_->setEnabled(preset_.sourceLines);
    const bool byFile = mode_ == kFileMode;
    // The two buttons share a parent and so exclude each other. Qt ignores unchecking the checked
    // one of such a group, so in a switch to the file mode it is the next call that clears this
    // button.
    addressButton_->setChecked(!byFile);
    fileButton_->setChecked(byFile);
    fileEdit_->setReadOnly(!byFile);
    fileEdit_->setEnabled(byFile);
    lineEdit_->setReadOnly(!byFile);
    lineEdit_->setEnabled(byFile);
    addressBox_->setEnabled(!byFile);
    referButton_->setEnabled(byFile);
}

// Cancelling the selection keeps the file name already typed, and the line is left for the user to
// enter.
void CGoOptionDlg::OnRefer() {
    CSrcSelectDlg select(this);
    if (select.exec() == QDialog::Accepted) fileEdit_->setText(select.FileName());
}

void CGoOptionDlg::accept() {
    // Built anew for each OK, so handlers set through SetErrors after construction take effect.
    const RunOptionChecks checks(coreFunctions(), errors_);
    // Only the active mode's input is read; text left in the disabled controls can neither fail
    // the check nor change the result.
    const auto address = mode_ == kFileMode
                             ? checks.goLine(fileEdit_->text().toLocal8Bit().toStdString(), lineEdit_->text().toStdString())
                             : checks.goAddress(addressBox_->currentText().toStdString());
    if (!address) return;
    address_ = *address;
    QDialog::accept();
}

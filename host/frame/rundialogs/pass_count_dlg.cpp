/*
 * Asks for a pass count and closes with OK only once RunOptionChecks has accepted the text. The
 * accepted number is kept in count_ for the caller.
 */
#include "host/frame/rundialogs/pass_count_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/run_option_checks.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPassCountDlg::CPassCountDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("Count"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(static_cast<int>(qel::host::kMaxRunOptionText));
    form->addRow(QStringLiteral("Count(1-255):"), edit_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPassCountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPassCountDlg::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void CPassCountDlg::accept() {
    // The checks are built at each OK, so errors_ set after construction are the ones used.
    const auto count =
        qel::host::RunOptionChecks(qel::host::coreFunctions(), errors_).passCount(edit_->text().toStdString());
    // The check has already shown its error. Selecting the text lets the next typing replace it,
    // and count_ keeps its earlier value.
    if (!count) {
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    count_ = *count;
    QDialog::accept();
}

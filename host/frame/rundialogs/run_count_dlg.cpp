/*
 * Asks for a number of steps under a title given by the caller and closes with OK only once
 * RunOptionChecks has accepted the text. The accepted number is kept in count_.
 */
#include "host/frame/rundialogs/run_count_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/run_option_checks.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRunCountDlg::CRunCountDlg(const QString& title, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edit_ = new QLineEdit(this);
    // The same limit at which the checks cut the expression, so plain ASCII text is evaluated
    // whole.
    edit_->setMaxLength(static_cast<int>(qel::host::kMaxRunOptionText));
    form->addRow(QStringLiteral("Number of times:"), edit_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRunCountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRunCountDlg::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void CRunCountDlg::accept() {
    const auto count =
        qel::host::RunOptionChecks(qel::host::coreFunctions(), errors_).runCount(edit_->text().toStdString());
    // The check has already shown its error; the dialog stays open with the typed text and count_
    // unchanged.
    if (!count) {
        edit_->setFocus();
        return;
    }
    count_ = *count;
    QDialog::accept();
}

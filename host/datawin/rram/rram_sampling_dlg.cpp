/*
 * Lets the user type a sampling period: the edit is filled from m_nPeriod when the dialog is first
 * shown, and OK passes the text to RramSamplingCheck, which decides whether the dialog closes. The
 * caller sets m_nPeriod before DoModal() and reads it back once the dialog is accepted.
 */
#include "host/datawin/rram/rram_sampling_dlg.h"

#include "host/datawin/rram/rram_dialog_checks.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CRramSamplingDlg::CRramSamplingDlg(QWidget* parent)
    : QDialog(parent), show_([](int number) { return number ? ERR_DispErrMsg(number) : ERR_DispErrMsg(); }) {
    setWindowTitle(QStringLiteral("Sampling Period"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    period_ = new QLineEdit(this);
    row->addWidget(new QLabel(QStringLiteral("Period(10-10000msec):"), this));
    row->addWidget(period_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRramSamplingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRramSamplingDlg::reject);
    layout->addWidget(buttons);
}

void CRramSamplingDlg::showEvent(QShowEvent* event) {
    // Only the first show fills the edit, so a later show keeps what was typed.
    if (!initialised_) {
        initialised_ = true;
        period_->setText(QString::number(m_nPeriod));
    }
    QDialog::showEvent(event);
}

void CRramSamplingDlg::accept() {
    using Outcome = qel::host::RramSamplingCheck::Outcome;
    const auto result = qel::host::RramSamplingCheck(qel::host::coreFunctions(), show_).accept(period_->text().toStdString());
    if (result.outcome == Outcome::StayOpen) return;
    // Any outcome but StayOpen closes the dialog as accepted, but only Accepted replaces the
    // caller's period.
    if (result.outcome == Outcome::Accepted) m_nPeriod = result.period;
    QDialog::accept();
}

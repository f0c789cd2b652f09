/*
 * Asks for the first and last index of an array under a message from the caller. The members are
 * copied into the controls when the dialog shows and copied back only after OK has passed the
 * range check, so a cancelled dialog leaves them as they were.
 */
#include "host/datawin/dialogs/array_size_dlg.h"

#include "host/datawin/dialogs/cwatch_dialog_checks.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CArraySizeDlg::CArraySizeDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("Set Array Size"));
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("1173"));
    message_->setWordWrap(true);
    layout->addWidget(message_);
    auto* grid = new QGridLayout;
    start_ = new QLineEdit(this);
    start_->setObjectName(QStringLiteral("1176"));
    end_ = new QLineEdit(this);
    end_->setObjectName(QStringLiteral("1177"));
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 0, 0);
    grid->addWidget(start_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End:"), this), 1, 0);
    grid->addWidget(end_, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CArraySizeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CArraySizeDlg::reject);
    layout->addWidget(buttons);
}

// Runs on every show, so text typed earlier but not accepted is replaced by the members' values.
void CArraySizeDlg::showEvent(QShowEvent* event) {
    message_->setText(m_strMessage);
    start_->setText(m_strStart);
    end_->setText(m_strEnd);
    QDialog::showEvent(event);
}

void CArraySizeDlg::accept() {
    const auto range = qel::host::checkArraySize(qel::host::coreFunctions(), errors_, start_->text().toStdString(),
                                                 end_->text().toStdString());
    // A refused range leaves the dialog open with no member changed. Otherwise both forms are
    // kept: the text as typed for the next show, and the numbers the check worked out from it.
    if (!range) return;
    m_strMessage = message_->text();
    m_strStart = start_->text();
    m_strEnd = end_->text();
    m_dwStart = range->start;
    m_dwEnd = range->end;
    QDialog::accept();
}

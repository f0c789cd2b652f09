/*
 * Provides a one-line expression dialog and three variants of it that differ in caption and in the
 * edit field's object name. The text goes from m_strExpression into the field on show and back on
 * OK, with no check in between.
 */
#include "host/datawin/dialogs/cwatch_expression_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CCwatchExpressionDlg::CCwatchExpressionDlg(const QString& caption, const char* editId, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::fromLatin1(editId));
    edit_->setMinimumWidth(260);
    row->addWidget(new QLabel(QStringLiteral("Expression:"), this));
    row->addWidget(edit_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCwatchExpressionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCwatchExpressionDlg::reject);
    layout->addWidget(buttons);
}

// This runs on every show, so a reused dialog starts again from m_strExpression. Selecting the
// text lets typing replace it at once.
void CCwatchExpressionDlg::showEvent(QShowEvent* event) {
    edit_->setText(m_strExpression);
    edit_->selectAll();
    QDialog::showEvent(event);
}

// The member is written here alone, so Cancel leaves the caller's text as it was.
void CCwatchExpressionDlg::accept() {
    m_strExpression = edit_->text();
    QDialog::accept();
}

CAddCwatchDlg::CAddCwatchDlg(QWidget* parent) : CCwatchExpressionDlg(QStringLiteral("Add"), "1010", parent) {}

CAddCwatchPtrDlg::CAddCwatchPtrDlg(QWidget* parent) : CCwatchExpressionDlg(QStringLiteral("Add*"), "1013", parent) {}

CSetCwatchDlg::CSetCwatchDlg(QWidget* parent) : CCwatchExpressionDlg(QStringLiteral("Set"), "1006", parent) {}

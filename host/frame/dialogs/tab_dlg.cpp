/*
 * Lets the user type a tab width as an expression and closes with OK only for 1 to 32. Each show
 * fills the field from m_nTab, and OK evaluates the field back into m_nTab, so a caller sets
 * m_nTab before the dialog runs and reads it afterwards.
 */
#include "host/frame/dialogs/tab_dlg.h"

#include "host/frame/dialogs/expression_value.h"
#include "host/frame/errors/err_functions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CTab::CTab(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TAB"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("TAB(1-32):"), this));
    edit_ = new QLineEdit(this);
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTab::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTab::reject);
    layout->addWidget(buttons);
}

void CTab::OnInitDialog() {
    m_strText = QString::number(m_nTab);
    edit_->setText(m_strText);
}

void CTab::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CTab::OnOK() {
    m_strText = edit_->text();
    const auto value = qel::host::evaluateExpression(m_strText.toStdString(), 10);
    if (!value) {
        ERR_DispErrMsg();
        return;
    }
    m_nTab = std::int32_t(*value);
    if (m_nTab < 1 || m_nTab > 32) {
        ERR_DispErrMsg(kWidthOutOfRange);
        return;
    }
    // Names the base class, because the overridden accept() leads back to OnOK and would recurse
    // without end.
    QDialog::accept();
}

void CTab::accept() { OnOK(); }

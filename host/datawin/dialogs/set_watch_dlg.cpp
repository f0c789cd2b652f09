/*
 * Asks for one number and stays open until SetWatchCheck accepts it or the user cancels. The range
 * kind and radix from the constructor are only stored, then passed to the check along with the
 * text. The result is left in m_lValue; nothing is written to the target here.
 */
#include "host/datawin/dialogs/set_watch_dlg.h"

#include "host/datawin/dialogs/watch_dialog_checks.h"
#include "host/frame/app/core_functions.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CSetWatchDlg::CSetWatchDlg(std::int32_t rangeKind, std::int32_t inputRadix, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()), rangeKind_(rangeKind), radix_(inputRadix) {
    setWindowTitle(QStringLiteral("Set"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    data_ = new QLineEdit(this);
    data_->setObjectName(QStringLiteral("1017"));
    data_->setMinimumWidth(200);
    row->addWidget(new QLabel(QStringLiteral("Data:"), this));
    row->addWidget(data_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetWatchDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetWatchDlg::reject);
    layout->addWidget(buttons);
}

void CSetWatchDlg::accept() {
    // The text is kept even when it is refused, while m_lValue changes only on success.
    m_strValue = data_->text();
    const auto value =
        qel::host::SetWatchCheck(qel::host::coreFunctions(), errors_, rangeKind_, radix_).accept(m_strValue.toStdString());
    // The check has already beeped or shown its error, so the dialog just stays open.
    if (!value) return;
    m_lValue = *value;
    QDialog::accept();
}

/*
 * Edits the startup function's name as one line of text. The constructor reads the stored name
 * through the core, and accept() writes the edited one back; Cancel goes to reject() and writes
 * nothing.
 */
#include "host/frame/rundialogs/startup_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/startup_symbol.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CStartupDlg::CStartupDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Startup"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Read as local 8-bit text, and accept() converts back the same way; the two must stay matched
    // for non-ASCII names to survive.
    edit_ = new QLineEdit(QString::fromLocal8Bit(qel::host::readStartupSymbol(qel::host::coreFunctions()).c_str()),
                          this);
    // What is typed must come back whole from the core's buffer.
    edit_->setMaxLength(static_cast<int>(qel::host::kStartupSymbolBuffer - 1));
    edit_->setMinimumWidth(240);
    form->addRow(QStringLiteral("Function:"), edit_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStartupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStartupDlg::reject);
    layout->addWidget(buttons);
    edit_->setFocus();
}

void CStartupDlg::accept() {
    // Written without any check, so an emptied field stores an empty name.
    qel::host::writeStartupSymbol(qel::host::coreFunctions(), edit_->text().toLocal8Bit().toStdString());
    QDialog::accept();
}

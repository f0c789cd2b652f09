/*
 * Lists the overloads of one function name and hands back the address range of the one picked. The
 * constructor fills entries_ and the list together, accept() copies the picked entry into chosen_,
 * and GetFuncAddr() reads that copy.
 */
#include "host/frame/rundialogs/overloading_dlg.h"

#include "host/frame/app/core_functions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

COverloadingDlg::COverloadingDlg(const QString& functionName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Function Select"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Function:"), this));
    list_ = new QListWidget(this);
    layout->addWidget(list_);
    // Qt keeps override cursors on a stack, so this call needs the matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    entries_ = qel::host::FunctionChoices(qel::host::coreFunctions()).overloads(functionName.toStdString());
    QApplication::restoreOverrideCursor();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(entries_[i].text), list_);
        // The row carries its index into entries_, so accept() finds the entry without comparing
        // texts.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &COverloadingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COverloadingDlg::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &COverloadingDlg::accept);
    layout->addWidget(buttons);
}

void COverloadingDlg::accept() {
    QListWidgetItem* item = list_->currentItem();
    // With no current row or a blank one the dialog stays open.
    if (!item || item->text().isEmpty()) return;
    chosen_ = entries_.at(static_cast<std::size_t>(item->data(Qt::UserRole).toInt()));
    QDialog::accept();
}

int COverloadingDlg::GetFuncAddr(std::uint32_t& start, std::uint32_t& end) const {
    // Without an accepted choice, start and end are left untouched.
    if (!chosen_) return 0;
    start = chosen_->low;
    end = chosen_->high;
    return 1;
}

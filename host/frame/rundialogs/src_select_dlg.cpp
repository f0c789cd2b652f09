/*
 * Lists the program's source files under their native names and keeps the chosen one for the
 * caller. Duplicates are dropped while the list is filled, and accept() stores the shown text in
 * fileName_.
 */
#include "host/frame/rundialogs/src_select_dlg.h"

#include "core/symbols/native_path.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/core_name_list.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CSrcSelectDlg::CSrcSelectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Source"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filename:"), this));
    list_ = new QListWidget(this);
    layout->addWidget(list_);
    // The symbol layer may name one file twice in different cases.
    for (const std::string& name : qel::host::coreNames(qel::host::coreFunctions().LOAD_GetSRCname)) {
        const QString text = QString::fromLocal8Bit(qel::core::toNativePath(name).c_str());
        // This match ignores case, so after "main.c" a later "MAIN.C" is skipped and the first
        // spelling stays.
        if (list_->findItems(text, Qt::MatchFixedString).isEmpty()) list_->addItem(text);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSrcSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSrcSelectDlg::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CSrcSelectDlg::accept);
    layout->addWidget(buttons);
}

void CSrcSelectDlg::accept() {
    QListWidgetItem* item = list_->currentItem();
    // Without a selected row OK does nothing and the dialog stays open.
    if (!item || !item->isSelected()) return;
    // The result is the native name as shown, not the symbol layer's own spelling.
    fileName_ = item->text();
    QDialog::accept();
}

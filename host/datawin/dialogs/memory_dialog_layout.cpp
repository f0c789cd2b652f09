/*
 * Builds the shared body of the memory dialogs: a two-column grid of labels and controls, with a
 * centred button pair below. The form is only a helper that holds pointers. Its widgets are
 * parented to the dialog, so it can be a local in a constructor while they live on.
 */
#include "host/datawin/dialogs/memory_dialog_layout.h"

#include "host/frame/controls/vq_combo_box.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel::host {

MemoryDialogForm::MemoryDialogForm(QDialog* dialog)
    : dialog_(dialog), layout_(new QVBoxLayout(dialog)), grid_(new QGridLayout) {
    // The grid goes in first, so anything a dialog adds to body() lands below the rows, and above
    // the buttons if added before finish().
    layout_->addLayout(grid_);
}

CVqComboBox* MemoryDialogForm::addressRow(const char* label, const char* id) {
    auto* box = new CVqComboBox(CVqComboBox::kAttached, dialog_);
    box->setObjectName(QString::fromLatin1(id));
    box->setMinimumContentsLength(20);
    row(QString::fromLatin1(label), box);
    return box;
}

QWidget* MemoryDialogForm::row(const QString& label, QWidget* control) {
    auto* text = new QLabel(label, dialog_);
    grid_->addWidget(text, rows_, 0);
    grid_->addWidget(control, rows_, 1);
    ++rows_;
    return text;
}

void MemoryDialogForm::finish() {
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), dialog_);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout_->addLayout(buttons);
    // The call is virtual, so a dialog's own accept() runs its checks before anything closes.
    QObject::connect(ok_, &QPushButton::clicked, dialog_, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog_, &QDialog::reject);
}

void fillAddressBox(CVqComboBox* box) {
    // Any answer but 1 counts as failure, and a partly made list is dropped.
    if (box->MakeList(CVqComboBox::kLabels, 0) != 1) {
        box->clear();
        box->setCurrentIndex(-1);
    }
}

}  // namespace qel::host

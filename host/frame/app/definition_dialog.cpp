/*
 * Shows the definition files that a DefinitionFileSelection found and passes the name in the combo
 * box back to it on OK. Refer only fills in that box, so a file picked elsewhere takes the same
 * path through accept as a listed or typed one. The selection is held by reference and must
 * outlive the dialog.
 */
#include "host/frame/app/definition_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qel::host {

DefinitionDialog::DefinitionDialog(const DefinitionFileSelection& selection, QWidget* parent)
    : QDialog(parent), selection_(selection) {
    setWindowTitle(QStringLiteral("Select Definition File"));
    file_ = new QComboBox(this);
    // Editable, so that a name outside the list can be typed or set by refer.
    file_->setEditable(true);
    file_->setMinimumContentsLength(40);
    for (const auto& name : selection.files()) file_->addItem(QString::fromStdString(name));
    nextHide_ = new QCheckBox(QStringLiteral("Next Hide"), this);
    auto* refer = new QPushButton(QStringLiteral("Refer..."), this);
    connect(refer, &QPushButton::clicked, this, &DefinitionDialog::refer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DefinitionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DefinitionDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(file_, 1);
    row->addWidget(refer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(nextHide_);
    layout->addWidget(buttons);
}

void DefinitionDialog::accept() {
    // The selection turns the name into a full path and keeps it with the check state, 1 for
    // checked; nothing is written to the settings here.
    chosen_ = selection_.accept(file_->currentText().toStdString(), nextHide_->isChecked() ? 1 : 0);
    // An empty name keeps the dialog open.
    if (!chosen_) return;
    file_->setEditText(QString::fromStdString(*chosen_));
    QDialog::accept();
}

void DefinitionDialog::refer() {
    QFileDialog dialog(this, QStringLiteral("Select Definition File"), QString(),
                       QStringLiteral("Definition Files (*.def)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("def"));
    // A cancelled file dialog leaves the name already in the box untouched.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        file_->setEditText(dialog.selectedFiles().front());
}

std::optional<std::string> DefinitionDialog::choose(const DefinitionFileSelection& selection) {
    DefinitionDialog dialog(selection);
    // Only OK with a name ends in Accepted, so past this test chosen() holds a path.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace qel::host

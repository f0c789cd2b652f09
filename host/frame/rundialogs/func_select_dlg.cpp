/*
 * Lets the user pick a row of compile units and their files, then optionally a function of that
 * row's unit. Choosing a file in the combo box, or presetting one with SetFileName, goes through
 * lookUp, which selects the matching row; a row change refills the function list. Rows of the two
 * lists are indexes into entries_ and functionEntries_, so each list and its vector must be filled
 * together and in the same order. OK hands both selections to FunctionChoices, and the dialog
 * closes only when that yields a choice.
 */
#include "host/frame/rundialogs/func_select_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// The delegated constructor builds the same controls whatever the template; the id is only
// recorded afterwards.
CFuncSelectDlg::CFuncSelectDlg(std::uint32_t templateId, QWidget* parent) : CFuncSelectDlg(parent) {
    m_nTemplate = templateId;
}

CFuncSelectDlg::CFuncSelectDlg(QWidget* parent) : QDialog(parent), choices_(qel::host::coreFunctions()) {
    setWindowTitle(QStringLiteral("Source"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    sourceBox_ = new CVqComboBox(CVqComboBox::kCreated, this);
    grid->addWidget(new QLabel(QStringLiteral("Source File:"), this), 0, 0, 1, 2);
    grid->addWidget(sourceBox_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Object/Source:"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Func:"), this), 2, 1);
    objects_ = new QListWidget(this);
    functions_ = new QListWidget(this);
    plainSources_ = new QListWidget(this);
    plainSources_->hide();
    objects_->setMinimumWidth(260);
    functions_->setMinimumWidth(200);
    grid->addWidget(objects_, 3, 0);
    grid->addWidget(functions_, 3, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFuncSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFuncSelectDlg::reject);
    layout->addWidget(buttons);

    // The lists are filled and the combo box is cleared before the signals are connected, so that
    // building the dialog starts no look-up and selects no row.
    entries_ = choices_.objectSources();
    for (const auto& entry : entries_) objects_->addItem(QString::fromLocal8Bit(entry.text.c_str()));
    sourceBox_->MakeList(CVqComboBox::kCSourceFiles, 0);
    sourceBox_->setCurrentIndex(-1);

    connect(objects_, &QListWidget::currentRowChanged, this, [this] { fillFunctions(); });
    connect(objects_, &QListWidget::itemDoubleClicked, this, &CFuncSelectDlg::accept);
    connect(functions_, &QListWidget::itemDoubleClicked, this, &CFuncSelectDlg::accept);
    // Activation is also signalled when the current entry is picked again, which the text change
    // below does not report; the look-up then moves on to the next unit listing that file.
    connect(sourceBox_, &QComboBox::textActivated, this,
            [this](const QString& text) { lookUp(text.toLocal8Bit().toStdString()); });
    connect(sourceBox_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { lookUp(text.toLocal8Bit().toStdString()); });
}

// The name is kept even when no row matches, so FileName() returns it until an accepted choice
// replaces it.
void CFuncSelectDlg::SetFileName(const QString& file) {
    choice_.fileName = file.toLocal8Bit().toStdString();
    if (!file.isEmpty()) lookUp(choice_.fileName);
}

void CFuncSelectDlg::lookUp(const std::string& file) {
    if (file.empty()) return;
    const int found =
        qel::host::FunctionChoices::findEntry(entries_, choices_.sourceEntryText(file), objects_->currentRow());
    if (found < 0) return;
    // This refills the function list through currentRowChanged only if the row really changes; the
    // call after it covers a match on the row already selected.
    objects_->setCurrentRow(found);
    fillFunctions();
}

void CFuncSelectDlg::fillFunctions() {
    functions_->clear();
    functionEntries_.clear();
    const int row = objects_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    // A source row carries the id of its compile unit, so it lists the functions of the whole
    // unit, not just those of that file.
    functionEntries_ = choices_.functions(entries_[static_cast<std::size_t>(row)].unit);
    for (std::size_t i = 0; i < functionEntries_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(functionEntries_[i].text), functions_);
        item->setData(Qt::UserRole, functionEntries_[i].id);
    }
}

void CFuncSelectDlg::accept() {
    const int function = functions_->currentRow();
    // A list can have a current row that is not selected, so the function counts only while it is
    // highlighted; otherwise the choice falls back to the source row.
    const qel::host::FunctionEntry* chosen =
        function >= 0 && function < static_cast<int>(functionEntries_.size()) && functions_->currentItem()->isSelected()
            ? &functionEntries_[static_cast<std::size_t>(function)]
            : nullptr;
    const auto choice = choices_.choose(entries_, objects_->currentRow(), chosen);
    if (!choice) return;
    choice_ = *choice;
    QDialog::accept();
}

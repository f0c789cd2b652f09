/*
 * Connects two Qt dialogs to a TaskContextReader, which does the evaluating, target access and
 * error display. The context dialog hands the typed task text to View or Set and puts the returned
 * listing into its list box. For Set it also passes a callback that opens the second dialog, which
 * runs only after the reader has accepted the task. Both dialogs hold the reader by reference, so
 * it must outlive them.
 */
#include "addins/rtos/kernel/task_context_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using qel::rtos::TaskContextReader;

// Builds the widgets by hand, with object names that let them be looked up later. A given task
// only fills the field and sets autoView_; the reading itself waits for showEvent, so an error
// message cannot come up before the dialog does.
CTaskContextDlg::CTaskContextDlg(const TaskContextReader& reader, const QFont& font,
                                 std::optional<std::uint32_t> task, QWidget* parent)
    : QDialog(parent), reader_(reader) {
    setObjectName(QStringLiteral("CTaskContextDlg"));
    setWindowTitle(QStringLiteral("Context"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Task ID:")));
    taskId_ = new QLineEdit;
    taskId_->setObjectName(QStringLiteral("4054"));
    taskId_->setMaxLength(5);
    row->addWidget(taskId_);
    auto* view = new QPushButton(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("4055"));
    auto* set = new QPushButton(QStringLiteral("Set.."));
    set->setObjectName(QStringLiteral("4057"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    // As the default button, Close is what Enter triggers in the id field, not View.
    close->setDefault(true);
    row->addWidget(view);
    row->addWidget(set);
    row->addWidget(close);
    layout->addLayout(row);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("4056"));
    list_->setFont(font);
    list_->setMinimumSize(QFontMetrics(font).averageCharWidth() * 40, QFontMetrics(font).height() * 16);
    layout->addWidget(list_);
    connect(view, &QPushButton::clicked, this, &CTaskContextDlg::OnView);
    connect(set, &QPushButton::clicked, this, &CTaskContextDlg::OnSet);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (task) {
        taskId_->setText(QString::number(*task));
        autoView_ = true;
    }
}

void CTaskContextDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (autoView_) {
        // Cleared before OnView, so hiding and showing the dialog again, or a nested show event
        // while an error is displayed, does not run View a second time.
        autoView_ = false;
        OnView();
    }
}

void CTaskContextDlg::OnView() { Fill(reader_.View(taskId_->text().toStdString())); }

// The callback runs inside reader_.Set, so capturing this is enough. Cancel returns no choice:
// nothing is written, but the list is still refilled with the current registers.
void CTaskContextDlg::OnSet() {
    Fill(reader_.Set(taskId_->text().toStdString(),
                     [this](std::uint32_t task) -> std::optional<std::pair<int, std::uint32_t>> {
                         CSetContextDataDlg dialog(reader_, task, this);
                         if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                         // The choice must be copied out here, because the dialog is a local
                         // object and ends with the callback.
                         return std::pair{dialog.ChosenRegister(), dialog.ChosenValue()};
                     }));
}

void CTaskContextDlg::Fill(const std::string& listing) {
    list_->clear();
    for (const std::string& line : qel::rtos::listingLines(listing)) list_->addItem(QString::fromStdString(line));
}

CSetContextDataDlg::CSetContextDataDlg(const TaskContextReader& reader, std::uint32_t task, QWidget* parent)
    : QDialog(parent), reader_(reader) {
    setObjectName(QStringLiteral("CSetContextDataDlg"));
    setWindowTitle(QStringLiteral("Set Context Data"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Task ID:")), 0, 0);
    auto* id = new QLabel(QString::number(task));
    id->setObjectName(QStringLiteral("4060"));
    layout->addWidget(id, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Register:")), 1, 0);
    registers_ = new QComboBox;
    registers_->setObjectName(QStringLiteral("4059"));
    for (const int reg : reader.SettableRegisters(task)) {
        // The register number travels as item data because list positions skip unsaved registers.
        // With only R0 and R2 saved besides PC and FLG, position 1 holds register 2.
        registers_->addItem(QString::fromLatin1(TaskContextReader::RegisterName(reg)), reg);
    }
    registers_->setCurrentIndex(0);
    layout->addWidget(registers_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Value:")), 2, 0);
    valueText_ = new QLineEdit;
    valueText_->setObjectName(QStringLiteral("4058"));
    layout->addWidget(valueText_, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Ok goes to the override below, so the value is checked before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetContextDataDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 3, 0, 1, 2);
}

// Closes the dialog only with a checked value. register_ and value_ are set together just before
// the base accept, so a caller that sees Accepted reads a matching pair.
void CSetContextDataDlg::accept() {
    const int reg = registers_->currentData().toInt();
    const auto value = reader_.CheckValue(reg, valueText_->text().toStdString());
    if (!value) return;  // the error was shown; the dialog stays open
    register_ = reg;
    value_ = *value;
    QDialog::accept();
}

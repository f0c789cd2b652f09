/*
 * Shows a ToolBarCustomizer as two lists and turns button clicks into edits of it. An edit reads
 * the selected rows, asks the customizer, refills both lists if it accepted, and ends in
 * changed(), which passes the new ids to the owner or beeps. List rows serve directly as indexes
 * into the customizer's lists, so the widgets must be refilled after an accepted edit before a row
 * is read again.
 */
#include "host/frame/toolbar/toolbar_customize_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qel::host {

namespace {

QListWidget* makeList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QPushButton* makeButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is auto-default unless told otherwise and would take over the
    // Enter key when focused. Turning that off leaves Enter to the one button made default, Close.
    button->setAutoDefault(false);
    return button;
}

void fill(QListWidget* list, const ToolBarButtons& ids, const ToolBarCustomizer& customizer) {
    list->clear();
    for (const std::uint32_t id : ids) {
        // Passing the list as parent appends the item and gives the list ownership, so row n shows
        // ids[n].
        auto* item = new QListWidgetItem(QString::fromStdString(customizer.label(id)), list);
        item->setData(Qt::UserRole, id);
    }
}

}  // namespace

ToolBarCustomizeDialog::ToolBarCustomizeDialog(ToolBarCustomizer customizer, ToolBarCustomizePorts ports,
                                               QWidget* parent)
    : QDialog(parent), customizer_(std::move(customizer)), ports_(std::move(ports)) {
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    available_ = makeList("available", this);
    current_ = makeList("current", this);
    addButton_ = makeButton("&Add ->", "add", this);
    removeButton_ = makeButton("<- &Remove", "remove", this);
    upButton_ = makeButton("Move &Up", "moveUp", this);
    downButton_ = makeButton("Move &Down", "moveDown", this);
    auto* close = makeButton("&Close", "close", this);
    auto* resetButton = makeButton("R&eset", "reset", this);
    auto* helpButton = makeButton("&Help", "help", this);
    close->setDefault(true);

    auto* availableLabel = new QLabel(QStringLiteral("A&vailable toolbar buttons:"), this);
    availableLabel->setBuddy(available_);
    auto* currentLabel = new QLabel(QStringLiteral("&Toolbar buttons:"), this);
    currentLabel->setBuddy(current_);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(addButton_);
    middle->addWidget(removeButton_);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    for (QPushButton* button : {close, resetButton, helpButton}) right->addWidget(button);
    right->addStretch();
    right->addWidget(upButton_);
    right->addWidget(downButton_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(currentLabel, 0, 2);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(current_, 1, 2);
    grid->addLayout(right, 1, 3);

    connect(addButton_, &QPushButton::clicked, this, &ToolBarCustomizeDialog::add);
    connect(removeButton_, &QPushButton::clicked, this, &ToolBarCustomizeDialog::remove);
    connect(upButton_, &QPushButton::clicked, this, [this] { move(true); });
    connect(downButton_, &QPushButton::clicked, this, [this] { move(false); });
    connect(resetButton, &QPushButton::clicked, this, &ToolBarCustomizeDialog::reset);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (ports_.help) ports_.help(kHelpTopic);
    });
    // accept() ends in the virtual done(), as does reject() on Escape, so both ways of closing
    // hand the owner the final buttons.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // These signals also fire while refill() clears and selects, when the lists may be half
    // filled; updateButtons() only reads rows and counts, and refill() calls it again at the end.
    connect(available_, &QListWidget::currentRowChanged, this, &ToolBarCustomizeDialog::updateButtons);
    connect(current_, &QListWidget::currentRowChanged, this, &ToolBarCustomizeDialog::updateButtons);
    refill(-1);
}

bool ToolBarCustomizeDialog::shiftHeld() const {
    return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
}

void ToolBarCustomizeDialog::refill(int selected) {
    // The row has to be read before fill() clears the list. If the last of five rows (row 4) was
    // just added to the bar, four rows remain and min(4, 3) selects row 3; a row of -1 becomes 0.
    const int availableRow = available_->currentRow();
    fill(available_, customizer_.available(), customizer_);
    fill(current_, customizer_.current(), customizer_);
    // The separator stays offered, so a row always remains to select.
    available_->setCurrentRow(std::min(std::max(availableRow, 0), available_->count() - 1));
    // Passing -1 selects nothing in the current list, so the next add() goes to the end.
    if (selected >= 0 && selected < current_->count()) current_->setCurrentRow(selected);
    updateButtons();
}

void ToolBarCustomizeDialog::updateButtons() {
    const int row = current_->currentRow();
    addButton_->setEnabled(available_->currentRow() >= 0);
    removeButton_->setEnabled(row >= 0);
    // The first row cannot go up and the last cannot go down: with three buttons and row 2
    // selected, 2 + 1 < 3 is false.
    upButton_->setEnabled(row > 0);
    downButton_->setEnabled(row >= 0 && row + 1 < current_->count());
}

void ToolBarCustomizeDialog::changed(bool accepted) {
    if (!accepted) {
        QApplication::beep();
        return;
    }
    if (ports_.changed) ports_.changed(customizer_.current());
}

void ToolBarCustomizeDialog::add() {
    const int from = available_->currentRow();
    const int row = current_->currentRow();
    // After the selected button, so that adding one after another keeps
    // their order; at the end when none is selected.
    const std::size_t at = row < 0 ? customizer_.current().size() : std::size_t(row) + 1;
    // With row 2 of five selected, at is 3, and refilling with 3 selects the new button, so the
    // next one goes to 4. With no selection at is 5, the end.
    const bool accepted = from >= 0 && customizer_.add(std::size_t(from), at, shiftHeld());
    if (accepted) refill(int(at));
    changed(accepted);
}

void ToolBarCustomizeDialog::remove() {
    const int row = current_->currentRow();
    const bool accepted = row >= 0 && customizer_.remove(std::size_t(row), shiftHeld());
    // The button after the removed one moves into its row and gets selected. Removing row 3 of
    // four leaves three, so min(3, 2) selects the new last row; removing the only button gives -1,
    // no selection.
    if (accepted) refill(std::min(row, int(customizer_.current().size()) - 1));
    changed(accepted);
}

void ToolBarCustomizeDialog::move(bool up) {
    const int row = current_->currentRow();
    const bool accepted = row >= 0 && (up ? customizer_.moveUp(std::size_t(row), shiftHeld())
                                          : customizer_.moveDown(std::size_t(row), shiftHeld()));
    // The selection follows the moved button, so repeated clicks carry the same one along.
    if (accepted) refill(up ? row - 1 : row + 1);
    changed(accepted);
}

void ToolBarCustomizeDialog::reset() {
    customizer_.reset();
    refill(-1);
    changed(true);
}

// Runs even when nothing was edited, so the owner's changed port must accept a list equal to the
// one it has. The port is called before QDialog::done() hides the dialog and signals its end.
void ToolBarCustomizeDialog::done(int result) {
    // The end of the customisation: a bar left with separators only gets
    // its defaults back.
    if (ports_.changed) ports_.changed(customizer_.finish());
    QDialog::done(result);
}

}  // namespace qel::host

/*
 * Shows a command list and its entry form as Qt dialogs over a CommandListModel. The model owns
 * the entries and the selection; the list widget is only a picture of them. Each change goes to
 * the model first, and refill then redraws the rows and the button states. Row clicks travel the
 * other way, through currentRowChanged into the model. The edits stay in memory until accept saves
 * them.
 */
#include "host/frame/lists/command_list_dialog.h"

#include "host/frame/lists/custom_commands.h"
#include "platform/ui/ui_services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qel::host::lists {
namespace {

QPushButton* button(const QString& text, const char* id, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

}  // namespace

// kind is kept as a reference, so it must outlive the dialog; the two kinds passed in by the
// public constructors are namespace constants.
CCustomWindowEntryDlg::CCustomWindowEntryDlg(const ListKind& kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setWindowTitle(kind.entryCaption);
    path_ = new QLineEdit(this);
    path_->setObjectName("1115");
    // The limit holds for setText as well as for typing, so a longer path from setValues or refer
    // is cut to 255 characters.
    path_->setMaxLength(int(kMaxPath));
    // Made in the order of the dialog's control list, which Tab follows.
    auto* refer = button("Refer...", "1105", this);
    // The local button hides the method of the same name, hence the explicit this.
    connect(refer, &QPushButton::clicked, this, [this] { this->refer(); });
    title_ = new QLineEdit(this);
    title_->setObjectName("1106");
    title_->setMaxLength(int(kMaxTitle));
    menu_ = new QCheckBox("Set menu bar", this);
    menu_->setObjectName("1107");
    // The box is made for both kinds and merely hidden, so setValues can set it without a check.
    menu_->setVisible(kind.hasMenuFlag);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(refer);
    auto* form = new QFormLayout;
    form->addRow("File path:", pathRow);
    form->addRow("Title:", title_);
    form->addRow(QString(), menu_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CCustomWindowEntryDlg::setValues(const QString& title, const QString& path, bool inMenu) {
    title_->setText(title);
    path_->setText(path);
    // inMenu_ is held apart from the box: inMenu() reports this value until accept copies the box
    // over it.
    inMenu_ = inMenu;
    menu_->setChecked(inMenu);
}

QString CCustomWindowEntryDlg::title() const { return title_->text(); }
QString CCustomWindowEntryDlg::path() const { return path_->text(); }

void CCustomWindowEntryDlg::accept() {
    // Returning without the base call keeps the dialog open, so a confirmed entry has both a title
    // and a path.
    if (title_->text().isEmpty() || path_->text().isEmpty()) {
        ui::uiServices().beep();
        return;
    }
    // A script command's flag stays as its caller set it.
    if (kind_.hasMenuFlag) inMenu_ = menu_->isChecked();
    QDialog::accept();
}

void CCustomWindowEntryDlg::refer() {
    // For custom windows this gives "Files(*.p);;All files (*)"; Qt splits the choices at ";;".
    const QString filter = QString("%1;;All files (*)").arg(kind_.fileFilter);
    const QString file = QFileDialog::getOpenFileName(this, windowTitle(), path_->text(), filter);
    // A cancelled file dialog returns an empty name, and both fields stay as they were.
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    path_->setText(info.absoluteFilePath());
    // Only the last suffix goes, so "/m/load.v2.p" suggests the title "load.v2". It replaces a
    // title already typed.
    title_->setText(info.completeBaseName());
}

CCustomWindowListDlg::CCustomWindowListDlg(const ListKind& kind, const std::filesystem::path& profile,
                                           bool macroEngineLoaded, QWidget* parent)
    : QDialog(parent), model_(kind, profile), macroEngineLoaded_(macroEngineLoaded) {
    setWindowTitle(kind.listCaption);
    // The default runs the entry dialog modally; setEntryEditor can put another answer in its
    // place.
    editEntry_ = [](CCustomWindowEntryDlg& dialog) { return dialog.exec() == QDialog::Accepted; };
    list_ = new QListWidget(this);
    list_->setObjectName("1108");
    auto* close = button("Close", "1", this);
    run_ = button("Run", "1109", this);
    edit_ = button("Edit", "1110", this);
    auto* add = button("Add", "1111", this);
    delete_ = button("Delete", "1112", this);
    up_ = button("Up", "1113", this);
    down_ = button("Down", "1114", this);
    run_->setVisible(kind.canRun);
    close->setDefault(true);

    auto* column = new QVBoxLayout;
    for (QPushButton* b : {close, run_, edit_, add, delete_, up_, down_}) column->addWidget(b);
    column->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(column);

    // accept is virtual, so this reaches the override below, which saves. Escape goes to
    // QDialog::reject, which is not overridden, and leaves the file as it was.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(run_, &QPushButton::clicked, this, [this] { run(); });
    connect(edit_, &QPushButton::clicked, this, [this] { edit(); });
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { edit(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports -1 when no row is current; it has to become nullopt before the cast to an
        // unsigned index.
        model_.select(row < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(row)));
        updateButtons();
    });

    model_.load();
    refill();
    // A list that takes the focus first would select its first item; the
    // dialog opens with nothing selected.
    close->setFocus();
}

void CCustomWindowListDlg::refill() {
    // Without the blocker, clear would report row -1 and wipe the model's selection before it is
    // read below. The blocked signals also mean that updateButtons has to be called by hand.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const auto& entry : model_.entries()) list_->addItem(QString::fromStdString(entry.shown));
    if (const auto selected = model_.selection()) list_->setCurrentRow(int(*selected));
    updateButtons();
}

void CCustomWindowListDlg::updateButtons() {
    const ButtonState state = model_.buttons(macroEngineLoaded_);
    run_->setEnabled(state.run);
    // These four share one state: they need a selection and nothing else, so Up stays enabled on
    // the first row, where a move does nothing.
    for (QPushButton* b : {edit_, delete_, up_, down_}) b->setEnabled(state.edit);
}

void CCustomWindowListDlg::add() {
    // Checked before the dialog opens, so nobody fills in an entry that the model would then
    // refuse.
    if (model_.entries().size() >= kMaxEntries) {
        ui::uiServices().beep();
        return;
    }
    const auto dialog = makeEntryDialog();
    // A new entry starts with the menu mark set; without the menu box that value goes through
    // unchanged.
    dialog->setValues({}, {}, true);
    if (!editEntry_(*dialog)) return;
    model_.add(makeEntry(dialog->title().toStdString(), dialog->path().toStdString(), dialog->inMenu()));
    refill();
}

void CCustomWindowListDlg::edit() {
    const auto selected = model_.selection();
    if (!selected) return;
    // The reference points into the model's vector, so it is read only before replaceSelected
    // changes that entry.
    const ListEntry& entry = model_.entries()[*selected];
    const auto dialog = makeEntryDialog();
    dialog->setValues(QString::fromStdString(entry.title()), QString::fromStdString(entry.path), entry.inMenu());
    if (!editEntry_(*dialog)) return;
    model_.replaceSelected(makeEntry(dialog->title().toStdString(), dialog->path().toStdString(), dialog->inMenu()));
    refill();
}

// This virtual call is how add and edit get the entry form that fits the list without knowing its
// kind.
std::unique_ptr<CCustomWindowEntryDlg> CCustomWindowListDlg::makeEntryDialog() {
    return std::make_unique<CCustomWindowEntryDlg>(this);
}

std::unique_ptr<CCustomWindowEntryDlg> CScriptCommandListDlg::makeEntryDialog() {
    return std::make_unique<CScriptCommandEntryDlg>(this);
}

void CCustomWindowListDlg::remove() {
    model_.removeSelected();
    refill();
}

void CCustomWindowListDlg::move(int step) {
    model_.moveSelected(step);
    refill();
}

void CCustomWindowListDlg::run() {
    // The kind is tested again because run is public and can be called without the button. The
    // list stays open afterwards.
    if (const auto selected = model_.selection(); selected && model_.kind().canRun) {
        runCustomWindow(model_.entries()[*selected].path);
    }
}

void CCustomWindowListDlg::accept() {
    model_.save();
    QDialog::accept();
}

}  // namespace qel::host::lists

/*
 * Lays out the page's lists, key field and buttons and keeps them in step with a CShortcutKeyPage,
 * which holds the bindings. Choosing a category refills the command list, and choosing a command
 * shows its keys. An edit goes to the page first; the lists are then rebuilt from it and follow()
 * updates the buttons. Items carry their command id or hot key as user data, so actions work from
 * that and not from the displayed text.
 */
#include "host/frame/customize/shortcut_page_widget.h"

#include "host/frame/customize/shortcut_hot_key_ctrl.h"
#include "host/frame/lists/command_list_dialog.h"
#include "host/frame/app/vqb_core_app.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace qel::host::customize {
namespace {

QTreeWidget* list(const char* id, const QStringList& columns, QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(id);
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels(columns);
    return tree;
}

QPushButton* button(const char* text, const char* id, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

QTreeWidgetItem* keyRow(const ShortcutRow& row, bool full) {
    auto* item = full ? new QTreeWidgetItem({QString::fromStdString(row.key), QString::fromStdString(row.category),
                                             QString::fromStdString(row.menu)})
                      : new QTreeWidgetItem({QString::fromStdString(row.key)});
    // The hot key travels with column 0 in both forms of the row, so deletion can take an item
    // from either list.
    item->setData(0, Qt::UserRole, row.hotKey);
    return item;
}

}  // namespace

ShortcutPageWidget::ShortcutPageWidget(CShortcutKeyPage& page, QWidget* parent) : QWidget(parent), page_(page) {
    category_ = new QComboBox(this);
    category_->setObjectName("1197");
    // Filled before the signals are connected, so the first entry does not trigger fillMenu()
    // while the other widgets are still missing.
    for (const auto& category : page_.categories()) category_->addItem(QString::fromStdString(category.name));
    menu_ = list("1195", {"Menu"}, this);
    menu_->setHeaderHidden(true);
    key_ = new CShortcutHotKeyCtrl(this);
    key_->setObjectName("1203");
    current_ = list("1199", {"Current Setting"}, this);
    current_->setHeaderHidden(true);
    current_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    keys_ = list("1196", {"Key", "Category", "Menu"}, this);
    for (int c = 0; c < 3; ++c) keys_->setColumnWidth(c, 100);
    add_ = button("ADD", "1201", this);
    delete_ = button("DEL", "1202", this);
    auto* save = button("Save...", "1198", this);
    auto* load = button("Load...", "1200", this);
    auto* scripts = button("Script Command...", "1240", this);
    auto* windows = button("Custom Window...", "1241", this);
    // Custom windows need the macro engine to run in.
    windows->setVisible(vqbApp().GetYBEngineDllInstance() != nullptr);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Category:", this), 0, 0);
    grid->addWidget(category_, 1, 0);
    grid->addWidget(menu_, 2, 0, 4, 1);
    grid->addWidget(new QLabel("Key:", this), 0, 1);
    grid->addWidget(key_, 1, 1);
    grid->addWidget(new QLabel("Current Key Assign:", this), 2, 1);
    grid->addWidget(current_, 3, 1);
    grid->addWidget(add_, 4, 1);
    grid->addWidget(delete_, 5, 1);
    grid->addWidget(new QLabel("Current Shortcut Key List:", this), 6, 0, 1, 2);
    grid->addWidget(keys_, 7, 0, 1, 2);
    auto* files = new QHBoxLayout;
    files->addWidget(scripts);
    files->addWidget(windows);
    files->addStretch();
    files->addWidget(save);
    files->addWidget(load);
    grid->addLayout(files, 8, 0, 1, 2);

    connect(category_, &QComboBox::currentIndexChanged, this, [this] { fillMenu(); });
    connect(menu_, &QTreeWidget::currentItemChanged, this, [this] {
        fillCurrent();
        follow();
    });
    connect(current_, &QTreeWidget::itemSelectionChanged, this, [this] { follow(); });
    connect(keys_, &QTreeWidget::itemSelectionChanged, this, [this] { follow(); });
    // The key field raises this on a press it can bind, after its hot-key code is set, so follow()
    // sees the new code.
    connect(key_, &QKeySequenceEdit::editingFinished, this, [this] { follow(); });
    keys_->header()->setSectionsClickable(true);
    connect(keys_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The direction flips on every header click, also when the click moves to another column.
        ascending_ = !ascending_;
        sortColumn_ = column;
        fillKeys();
    });
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    connect(delete_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(save, &QPushButton::clicked, this, [this] {
        QString chosen;
        const QString file = QFileDialog::getSaveFileName(
            this, "Save", {}, "Shortcut Key Data (*.sck);;Shortcut Key List(not loadable) (*.txt)", &chosen);
        if (file.isEmpty()) return;
        // A name typed without a suffix gets one from the chosen filter: "keys" becomes "keys.txt"
        // under the list filter and "keys.sck" otherwise. The suffix matters because exportFile()
        // picks the format by it.
        const bool hasSuffix = !QFileInfo(file).suffix().isEmpty();
        exportTo(hasSuffix ? file : file + (chosen.contains("*.txt") ? ".txt" : ".sck"));
    });
    connect(scripts, &QPushButton::clicked, this, [this] { editList(false); });
    connect(windows, &QPushButton::clicked, this, [this] { editList(true); });
    connect(load, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, "Open", {}, "Shortcut Key Data (*.sck)");
        if (!file.isEmpty()) importFrom(file);
    });
    // The connections above react only to later changes, so the first contents are filled in by
    // hand.
    fillMenu();
    fillKeys();
    follow();
}

void ShortcutPageWidget::fillMenu() {
    menu_->clear();
    const int index = category_->currentIndex();
    if (index >= 0 && std::size_t(index) < page_.categories().size()) {
        for (const auto& command : page_.categories()[std::size_t(index)].commands) {
            auto* item = new QTreeWidgetItem({QString::fromStdString(command.name)});
            item->setData(0, Qt::UserRole, command.command);
            menu_->addTopLevelItem(item);
        }
    }
    menu_->resizeColumnToContents(0);
    fillCurrent();
    follow();
}

void ShortcutPageWidget::editList(bool customWindows) {
    const std::filesystem::path profile = vqbApp().ProfilePath();
    const bool engineLoaded = vqbApp().GetYBEngineDllInstance() != nullptr;
    std::unique_ptr<lists::CCustomWindowListDlg> dialog;
    if (customWindows) dialog = std::make_unique<lists::CCustomWindowListDlg>(profile, engineLoaded, this);
    else dialog = std::make_unique<lists::CScriptCommandListDlg>(profile, engineLoaded, this);
    if (dialog->exec() != QDialog::Accepted) return;
    // The dialog was given the profile, so the category is read again from there before the lists
    // are refilled. The key list needs it too, since its Menu column takes names from the
    // categories. The page's bindings are not touched.
    page_.replaceCategory(customWindows ? customWindowCategory(profile) : scriptCommandCategory(profile));
    fillMenu();
    fillKeys();
    if (customWindows && customWindowsChanged) customWindowsChanged();
}

void ShortcutPageWidget::fillKeys() {
    keys_->clear();
    auto rows = page_.rows();
    // The rows arrive ordered by key name, and the sort is stable, so rows that tie in the chosen
    // column stay in that order. A negative column leaves the order as it came.
    if (sortColumn_ >= 0) sortShortcutRows(rows, page_.table(), sortColumn_, ascending_);
    for (const auto& row : rows) keys_->addTopLevelItem(keyRow(row, true));
    keys_->resizeColumnToContents(0);
    keys_->resizeColumnToContents(1);
}

void ShortcutPageWidget::fillCurrent() {
    current_->clear();
    if (const QTreeWidgetItem* item = menu_->currentItem()) {
        for (const auto& row : page_.keysOf(std::uint16_t(item->data(0, Qt::UserRole).toUInt())))
            current_->addTopLevelItem(keyRow(row, false));
    }
}

// Adding needs a key and a command; deleting needs a selection in either key list. A handler that
// can change one of these has to end here, or the buttons go stale.
void ShortcutPageWidget::follow() {
    add_->setEnabled(key_->hotKey() != 0 && menu_->currentItem() != nullptr);
    delete_->setEnabled(!current_->selectedItems().isEmpty() || !keys_->selectedItems().isEmpty());
}

void ShortcutPageWidget::add() {
    const QTreeWidgetItem* item = menu_->currentItem();
    const int index = category_->currentIndex();
    // Repeats the button's condition and adds the category, whose id is stored with the binding.
    if (!item || key_->hotKey() == 0 || index < 0) return;
    page_.assign(key_->hotKey(), std::uint16_t(item->data(0, Qt::UserRole).toUInt()),
                 page_.categories()[std::size_t(index)].id, key_->GetKeyFlags());
    fillKeys();
    fillCurrent();
    follow();
}

void ShortcutPageWidget::removeSelected() {
    const auto selectedCurrent = current_->selectedItems();
    const auto selectedKeys = keys_->selectedItems();
    // A selection under the current command wins over one in the full key list.
    const QTreeWidgetItem* item = !selectedCurrent.isEmpty() ? selectedCurrent.front()
                                  : !selectedKeys.isEmpty()  ? selectedKeys.front()
                                                             : nullptr;
    if (!item) return;
    // The hot key is read before the refills, which delete the items `item` points to.
    page_.remove(item->data(0, Qt::UserRole).toUInt());
    fillKeys();
    fillCurrent();
    follow();
}

// Reads the rows back from the widget instead of from the page, so a text export keeps the order
// the user sorted them into.
std::vector<ShortcutRow> ShortcutPageWidget::shownRows() const {
    std::vector<ShortcutRow> rows;
    for (int i = 0; i < keys_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = keys_->topLevelItem(i);
        rows.push_back({item->data(0, Qt::UserRole).toUInt(), item->text(0).toStdString(),
                        item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return rows;
}

bool ShortcutPageWidget::exportTo(const QString& file) {
    return page_.exportFile(file.toStdString(), shownRows());
}

bool ShortcutPageWidget::importFrom(const QString& file) {
    // A failed import leaves the page unchanged, so the lists still match it. The command list
    // does not depend on bindings and is left alone.
    if (!page_.importFile(file.toStdString())) return false;
    fillKeys();
    fillCurrent();
    follow();
    return true;
}

}  // namespace qel::host::customize

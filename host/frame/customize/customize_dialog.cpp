/*
 * Builds the tabbed sheet and moves values between its widgets and the page models. pageChanged
 * builds a page on its first display; buildPage fills the widgets from the model and leaves a
 * closure in takers_ that copies them back. checkPage runs that closure before it asks the sheet
 * for a verdict, so the check sees what is on screen. accept stores the sheet's pages first and
 * takes the shortcut keys after them; reject cancels the shortcut edits and stores no sheet page.
 */
#include "host/frame/customize/customize_dialog.h"

#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/controls/spin_button_ctrl.h"
#include "host/frame/customize/shortcut_page_widget.h"
#include "host/frame/lists/custom_commands.h"

#include "host/frame/dialogs/folder_select_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/user_files.h"
#include "host/frame/shortcuts/startup_shortcuts.h"
#include "platform/ui/ui_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qel::host::customize {
namespace {

QLineEdit* field(const std::string& text, const char* id, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(id);
    return edit;
}

QCheckBox* box(const char* text, bool on, const char* id, QWidget* parent) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(id);
    check->setChecked(on);
    return check;
}

std::string text(const QLineEdit* edit) { return edit->text().toStdString(); }

// A "Refer..." button whose folder dialog, when confirmed, replaces the
// field's text.
QPushButton* referFolderButton(QLineEdit* edit, const char* id, const char* title, QWidget* parent) {
    auto* refer = new QPushButton("Refer...", parent);
    refer->setObjectName(id);
    // The title is captured as a pointer, so it has to outlive the button, as a string literal
    // does. The field is the connection's context object, so a click does nothing once the field
    // is gone.
    QObject::connect(refer, &QPushButton::clicked, edit, [edit, title] {
        CFolderSelectDlg chooser(title, edit->text().toLocal8Bit().constData());
        if (chooser.DoModal() == CFolderSelectDlg::kOk) edit->setText(chooser.GetPathName());
    });
    return refer;
}

// The number field with its spin control on its right.
QHBoxLayout* withSpin(QLineEdit* edit, const char* id, SpinRange range, QWidget* parent) {
    auto* spin = new CSpinButtonCtrl(edit, range, parent);
    spin->setObjectName(id);
    return CSpinButtonCtrl::attach(edit, spin);
}

QHBoxLayout* withButton(QWidget* edit, QWidget* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

// Moves a list's selection by the keys the search-path list knows; other
// keys go on to the list.
class ListKeys final : public QObject {
public:
    // The list is both parent and watched object, so the filter is deleted with it and needs no
    // other owner.
    explicit ListKeys(QListWidget* list) : QObject(list), list_(list) { list->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress) return false;
        std::optional<ListKey> key;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageUp: key = ListKey::PageUp; break;
        case Qt::Key_PageDown: key = ListKey::PageDown; break;
        case Qt::Key_Home: key = ListKey::Home; break;
        case Qt::Key_End: key = ListKey::End; break;
        case Qt::Key_Left:
        case Qt::Key_Up: key = ListKey::Up; break;
        case Qt::Key_Right:
        case Qt::Key_Down: key = ListKey::Down; break;
        default: return false;
        }
        // currentRow is -1 with nothing selected, which becomes nullopt. With 5 rows and row 4
        // selected, Down gives 4 again.
        const int row = list_->currentRow();
        const auto moved = movedSelection(*key, row >= 0 ? std::optional<std::size_t>(row) : std::nullopt,
                                          std::size_t(list_->count()));
        if (moved) list_->setCurrentRow(int(*moved));
        // The key is consumed even when nothing moves, as with Up and no selection; otherwise the
        // list would apply its own handling.
        return true;
    }

private:
    QListWidget* list_;
};

// The face name need not end in a zero within its field.
QString faceName(const FontDescription& font) {
    return QString::fromUtf8(font.faceName, qsizetype(strnlen(font.faceName, sizeof font.faceName)));
}

// The tab of the shortcut keys comes before the sheet's pages.
constexpr int kShortcutTab = 0;
constexpr int kFirstSheetTab = 1;

// Tab 1 is sheet page 0 and tab 5 is page 4. The shortcut tab must not be passed: 0 - 1 becomes a
// huge std::size_t, so callers compare with kShortcutTab first.
std::size_t pageOf(int tab) { return std::size_t(tab - kFirstSheetTab); }

}  // namespace

CustomizeDialog::CustomizeDialog(QWidget* parent, const AddInWindowTable* addIns)
    : QDialog(parent), addIns_(addIns), ownPrompt_(std::make_unique<QtPromptPort>(this)), prompt_(ownPrompt_.get()) {
    setWindowTitle("Customize");
    tabs_ = new QTabWidget(this);
    // Pages are made when first shown: a page never shown reads and writes
    // nothing.
    for (const char* title : {"Shortcut Key", "Download", "Font", "Path", "Tool Entry", "Other"}) {
        // An empty widget holds the tab's place until pageChanged swaps in the real page at the
        // same index.
        tabs_->addTab(new QWidget(tabs_), title);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { help(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    // The first tab is built by a direct call, because the signal is connected only on the next
    // line; adding the tabs above therefore ran no page code.
    pageChanged(0);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
}

// Serves the user's tab changes and the first call from the constructor. The page being left is
// checked before current_ moves on, so a failure can still put the old tab back.
void CustomizeDialog::pageChanged(int index) {
    if (switching_) return;
    if (index != current_ && current_ != kShortcutTab && sheet_.shown(pageOf(current_)) &&
        !checkPage(pageOf(current_))) {
        // Putting the tab back emits currentChanged again; switching_ makes that nested call
        // return at once instead of checking the same page a second time.
        switching_ = true;
        tabs_->setCurrentIndex(current_);
        switching_ = false;
        return;
    }
    current_ = index;
    const bool made = index == kShortcutTab ? shortcuts_ != nullptr : sheet_.shown(pageOf(index));
    if (!made) {
        QWidget* page = index == kShortcutTab ? buildShortcutPage() : buildPage(pageOf(index));
        // The title is read before the placeholder goes, since deleting the widget removes its
        // tab. The removal can also move the current index to a neighbour, so it is set back, with
        // switching_ holding off the calls this causes.
        const QString title = tabs_->tabText(index);
        switching_ = true;
        delete tabs_->widget(index);
        tabs_->insertTab(index, page, title);
        tabs_->setCurrentIndex(index);
        switching_ = false;
        // A page made later may need more room than the ones before it.
        resize(size().expandedTo(sizeHint()));
    }
}

bool CustomizeDialog::checkPage(std::size_t index) {
    takeValues(index);
    const auto failed = sheet_.leave(index);
    if (!failed) return true;
    // The check names the failing field by number, which is also its object name. 1225 is a list
    // and not a QLineEdit, so a search path that cannot be joined is answered with the beep alone.
    if (auto* edit = tabs_->widget(int(index) + kFirstSheetTab)->findChild<QLineEdit*>(QString::number(*failed))) {
        edit->selectAll();
        edit->setFocus();
    }
    ERR_Beep();
    return false;
}

void CustomizeDialog::takeValues(std::size_t index) {
    // Empty for a page that was not built, so the loop in accept can run over the whole sheet.
    if (takers_[index]) takers_[index]();
}

// Order matters: values are taken from the built pages, the page in front is checked, the sheet
// checks and stores, and only then are the shortcut keys accepted. A failure at either check
// leaves the dialog open with no sheet page stored.
void CustomizeDialog::accept() {
    for (std::size_t i = 0; i < CustomizeSheet::kPageCount; ++i) takeValues(i);
    std::optional<int> failed;
    // From the shortcut tab no sheet page is in front: the first one stands
    // in, every shown page having been checked when it was left.
    const std::size_t current = current_ != kShortcutTab ? pageOf(current_) : 0;
    if (current_ != kShortcutTab && !checkPage(current)) return;
    if (!sheet_.accept(current, failed)) return;
    acceptShortcuts();
    QDialog::accept();
}

void CustomizeDialog::reject() {
    if (shortcuts_) shortcuts_->cancel();
    QDialog::reject();
}

void CustomizeDialog::acceptShortcuts() {
    // Asks to save only when the page's accept returns true. By then the edits have been accepted,
    // so No just leaves the user's shortcut file unwritten.
    if (!shortcuts_ || !shortcuts_->accept()) return;
    if (ui::uiServices().messageBox("Shortcut key setting is changed. Save this setting?", "Customize",
                                    ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) {
        return;
    }
    const std::filesystem::path& profile = vqbApp().ProfilePath();
    vqbApp().Shortcuts().SaveShortcutKeys(userFileToWrite(profile, userShortcutFileName(profile)));
}

// Gathers the categories in the order the model receives them: option menus, add-in windows,
// custom windows if the YBEngine module is loaded, script commands. The dialog owns the model, and
// shortcuts_ has to be set before the widget is made from it.
QWidget* CustomizeDialog::buildShortcutPage() {
    const std::filesystem::path profile = vqbApp().ProfilePath();
    std::vector<ShortcutCategory> categories = optionMenuCategories(vqbApp().GetVqbGuiDllInstance(), addIns_);
    if (addIns_) std::ranges::move(addInCategories(*addIns_), std::back_inserter(categories));
    if (vqbApp().GetYBEngineDllInstance()) categories.push_back(customWindowCategory(profile));
    categories.push_back(scriptCommandCategory(profile));
    shortcuts_ = std::make_unique<CShortcutKeyPage>(vqbApp().Shortcuts(), std::move(categories));
    auto* page = new ShortcutPageWidget(*shortcuts_, tabs_);
    // The member is read when the call comes, not now: the constructor builds this page before an
    // owner can have called setCustomWindowsChanged.
    page->customWindowsChanged = [this] {
        if (customWindowsChanged_) customWindowsChanged_();
    };
    return page;
}

void CustomizeDialog::help() {
    constexpr int kShortcutKeyHelp = 1540;
    const int context =
        current_ == kShortcutTab ? kShortcutKeyHelp : sheet_.show(pageOf(current_)).helpContext();
    ui::uiServices().showHelp(context);
}

// Makes one sheet page: sheet_.show loads the model on first use, the widgets start from its
// values, and takers_[index] is set to carry them back. The closures hold a reference to the model
// and plain widget pointers, which works because the sheet keeps the page it made and returns the
// same one later.
QWidget* CustomizeDialog::buildPage(std::size_t index) {
    auto* page = new QWidget(tabs_);
    auto* form = new QFormLayout(page);
    // These numbers have to match the ones in CustomizeSheet::show; otherwise the reference casts
    // below throw std::bad_cast.
    switch (index) {
    case 0: {
        auto& model = dynamic_cast<CDownloadPage&>(sheet_.show(0));
        auto* group = new QButtonGroup(page);
        int id = 1219;
        for (const char* label : {"Enable (with confirmation)", "Enable (without confirmation)", "Disable"}) {
            auto* radio = new QRadioButton(label, page);
            radio->setObjectName(QString::number(id));
            // The button ids run from 1219 - 1219 = 0 to 1221 - 1219 = 2, so the checked id is the
            // autoDownload value itself.
            group->addButton(radio, id - 1219);
            form->addRow(id == 1219 ? "Auto Download:" : "", radio);
            ++id;
        }
        // A value outside 0 to 2 has no button, so no choice is marked; checkedId is then -1 and
        // the taker below turns it into 0.
        if (auto* chosen = group->button(model.autoDownload)) chosen->setChecked(true);
        auto* count = field(model.fileCount, "1222", page);
        form->addRow("Number of Files (1-16) :", withSpin(count, "1209", {1, 16}, page));
        auto* remove = box("Remove the file name from the MRU file list when error occured.", model.removeFailed,
                           "1300", page);
        form->addRow(remove);
        takers_[0] = [&model, group, count, remove] {
            model.autoDownload = std::max(0, group->checkedId());
            model.fileCount = text(count);
            model.removeFailed = remove->isChecked();
        };
        break;
    }
    case 1: {
        auto& model = dynamic_cast<CTabFontPage&>(sheet_.show(1));
        auto* tab = field(model.tab, "1223", page);
        form->addRow("TAB(1-32) :", withSpin(tab, "1224", {1, 32}, page));
        auto* name = new QLabel(faceName(model.font), page);
        name->setObjectName("1260");
        auto* size = new QLabel(QString::number(model.points), page);
        size->setObjectName("1261");
        auto* choose = new QPushButton("Font...", page);
        choose->setObjectName("1259");
        connect(choose, &QPushButton::clicked, page, [this, &model, name, size] {
            // prompt_ is read at the click, so a port set after the page was built is the one
            // asked. No answer leaves the font and both labels as they were.
            const auto chosen = prompt_->chooseFont(model.font);
            if (!chosen) return;
            // The choice goes into the model at once, which is why the taker below carries the TAB
            // field alone. Points come in tenths: 120 becomes 12, and a fraction is dropped.
            model.chooseFont(chosen->font, chosen->pointTenths / 10);
            name->setText(faceName(model.font));
            size->setText(QString::number(model.points));
        });
        form->addRow("Font:", name);
        form->addRow("Size:", size);
        auto* chooseRow = new QHBoxLayout;
        chooseRow->addWidget(choose);
        chooseRow->addStretch(1);
        form->addRow(QString(), chooseRow);
        takers_[1] = [&model, tab] { model.tab = text(tab); };
        break;
    }
    case 2: {
        auto& model = dynamic_cast<CPathPage&>(sheet_.show(2));
        auto* list = new QListWidget(page);
        list->setObjectName("1225");
        for (const auto& folder : model.folders) list->addItem(QString::fromStdString(folder));
        auto* add = new QPushButton("Add...", page);
        add->setObjectName("137");
        auto* remove = new QPushButton("Delete", page);
        remove->setObjectName("135");
        auto* removeAll = new QPushButton("Delete All", page);
        removeAll->setObjectName("136");
        auto follow = [list, remove, removeAll] {
            remove->setEnabled(list->currentRow() >= 0 && list->count() > 0);
            removeAll->setEnabled(list->count() > 0);
        };
        // Shows model.folders again after a change. The list is what takers_[2] reads back, so a
        // change made in the model alone would be lost at the next take. follow is called
        // outright, since no row signal comes when the current row stays at -1.
        auto refill = [&model, list, follow](std::optional<std::size_t> selected) {
            list->clear();
            for (const auto& folder : model.folders) list->addItem(QString::fromStdString(folder));
            list->setCurrentRow(selected ? int(*selected) : -1);
            follow();
        };
        connect(list, &QListWidget::currentRowChanged, page, follow);
        new ListKeys(list);
        // WidgetShortcut limits the key to the list having focus, so Delete in the folder fields
        // still edits text. It clicks the button, and a disabled button ignores the click.
        auto* deleteKey = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(deleteKey, &QShortcut::activated, remove, &QPushButton::click);
        // The list and fields are taken into the model first, then the model is changed and shown
        // again. The chooser starts at the last folder listed, and a folder holding ';' is refused
        // with a beep.
        connect(add, &QPushButton::clicked, page, [&model, refill, this] {
            takeValues(2);
            CFolderSelectDlg chooser("Select Path", model.folders.empty() ? "" : model.folders.back().c_str());
            if (chooser.DoModal() != CFolderSelectDlg::kOk) return;
            if (model.addFolder(chooser.GetPathName().toStdString()) == CPathPage::Added::Refused) ERR_Beep();
            refill(model.folders.size() - 1);
        });
        connect(remove, &QPushButton::clicked, page, [&model, list, refill, this] {
            takeValues(2);
            // removeFolder answers with the row to select next, or nullopt once the list is empty,
            // which refill turns into -1.
            if (list->currentRow() >= 0) refill(model.removeFolder(std::size_t(list->currentRow())));
        });
        connect(removeAll, &QPushButton::clicked, page, [&model, refill, this] {
            if (ui::uiServices().messageBox("Do you really delete all?", "Delete All", ui::Buttons::OkCancel,
                                            ui::Icon::Question) != ui::Answer::Ok) {
                return;
            }
            takeValues(2);
            model.folders.clear();
            refill(std::nullopt);
        });
        follow();
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {add, remove, removeAll}) buttons->addWidget(b);
        form->addRow("File Search Path", list);
        form->addRow(QString(), buttons);
        auto* watch = field(model.watchPointFolder, "1264", page);
        auto* referWatch = referFolderButton(watch, "1262", "Save C/ASM Watch Point to...", page);
        auto* same = box("Use the same directory as the absolute module file.", model.watchPointsWithProgram, "1255",
                         page);
        watch->setEnabled(!model.watchPointsWithProgram);
        referWatch->setEnabled(!model.watchPointsWithProgram);
        // The ticked box locks the folder field and its button but keeps the text, so unticking
        // offers the same folder again. While it is ticked, CPathPage::store writes an empty
        // folder.
        connect(same, &QCheckBox::toggled, watch, [watch, referWatch](bool on) {
            watch->setEnabled(!on);
            referWatch->setEnabled(!on);
        });
        auto* other = field(model.otherFolder, "1257", page);
        auto* referOther = referFolderButton(other, "1263", "Save Other Settings to...", page);
        form->addRow("Watch Points :", withButton(watch, referWatch));
        form->addRow(same);
        form->addRow("Other Settings :", withButton(other, referOther));
        takers_[2] = [&model, list, watch, same, other] {
            model.folders.clear();
            for (int i = 0; i < list->count(); ++i) model.folders.push_back(list->item(i)->text().toStdString());
            model.watchPointFolder = text(watch);
            model.watchPointsWithProgram = same->isChecked();
            model.otherFolder = text(other);
        };
        break;
    }
    case 3: {
        auto& model = dynamic_cast<CToolEntryPage&>(sheet_.show(3));
        auto* folder = field(model.makeFolder, "1226", page);
        auto* command = field(model.makeCommand, "1228", page);
        auto* editor = field(model.editor, "1095", page);
        auto* arguments = field(model.editorArguments, "1098", page);
        arguments->setPlaceholderText(kEditorArgumentHint);
        auto* referFolder = referFolderButton(folder, "1091", "Select Directory", page);
        auto* referEditor = new QPushButton("Refer...", page);
        referEditor->setObjectName("1168");
        connect(referEditor, &QPushButton::clicked, page, [page, editor] {
            const QString file = QFileDialog::getOpenFileName(page, "Select Editor", editor->text());
            // A cancelled file dialog returns an empty string, and the field keeps its text.
            if (!file.isEmpty()) editor->setText(file);
        });
        form->addRow("Make Directory:", withButton(folder, referFolder));
        form->addRow("Make Command:", command);
        form->addRow("Editor Path:", withButton(editor, referEditor));
        form->addRow("Editor Argument:", arguments);
        takers_[3] = [&model, folder, command, editor, arguments] {
            model.makeFolder = text(folder);
            model.makeCommand = text(command);
            model.editor = text(editor);
            model.editorArguments = text(arguments);
        };
        break;
    }
    default: {
        auto& model = dynamic_cast<COtherPage&>(sheet_.show(4));
        struct Row {
            const char* label;
            bool* value;
            const char* id;
        };
        // The order counts: boxes is filled from this table, and the code below picks entries 2,
        // 5, 6 and 8 by position. A row put in before them shifts those numbers.
        const Row rows[] = {
            {"Confirm whether closing this application or not.", &model.confirmClose, "1229"},
            {"Close this application when an error occurs.", &model.closeOnError, "1230"},
            {"Stop your emulator when closing this application.", &model.stopEmulator, "1231"},
            {"Hide path-name in Program/Source Windows.", &model.hidePath, "1232"},
            {"Try to keep your display mode in Program Window.", &model.keepDisplayMode, "1233"},
            {"Execute two or more VQxx in same time.", &model.multiBoot, "1235"},
            {"Save commands history in Script Window.", &model.saveHistory, "1236"},
            {"Warn to update the target program.", &model.warnUpdate, "1289"},
            {"Display labels in Address combo-box.", &model.displayLabels, "1297"},
        };
        std::vector<std::pair<QCheckBox*, bool*>> boxes;
        for (const Row& row : rows) {
            auto* check = box(row.label, *row.value, row.id, page);
            form->addRow(check);
            boxes.emplace_back(check, row.value);
        }
        // A hidden row keeps its check box, so the taker still copies the loaded value back to the
        // model.
        form->setRowVisible(boxes[2].first, model.stopEmulatorShown);
        form->setRowVisible(boxes[5].first, model.multiBootShown);
        auto* history = field(model.historyCount, "1265", page);
        auto* labels = field(model.labelCount, "1299", page);
        form->addRow("Number of Commands (0 - 100) :", withSpin(history, "1258", {0, 100}, page));
        form->addRow("Number of labels (0 - 30000) :", withSpin(labels, "1298", {0, 30000}, page));
        // A count can be edited only while its box is ticked: the state is set here once and then
        // follows the toggled signals.
        history->setEnabled(model.saveHistory);
        labels->setEnabled(model.displayLabels);
        connect(boxes[6].first, &QCheckBox::toggled, history, &QWidget::setEnabled);
        connect(boxes[8].first, &QCheckBox::toggled, labels, &QWidget::setEnabled);
        // boxes is copied into the closure, as the local vector ends with this call; its pointers
        // lead to the model's own members.
        takers_[4] = [&model, boxes, history, labels] {
            for (const auto& [check, value] : boxes) *value = check->isChecked();
            model.historyCount = text(history);
            model.labelCount = text(labels);
        };
        break;
    }
    }
    return page;
}

}  // namespace qel::host::customize

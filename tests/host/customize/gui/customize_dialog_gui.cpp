// The Customize sheet under the offscreen platform over the real core and
// target GUI libraries: a page's check on leaving, the fields that follow
// their boxes, OK writing only the pages that were shown, and Help without
// a help file. Grabbed to build/test-artifacts.
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/spin_button_ctrl.h"
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/customize/shortcut_hot_key_ctrl.h"
#include "host/frame/customize/shortcut_page_widget.h"
#include "host/frame/shortcuts/shortcut_file.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/commands/qt_prompt_port.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/case_folder.h"
#include "tests/support/font_advances.h"
#include "tests/support/loaded_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace qel::host::customize::test {

// The faces the font dialog lists: the list that holds DejaVu Sans Mono.
QStringList faceList(QFontDialog& dialog) {
    // The dialog has several list views, so the right one is recognised by its contents instead of
    // by its position or name.
    for (auto* list : dialog.findChildren<QListView*>()) {
        QStringList entries;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            entries << list->model()->index(row, 0).data().toString();
        if (entries.contains(QStringLiteral("DejaVu Sans Mono"))) return entries;
    }
    // Empty when no list holds that face. Callers check for it, since a loop over no faces would
    // pass without testing anything.
    return {};
}

// Answers the font dialog for a person: each call takes the next answer.
class AnsweringPrompt final : public PromptPort {
public:
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    // Notes the starting font before answering, so a cancelled call is recorded as well. An empty
    // answer in the queue and an exhausted queue both act as Cancel.
    std::optional<FontChoice> chooseFont(const FontDescription& start) override {
        starts.push_back(start);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<FontChoice>> answers;
    std::vector<FontDescription> starts;
};

// Drives the real dialog through its widgets. Qt Test runs the slots in the order they are
// declared, and they share one settings file, one application object and one record of UI calls. A
// slot that changes something a later one reads puts it back, and calls are counted against the
// number recorded before.
class CustomizeSheetWindow : public QObject {
    Q_OBJECT

private:
    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    ::qel::test::CaseFolder folder_{"qelvar-customize-gui-"};
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::filesystem::path profile_;

    // Saves a picture of the widget, creating the folder when needed. A failed QVERIFY here marks
    // the test as failed but returns only from this helper, so the calling slot runs on.
    static void save(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(widget.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name)));
    }

private slots:
    // Runs once before the first slot, so the settings written by one slot are still there for the
    // next.
    void initTestCase() {
        QVERIFY(core_);
        QVERIFY(gui_);
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nCONF=1\n";
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(profile_);
        // The program folder starts as the folder that holds the settings. The help file is looked
        // for there later, so a slot that moves it must set it back.
        vqbApp().SetProgramFolder(folder_.path());
        coreFunctions().ENV_SetInitFile(profile_.c_str());
        ERR_Init();
    }

    void cleanupTestCase() {
        // The application drops the handles here, before the test object and its library members
        // are destroyed.
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        ui::installUiServices(nullptr);
    }

    void aPageWithAFailingCheckStaysInFront() {
        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTabWidget* tabs = dialog.tabs();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Shortcut Key"));
        // The Shortcut Key page comes first, so the tabs sit one higher than the page numbers of
        // CustomizeSheet: Download is page 0 there and tab 1 here.
        tabs->setCurrentIndex(1);
        // Widgets are found by their object names. For a checked field that name is also the
        // number reported when its value is refused.
        auto* count = tabs->currentWidget()->findChild<QLineEdit*>("1222");
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("4"));
        count->setText("17");
        const int beeps = ui_->beeps();
        // 17 is over the limit of 16, so the change of tab is taken back: Download stays in front,
        // one beep sounds and the text is selected, ready to be typed over.
        tabs->setCurrentIndex(5);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(ui_->beeps(), beeps + 1);
        QCOMPARE(count->selectedText(), QStringLiteral("17"));

        count->setText("08");
        // "08" is a valid 8, so leaving now succeeds and the Path page comes up.
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 3);
        QWidget* path = tabs->currentWidget();
        QVERIFY2(!path->findChild<QPushButton*>("136")->isEnabled(), "nothing to delete");
        QVERIFY(!path->findChild<QPushButton*>("135")->isEnabled());
        QVERIFY2(!path->findChild<QLineEdit*>("1264")->isEnabled(), "watch points go with the program");
        // The box ties the watch point folder to the program's. Clearing it opens the field, and
        // ticking it again restores the state that is stored at the end.
        path->findChild<QCheckBox*>("1255")->setChecked(false);
        QVERIFY(path->findChild<QLineEdit*>("1264")->isEnabled());
        path->findChild<QCheckBox*>("1255")->setChecked(true);
        // Going straight from tab 3 to tab 5 skips Tool Entry, and the Font page was not visited
        // either. That is why their keys must be missing after OK.
        tabs->setCurrentIndex(5);
        QCOMPARE(tabs->currentIndex(), 5);
        QWidget* other = tabs->currentWidget();
        auto* labels = other->findChild<QCheckBox*>("1297");
        auto* labelCount = other->findChild<QLineEdit*>("1299");
        QVERIFY(labelCount->isEnabled());
        labels->setChecked(false);
        QVERIFY(!labelCount->isEnabled());
        labelCount->setText("30001");  // not looked at while labels are off
        save(dialog, "customize-other.png");

        // Called directly instead of clicking OK. It checks the page in front and then stores
        // every page that was shown.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const settings::PrivateProfile stored(profile_);
        QCOMPARE(stored.getInt("Recent File", "FileNum", 0), 8);
        QCOMPARE(stored.getInt("AddressCombobox", "DisplayItems", 1), 0);
        // The count of 30001 was neither refused nor stored, because the label box is off. Only
        // the switch itself, 0, reaches the file.
        QVERIFY(!stored.find("AddressCombobox", "DisplayItemsCount"));
        QVERIFY2(!stored.find("TOOL", "MAKE_DIR"), "the Tool Entry page was never shown");
        QVERIFY(!stored.find("INIT", "TAB"));
        QCOMPARE(stored.getInt("Other", "SaveWpWithAbs", 0), 1);
    }

    // Feeds key events straight to the field and checks two values: the combination it holds and
    // the flags of the last key press. Before any key both are 0.
    void theKeyFieldKeepsTheFlagsOfTheLastKeyDown() {
        CShortcutHotKeyCtrl field;
        QCOMPARE(field.GetKeyFlags(), 0u);
        QCOMPARE(field.hotKey(), 0u);
        struct Case {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            quint32 scanCode;
            bool repeat;
            std::uint32_t hotKey;
            std::uint32_t flags;
        };
        // The combination has the key code in its low byte and the modifiers above it: Ctrl+F5 is
        // 0x200 + 0x74 and Alt+X is 0x400 + 0x58. Left carries 0x800 unless it comes from the
        // keypad. The flags hold the scan code in bits 16 to 23, with 0x01000000 for that same
        // Left and 0x40000000 for a repeat, so 0x2D repeated gives 0x402D0000.
        const Case cases[] = {
            {Qt::Key_Left, Qt::NoModifier, 0x4B, false, 0x825, 0x014B0000},
            {Qt::Key_Left, Qt::KeypadModifier, 0x4B, false, 0x025, 0x004B0000},
            {Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, 0x4C, false, 0x265, 0x004C0000},
            {Qt::Key_F5, Qt::ControlModifier, 0x3F, false, 0x274, 0x003F0000},
            {Qt::Key_X, Qt::AltModifier, 0x2D, false, 0x458, 0x002D0000},
            {Qt::Key_X, Qt::AltModifier, 0x2D, true, 0x458, 0x402D0000},
        };
        for (const auto& c : cases) {
            // The event is built by hand because the flags depend on its scan code and repeat
            // mark, which QTest::keyClick does not let a test choose.
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString(), c.repeat);
            QCoreApplication::sendEvent(&field, &press);
            QCOMPARE(field.hotKey(), c.hotKey);
            QCOMPARE(field.GetKeyFlags(), c.flags);
            QCOMPARE(field.keySequence().count(), 1);
        }
        // A modifier alone keeps the combination held.
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 0x2A, 0, 0);
        QCoreApplication::sendEvent(&field, &shift);
        QCOMPARE(field.hotKey(), 0x458u);
        // The flags follow the Shift press with its scan code 0x2A, although the combination is
        // still Alt+X from before.
        QCOMPARE(field.GetKeyFlags(), 0x002A0000u);
    }

    void theShortcutPageAssignsImportsAndCancels() {
        // Appended, so the settings of the earlier slots stay. These two entries fill the Script
        // Command category.
        std::ofstream(profile_, std::ios::app) << "[Script Command]\nCount=2\n0=- Build,build.scr\n1=+ Run,run.scr\n";
        ShortcutKeys& app = vqbApp().Shortcuts();
        app.table().clear();
        // The table is keyed by the combination: modifier 2 in the high byte and 'B', 0x42, in the
        // low byte make 0x242.
        app.table()[0x242] = CAccelData(40257, 40256, 'B', 2, 0);
        app.BuildAccelTable();
        // A copy, taken before the dialog opens, to prove at the end that Cancel leaves the
        // application's keys alone.
        const ShortcutTable before = app.table();

        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(!app.accelTable(), "keys typed into the page are no shortcuts");
        QWidget* page = dialog.tabs()->currentWidget();
        auto* category = page->findChild<QComboBox*>("1197");
        auto* menu = page->findChild<QTreeWidget*>("1195");
        auto* field = page->findChild<CShortcutHotKeyCtrl*>("1203");
        auto* keys = page->findChild<QTreeWidget*>("1196");
        auto* add = page->findChild<QPushButton*>("1201");
        QVERIFY(category && menu && field && keys && add);
        QCOMPARE(category->currentText(), QStringLiteral("Main Menu"));
        QCOMPARE(menu->topLevelItem(0)->text(0), QStringLiteral("Load Module..."));
        QCOMPARE(category->itemText(category->count() - 1), QStringLiteral("Script Command"));
        // Script commands are the last category. Each entry is shown by its number and its label,
        // so "0=- Build,build.scr" appears as "Script Command 0 (Build)", without the leading mark
        // and the file.
        category->setCurrentIndex(category->count() - 1);
        QCOMPARE(menu->topLevelItemCount(), 2);
        QCOMPARE(menu->topLevelItem(0)->text(0), QStringLiteral("Script Command 0 (Build)"));
        QVERIFY2(!add->isEnabled(), "no key yet");

        // Add needs both a command and a key. With the command selected, typing Ctrl+F5 is what
        // enables the button.
        menu->setCurrentItem(menu->topLevelItem(0));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F5, Qt::ControlModifier);
        QVERIFY(add->isEnabled());
        add->click();
        menu->setCurrentItem(menu->topLevelItem(1));
        // The same key goes to the second command. A combination can belong to one command only,
        // so it moves: the list holds the first key and Ctrl+F5, two rows, not three.
        QTest::keyClick(field, Qt::Key_F5, Qt::ControlModifier);
        add->click();
        QCOMPARE(keys->topLevelItemCount(), 2);
        QCOMPARE(keys->topLevelItem(1)->text(0), QStringLiteral("Ctrl+F5"));
        QCOMPARE(keys->topLevelItem(1)->text(2), QStringLiteral("Script Command 1 (Run)"));
        QCOMPARE(page->findChild<QTreeWidget*>("1199")->topLevelItemCount(), 2);
        save(dialog, "customize-shortcut.png");

        const auto wrong = folder_.path() / "wrong.sck";
        // Starts from the valid bytes of an empty table and alters one, which is enough for the
        // import to refuse the file.
        auto bytes = encodeShortcuts({});
        bytes[6] = 'X';
        std::ofstream(wrong, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto shown = dialog.shortcutPage()->table();
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        // A refused import answers false and shows one message. The page's table and its visible
        // list must both stay as they were.
        QVERIFY(!static_cast<ShortcutPageWidget*>(page)->importFrom(QString::fromStdString(wrong.string())));
        QCOMPARE(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), boxes + 1);
        QVERIFY(dialog.shortcutPage()->table() == shown);
        QCOMPARE(keys->topLevelItemCount(), 2);

        // A script command added behind the page shows once the list was edited.
        std::ofstream(profile_) << "[Script Command]\nCount=3\n0=- Build,build.scr\n1=+ Run,run.scr\n2=+ Flash,flash.scr\n";
        // The click below opens a modal dialog and returns only when that closes. The zero timer
        // is set first, so it fires inside the dialog's own event loop and accepts it.
        QTimer::singleShot(0, [] {
            if (auto* list = qobject_cast<QDialog*>(QApplication::activeModalWidget())) list->accept();
        });
        page->findChild<QPushButton*>("1240")->click();
        // The page reads the commands again after the edit and keeps its category, so the third
        // one shows at once.
        QCOMPARE(menu->topLevelItemCount(), 3);
        QCOMPARE(menu->topLevelItem(2)->text(0), QStringLiteral("Script Command 2 (Flash)"));

        dialog.reject();
        // Cancel drops everything assigned in the page. The application has its single key back
        // and its accelerators, taken away while the dialog was open, work again.
        QVERIFY(app.table() == before);
        QVERIFY(app.accelTable());
        QCOMPARE(app.accelTable()->entries.size(), std::size_t(1));
    }

    // Keys saved at OK go beside the settings; the program's folder, shared
    // by every user of the build, stays as it was.
    void savedKeysGoBesideTheSettingsNotIntoTheProgramFolder() {
        const auto program = folder_.path() / "bin";
        std::filesystem::create_directories(program);
        // A new, empty folder stands in as the program's, so a single file written there is enough
        // to fail the check at the end.
        vqbApp().SetProgramFolder(program);
        // With no save folder set, the keys are expected beside the settings file.
        settings::PrivateProfile(profile_).putString("OTHER", "DefaultSavePath", "");
        const auto saved = folder_.path() / "userkey.sck";
        // Removed first, so that a successful read below can come only from the file written by
        // this OK.
        std::filesystem::remove(saved);
        ShortcutKeys& app = vqbApp().Shortcuts();
        app.table().clear();
        app.BuildAccelTable();

        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* page = dialog.tabs()->currentWidget();
        auto* menu = page->findChild<QTreeWidget*>("1195");
        auto* field = page->findChild<CShortcutHotKeyCtrl*>("1203");
        auto* add = page->findChild<QPushButton*>("1201");
        QVERIFY(menu && field && add);
        menu->setCurrentItem(menu->topLevelItem(0));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F6, Qt::ControlModifier);
        add->click();
        save(dialog, "customize-shortcut-saved.png");
        // Queued before accept, because the question about saving the keys is asked and answered
        // inside that call.
        ui_->queueAnswer(ui::Answer::Yes);
        dialog.accept();
        // Set back at once, before the checks that could end the slot early, since later slots
        // expect the program folder to be this one.
        vqbApp().SetProgramFolder(folder_.path());

        QCOMPARE(app.table().size(), std::size_t(1));
        ShortcutTable written;
        // The reader's result tests false when the file was read, so the negation here means
        // success. The keys read back must equal those now in the application.
        QVERIFY(!readShortcutFile(saved, written));
        QVERIFY(written == app.table());
        QVERIFY2(std::filesystem::is_empty(program), "something was written into the program's folder");
    }

    void theDataWindowsMenusListTheirCommands() {
        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* page = dialog.tabs()->currentWidget();
        auto* category = page->findChild<QComboBox*>("1197");
        auto* menu = page->findChild<QTreeWidget*>("1195");
        QVERIFY(category && menu);
        // Reads the rows afresh on each call, since the tree is refilled whenever the category
        // changes.
        auto texts = [menu] {
            QStringList shown;
            for (int i = 0; i < menu->topLevelItemCount(); ++i) shown << menu->topLevelItem(i)->text(0);
            return shown;
        };
        category->setCurrentIndex(category->findText("Call Stack Window"));
        QCOMPARE(texts(), (QStringList{"Font...", "Jump", "New window"}));
        // Each row carries its command number as user data. That number, not the text, ties the
        // row to a command.
        QCOMPARE(menu->topLevelItem(2)->data(0, Qt::UserRole).toUInt(), 42601u);
        save(dialog, "customize-shortcut-call-stack.png");
        // Every data window's menu has commands, the program window's too.
        for (const char* name : {"Program Window", "Register Window", "Memory Window", "Dump Window",
                                 "RAM Monitor Window", "ASM Watch Window", "C Watch Window", "Local Window",
                                 "File Local Window", "Global Window", "Script Window"}) {
            category->setCurrentIndex(category->findText(name));
            // A name missing from the box makes findText give -1, which clears the selection.
            // Comparing the text catches that before the row count is looked at.
            QVERIFY2(category->currentText() == name, name);
            QVERIFY2(menu->topLevelItemCount() > 0, name);
        }
        dialog.reject();
    }

    void helpAsksForThePageInFront() {
        CustomizeDialog dialog;
        // The record is shared by all slots, so the two calls made here are found by counting on
        // from the number already there.
        const auto before = ui_->callsOf(ui::UiCall::Kind::Help).size();
        dialog.help();
        dialog.tabs()->setCurrentIndex(3);
        dialog.help();
        const auto asked = ui_->callsOf(ui::UiCall::Kind::Help);
        QCOMPARE(asked.size(), before + 2);
        // The recorder keeps the help topic in the percent member. The first call came from tab 0
        // and asked for 1540, the second from tab 3 for 1560.
        QCOMPARE(asked[before].percent, 1540);
        QCOMPARE(asked[before + 1].percent, 1560);
        dialog.tabs()->setCurrentIndex(1);
        save(dialog, "customize-download.png");

        dialog.tabs()->setCurrentIndex(4);
        QWidget* tools = dialog.tabs()->currentWidget();
        // The hint shows in the empty field and tells the user which marks stand for the file name
        // and the line number.
        QCOMPARE(tools->findChild<QLineEdit*>("1098")->placeholderText(),
                 QStringLiteral("Filename = %F  Number = %L"));
        QVERIFY(tools->findChild<QPushButton*>("1091"));
        QVERIFY(tools->findChild<QPushButton*>("1168"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(dialog, "customize-tool-entry.png");
    }

    void thePathListPagesByTenAndDeletesByKey() {
        std::string path;
        // The separator goes in front of each folder but the first. One at the end would be split
        // into an extra, empty entry.
        for (int i = 0; i < 25; ++i) path += (i ? ";/src/part" : "/src/part") + std::to_string(i);
        coreFunctions().LOAD_Init();
        // The path is set before the dialog exists, because the page takes its folders from the
        // core.
        QVERIFY(coreFunctions().LOAD_SetSearchPath(path.c_str()));
        CustomizeDialog dialog;
        dialog.tabs()->setCurrentIndex(3);
        auto* list = dialog.tabs()->currentWidget()->findChild<QListWidget*>("1225");
        QVERIFY(list);
        QCOMPARE(list->count(), 25);
        // Starts without a selection, so the first Page Down must land on row 9, the end of the
        // first ten.
        list->setCurrentRow(-1);
        struct Step {
            Qt::Key key;
            int row;
        };
        // Left and Right act like Up and Down in this list: Left at row 0 stays there and Right
        // goes on to row 1. Page Down from 19 stops at the last row, 24.
        const Step steps[] = {{Qt::Key_PageDown, 9}, {Qt::Key_PageDown, 19}, {Qt::Key_PageDown, 24},
                              {Qt::Key_PageUp, 14},  {Qt::Key_Home, 0},      {Qt::Key_Left, 0},
                              {Qt::Key_Right, 1},    {Qt::Key_End, 24},     {Qt::Key_Down, 24}};
        for (const Step& step : steps) {
            QTest::keyClick(list, step.key);
            QCOMPARE(list->currentRow(), step.row);
        }
        // Delete removes the selected folder as the Delete button does.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        list->setFocus();
        // Deletes the last of 25 folders. No row moves up into its place, so the selection falls
        // back to the new last one, 23.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->count(), 24);
        QCOMPARE(list->currentRow(), 23);
        dialog.reject();
        // Cancel keeps the page's deletion from the core, which still holds the long path. It is
        // emptied here for the slots that follow.
        QVERIFY(coreFunctions().LOAD_SetSearchPath(""));
    }

    // Each "Refer..." asks for a folder under its own title, starting at the
    // field's folder; a confirmed folder replaces the field, a cancelled one
    // leaves it; the watch-point button follows the "same directory" box.
    void thePathPageReferButtonsFillTheirFields() {
        const auto watchFolder = folder_.path() / "watch";
        const auto otherFolder = folder_.path() / "other";
        std::filesystem::create_directories(watchFolder);
        std::filesystem::create_directories(otherFolder);
        // Gives the Other Settings field a folder to start from, which the second folder request
        // must then pass on.
        settings::PrivateProfile(profile_).putString("OTHER", "DefaultSavePath", folder_.path().string());
        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.tabs()->setCurrentIndex(3);
        QWidget* page = dialog.tabs()->currentWidget();
        auto* same = page->findChild<QCheckBox*>("1255");
        auto* watch = page->findChild<QLineEdit*>("1264");
        auto* other = page->findChild<QLineEdit*>("1257");
        auto* referWatch = page->findChild<QPushButton*>("1262");
        auto* referOther = page->findChild<QPushButton*>("1263");
        QVERIFY(same && watch && other && referWatch && referOther);
        QCOMPARE(referWatch->text(), QStringLiteral("Refer..."));
        same->setChecked(true);
        // While the watch points share the program's directory, their button is off. The button
        // for the other settings does not depend on the box.
        QVERIFY(!referWatch->isEnabled());
        QVERIFY(referOther->isEnabled());
        same->setChecked(false);
        QVERIFY(referWatch->isEnabled());
        save(dialog, "customize-path.png");

        const auto asked = ui_->callsOf(ui::UiCall::Kind::ChooseFolder).size();
        // Each queued folder answers one request. Two are queued for three clicks, so the third
        // request finds nothing and counts as cancelled.
        ui_->queueFolder(watchFolder.string());
        QTest::mouseClick(referWatch, Qt::LeftButton);
        QCOMPARE(watch->text().toStdString(), watchFolder.string());
        ui_->queueFolder(otherFolder.string());
        QTest::mouseClick(referOther, Qt::LeftButton);
        QCOMPARE(other->text().toStdString(), otherFolder.string());
        QTest::mouseClick(referOther, Qt::LeftButton);  // cancelled
        QCOMPARE(other->text().toStdString(), otherFolder.string());
        const auto calls = ui_->callsOf(ui::UiCall::Kind::ChooseFolder);
        QCOMPARE(calls.size(), asked + 3);
        QCOMPARE(calls[asked].title, std::string("Save C/ASM Watch Point to..."));
        QCOMPARE(calls[asked + 1].title, std::string("Save Other Settings to..."));
        // The second request starts at the folder from the settings. The third starts at the
        // folder that the second one had just put into the field.
        QCOMPARE(calls[asked + 1].text, folder_.path().string());
        QCOMPARE(calls[asked + 2].text, otherFolder.string());

        dialog.accept();
        const settings::PrivateProfile stored(profile_);
        QCOMPARE(stored.getString("Other", "WpSavePath", ""), watchFolder.string());
        QCOMPARE(stored.getString("OTHER", "DefaultSavePath", ""), otherFolder.string());
        // The box was cleared, so 0 is stored. The fallback of 1 makes sure that a missing key
        // would fail.
        QCOMPARE(stored.getInt("Other", "SaveWpWithAbs", 1), 0);
        // Puts both settings back, since an own save folder or watch point folder would change
        // where later slots find things.
        settings::PrivateProfile(profile_).putString("OTHER", "DefaultSavePath", "");
        settings::PrivateProfile(profile_).putInt("Other", "SaveWpWithAbs", 1);
    }

    void theFontButtonTakesTheChosenFont() {
        FontDescription kept{};
        std::int32_t keptPoints = 0;
        // The font kept by the core is read first and written back at the end, so that the slots
        // after this one start from it.
        coreFunctions().ENV_Read_Font(&kept, &keptPoints);
        FontDescription mono{};
        std::strcpy(mono.faceName, "Qelvar Mono");
        mono.height = -14;
        mono.pitchAndFamily = 0x31;
        // Declared before the dialog, so it is destroyed after it. The dialog gets only a pointer
        // to it.
        AnsweringPrompt prompt;
        // The first click is answered by Cancel and the second by a font of 105 tenths of a point.
        prompt.answers = {std::nullopt, FontChoice{mono, 105}};
        CustomizeDialog dialog;
        dialog.setPromptPort(&prompt);
        dialog.tabs()->setCurrentIndex(2);
        QWidget* page = dialog.tabs()->currentWidget();
        auto* name = page->findChild<QLabel*>("1260");
        auto* size = page->findChild<QLabel*>("1261");
        const QString shownName = name->text();
        // Cancelled: nothing changes.
        page->findChild<QPushButton*>("1259")->click();
        QCOMPARE(name->text(), shownName);
        page->findChild<QPushButton*>("1259")->click();
        QCOMPARE(prompt.starts.size(), std::size_t(2));
        // The first request must start from the font the core had stored, not from an empty
        // description.
        QCOMPARE(QString(prompt.starts[0].faceName), QString(kept.faceName));
        QCOMPARE(name->text(), QStringLiteral("Qelvar Mono"));
        // The size is shown and stored in whole points, so 105 tenths become 10 in both places.
        QCOMPARE(size->text(), QStringLiteral("10"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(dialog, "customize-font.png");
        dialog.accept();
        FontDescription stored{};
        std::int32_t points = 0;
        coreFunctions().ENV_Read_Font(&stored, &points);
        QCOMPARE(QString(stored.faceName), QStringLiteral("Qelvar Mono"));
        QCOMPARE(points, 10);
        coreFunctions().ENV_Write_Font(kept, keptPoints);
    }

    void theDesktopFontDialogOffersFixedPitchFonts() {
        QtPromptPort prompt(nullptr);
        QStringList faces;
        QFont shown;
        // chooseFont blocks until its dialog closes, so the answer is scheduled beforehand. The
        // lambda fills faces and shown by reference, which is fine because both outlive the call.
        QTimer::singleShot(0, [&faces, &shown] {
            if (auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
                faces = faceList(*dialog);
                shown = dialog->currentFont();
                dialog->accept();
            }
        });
        const auto chosen = prompt.chooseFont(FontDescription{});
        // With no font yet it opens on the views' face, which it lists with
        // others whose narrow and wide glyphs draw alike, whether fontconfig
        // flags them fixed-pitch or not.
        QCOMPARE(QFontInfo(shown).family(), QFontInfo(fixedPitchFont()).family());
        QVERIFY(faces.contains(QFontInfo(fixedPitchFont()).family()));
        for (const QString& face : faces) QVERIFY2(qel::test::drawsWithOneAdvance(QFont(face)), qPrintable(face));
        // The font the dialog opens on is held to the same rule as the listed ones: narrow and
        // wide glyphs must advance alike.
        QVERIFY(qel::test::drawsWithOneAdvance(shown));
        QVERIFY(chosen);
        QCOMPARE(QFontInfo(fontFromDescription(chosen->font)).family(), QFontInfo(fixedPitchFont()).family());
        QVERIFY(chosen->pointTenths > 0);
    }

    // Sizes chosen in the desktop's font dialog from the Font page: the page
    // shows the size chosen, the windows draw the font at it, the settings
    // give it back, and the dialog opens at it the next time. The dialog
    // lists fixed-pitch faces only.
    void aFontSizeChosenIsTheSizeShownDrawnAndReadBack() {
        FontDescription kept{};
        std::int32_t keptPoints = 0;
        coreFunctions().ENV_Read_Font(&kept, &keptPoints);
        QtPromptPort prompt(nullptr);
        // No size yet. The first round skips the check of what the dialog opens on, as the stored
        // font is not one chosen here.
        int previous = -1;
        // The sizes go down as well as up, and each round must open on the one before, so 11 opens
        // at 9 and 7 opens at 11.
        for (const int points : {9, 11, 7, 10, 12, 14, 16, 20, 28, 36, 72}) {
            const QString trace = QStringLiteral("size %1").arg(points);
            CustomizeDialog dialog;
            dialog.setPromptPort(&prompt);
            dialog.tabs()->setCurrentIndex(2);
            QWidget* page = dialog.tabs()->currentWidget();
            int openedAt = -1;
            QFont openedOn;
            QStringList faces;
            QTimer::singleShot(0, [&] {
                auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                // If some other window is active, the lists stay empty and the check after the
                // click fails.
                if (!fonts) return;
                openedOn = fonts->currentFont();
                openedAt = openedOn.pointSize();
                faces = faceList(*fonts);
                // A person picks the upright face at another size.
                QFont font(QStringLiteral("DejaVu Sans Mono"));
                font.setPointSize(points);
                // Names the style the font resolves to, the way a choice in the style list would,
                // so the upright face is asked for explicitly.
                font.setStyleName(QFontInfo(font).styleName());
                fonts->setCurrentFont(font);
                if (points == 11) save(*fonts, "customize-font-dialog-11.png");
                fonts->accept();
            });
            page->findChild<QPushButton*>("1259")->click();
            QVERIFY2(!faces.isEmpty(), qPrintable(trace));
            for (const QString& face : faces)
                QVERIFY2(qel::test::drawsWithOneAdvance(QFont(face)), qPrintable(trace + QStringLiteral(": ") + face));
            QVERIFY2(faces.contains(QStringLiteral("DejaVu Sans Mono")), qPrintable(trace));
            if (previous > 0) {
                // It opens on the font chosen the last time, upright as it
                // was chosen, not on the first style the face lists.
                QCOMPARE(openedAt, previous);
                QCOMPARE(QFontInfo(openedOn).family(), QStringLiteral("DejaVu Sans Mono"));
                QVERIFY2(!QFontInfo(openedOn).italic(), qPrintable(trace + QStringLiteral(": ") + openedOn.styleName()));
                QCOMPARE(QFontInfo(openedOn).weight(), int(QFont::Normal));
            }
            QCOMPARE(page->findChild<QLabel*>("1261")->text(), QString::number(points));
            if (points == 11) {
                dialog.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dialog));
                save(dialog, "customize-font-11.png");
            }
            // Stores the font in the core, where the next round's dialog picks it up.
            dialog.accept();

            FontDescription stored{};
            std::int32_t storedPoints = 0;
            coreFunctions().ENV_Read_Font(&stored, &storedPoints);
            QCOMPARE(storedPoints, points);
            // The stored description is turned back into a font, because rounding between points
            // and pixel height would show up here as a different size.
            const QFont drawn = fontFromDescription(stored);
            QCOMPARE(drawn.pointSize(), points);
            QCOMPARE(QFontInfo(drawn).family(), QStringLiteral("DejaVu Sans Mono"));
            if (points == 11) {
                // The larger size draws larger than the one before it.
                const FontDescription nine = descriptionFromFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
                QVERIFY(QFontMetrics(drawn).height() > QFontMetrics(fontFromDescription(nine)).height());
            }
            previous = points;
        }
        coreFunctions().ENV_Write_Font(kept, keptPoints);
    }

    // Every number field has its spin on its right: the arrows, held or
    // clicked, and the Up and Down keys in the field step the number inside
    // the range and write it without separators; the spin greys with its
    // field; OK keeps what the arrows chose for the next opening.
    void everyNumberFieldStepsWithItsSpin() {
        // One number field with the tab it is on, the object names of field and spin, its limits
        // and, where wanted, the name of a picture.
        struct Spin {
            int tab;
            const char* field;
            const char* spin;
            int low;
            int high;
            const char* picture;
        };
        const Spin spins[] = {
            {1, "1222", "1209", 1, 16, "customize-download-spin.png"},
            {2, "1223", "1224", 1, 32, "customize-font-spin.png"},
            {5, "1265", "1258", 0, 100, nullptr},
            {5, "1299", "1298", 0, 30000, "customize-other-spin.png"},
        };
        // A locale that groups thousands, which the fields must not show.
        const QLocale before;
        // German writes 30000 with a dot after the 30. A field that formatted its number by the
        // locale would show it and then fail its own check.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QStringList chosen;
        {
            // The block ends the first dialog before the second one is created, so the second can
            // know the values only from what was stored.
            CustomizeDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            for (const Spin& row : spins) {
                const QString trace = QStringLiteral("spin %1").arg(row.spin);
                dialog.tabs()->setCurrentIndex(row.tab);
                QCOMPARE(dialog.tabs()->currentIndex(), row.tab);
                QWidget* page = dialog.tabs()->currentWidget();
                // These two boxes switch number fields on the Other page. They are ticked first
                // because a disabled field would not step. Pages without them are skipped.
                for (const char* box : {"1236", "1297"})
                    if (auto* check = page->findChild<QCheckBox*>(box)) check->setChecked(true);
                // Lets the layout settle before positions and sizes are measured.
                QApplication::processEvents();
                auto* field = page->findChild<QLineEdit*>(row.field);
                auto* spin = page->findChild<CSpinButtonCtrl*>(row.spin);
                QVERIFY2(field && spin, qPrintable(trace));
                QVERIFY2(spin->isVisible() && spin->upArrow()->isVisible() && spin->downArrow()->isVisible(),
                         qPrintable(trace));
                // Right beside the field, on its right, as tall as the field.
                const QRect edit(field->mapTo(page, QPoint(0, 0)), field->size());
                const QRect arrows(spin->mapTo(page, QPoint(0, 0)), spin->size());
                QVERIFY2(arrows.left() > edit.right() && arrows.left() - edit.right() <= 4, qPrintable(trace));
                QVERIFY2(arrows.top() <= edit.center().y() && arrows.bottom() >= edit.center().y(), qPrintable(trace));
                QVERIFY2(spin->upArrow()->height() >= 6 && spin->upArrow()->width() >= 12, qPrintable(trace));

                field->setFocus();
                const QString high = QString::number(row.high);
                const QString low = QString::number(row.low);
                struct Press {
                    std::function<void()> press;
                    QString before;
                    QString after;
                };
                auto key = [field](Qt::Key k) { return [field, k] { QTest::keyClick(field, k); }; };
                auto click = [](QToolButton* b) { return [b] { QTest::mouseClick(b, Qt::LeftButton); }; };
                // The order matters, since the spin remembers its last number. " 9 " steps to 10,
                // and the unreadable "x" after it steps from that 10 to 11. One above the limit
                // stepped down gives the limit itself, for example 17 to 16. All four ranges hold
                // these numbers.
                const Press presses[] = {
                    {key(Qt::Key_Down), high, QString::number(row.high - 1)},
                    {key(Qt::Key_Up), high, high},
                    {click(spin->downArrow()), high, QString::number(row.high - 1)},
                    {click(spin->upArrow()), QString::number(row.high - 1), high},
                    {key(Qt::Key_Down), low, low},
                    {click(spin->upArrow()), low, QString::number(row.low + 1)},
                    {key(Qt::Key_Up), QStringLiteral(" 9 "), QStringLiteral("10")},
                    // No number in the field: from the value shown last.
                    {key(Qt::Key_Up), QStringLiteral("x"), QStringLiteral("11")},
                    {key(Qt::Key_Down), QString::number(row.high + 1), high},
                };
                for (const Press& p : presses) {
                    field->setText(p.before);
                    p.press();
                    QVERIFY2(field->text() == p.after,
                             qPrintable(trace + QStringLiteral(": '%1' became '%2', not '%3'")
                                                    .arg(p.before, field->text(), p.after)));
                }
                // 9999 to 10000 is the step at which a grouping separator would first appear after
                // an arrow key. Only the largest range reaches it.
                if (row.high >= 10000) {
                    field->setText("9999");
                    QTest::keyClick(field, Qt::Key_Up);
                    QCOMPARE(field->text(), QStringLiteral("10000"));
                }
                if (row.picture) save(dialog, row.picture);
                // The value OK keeps: two below the top, by the arrows.
                field->setText(high);
                // One click and one key take the value two below the top: 16 to 14, 32 to 30, 100
                // to 98 and 30000 to 29998.
                QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
                QTest::keyClick(field, Qt::Key_Down);
                chosen << field->text();
            }
            // The spin is greyed with its field.
            QWidget* other = dialog.tabs()->currentWidget();
            auto* keepHistory = other->findChild<QCheckBox*>("1236");
            keepHistory->setChecked(false);
            QVERIFY(!other->findChild<CSpinButtonCtrl*>("1258")->isEnabled());
            keepHistory->setChecked(true);
            QVERIFY(other->findChild<CSpinButtonCtrl*>("1258")->isEnabled());
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The default locale belongs to the whole process, so it is set back before anything else
        // runs.
        QLocale::setDefault(before);
        QCOMPARE(chosen, (QStringList{"14", "30", "98", "29998"}));
        CustomizeDialog again;
        for (std::size_t i = 0; i < std::size(spins); ++i) {
            // Selecting the tab brings the page up with its stored values. Each field must show
            // what the arrows chose, again without separators.
            again.tabs()->setCurrentIndex(spins[i].tab);
            const auto* field = again.tabs()->currentWidget()->findChild<QLineEdit*>(spins[i].field);
            QCOMPARE(field->text(), chosen[qsizetype(i)]);
        }
        const settings::PrivateProfile stored(profile_);
        QCOMPARE(stored.getInt("Recent File", "FileNum", 0), 14);
        QCOMPARE(stored.getInt("INIT", "TAB", 0), 30);
        QCOMPARE(stored.getString("ScriptWindow", "HistroyCount", ""), std::string("98"));
        QCOMPARE(stored.getInt("AddressCombobox", "DisplayItemsCount", 0), 29998);
        again.reject();
    }

    // The desktop's help: the core's help file in the program folder, the
    // topic as the address's fragment; a file that is not there is named
    // in a message.
    void theDesktopHelpOpensTheFileAtItsTopic() {
        // The core supplies the file name and the application the folder. The content does not
        // matter, only that the file is there.
        const auto file = folder_.path() / coreFunctions().ENV_Get_VQB_HELP();
        std::ofstream(file) << "help";
        QtUiServices desktop;
        QList<QUrl> opened;
        // Stands in for the desktop's browser: it notes the address and answers true, meaning that
        // it was opened.
        desktop.setUrlOpener([&opened](const QUrl& address) {
            opened << address;
            return true;
        });
        desktop.showHelp(1540);
        desktop.showHelp(ui::kHelpContents);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].toLocalFile(), QString::fromStdString(file.string()));
        // A topic becomes the fragment of the address. The contents page has no topic, so its
        // address must carry none.
        QCOMPARE(opened[0].fragment(), QStringLiteral("1540"));
        QVERIFY(!opened[1].hasFragment());
        QCOMPARE(opened[1].toLocalFile(), QString::fromStdString(file.string()));

        // The message goes through the installed services, which are the
        // desktop's own in the program.
        std::filesystem::remove(file);
        const auto before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        // With the file gone the opener is not called, so the count stays at 2. The message, with
        // the full path, lands in the recording services installed at the start.
        desktop.showHelp(1540);
        QCOMPARE(opened.size(), 2);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        QCOMPARE(boxes.size(), before + 1);
        QCOMPARE(boxes.back().text, "The help file " + file.string() + " cannot be opened.");
    }
};

}  // namespace qel::host::customize::test

// Supplies main with an application object and runs the slots. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(qel::host::customize::test::CustomizeSheetWindow)
#include "customize_dialog_gui.moc"

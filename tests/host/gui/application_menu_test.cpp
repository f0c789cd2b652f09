// The application's commands reached the way a person reaches them: from
// the main window's menus. The Customize sheet, the custom-window and
// script-command lists, the custom windows themselves (in a stand-in macro
// engine), Make (a recorder program), help and the About box. The sheet
// opened from the menu is grabbed to build/test-artifacts.
#include "host/frame/commands/command_table.h"
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/dialogs/version_dlg.h"
#include "host/frame/lists/command_list_dialog.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/case_folder.h"
#include "tests/support/loaded_library.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace qel::host::test {
namespace {

// Titles are compared with their ampersands, so "&Help" matches and "Help" does not. The result is
// null both for an unknown title and for an entry that opens no menu.
QMenu* topMenu(CMainFrame& frame, const QString& title) {
    for (QAction* item : frame.menuBar()->actions())
        if (item->text() == title) return item->menu();
    return nullptr;
}

// Takes the null that topMenu may give and passes it on, so the two can be chained and checked
// once at the end.
QAction* item(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// The menu must exist. Separators become "-", so a comparison with the result also fixes where
// they stand.
QStringList texts(QMenu* menu) {
    QStringList list;
    for (QAction* action : menu->actions()) list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// A file that does not exist reads as an empty string, so a command that recorded nothing shows up
// as a failed comparison.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Acts on the next modal dialog other than `outer` once it is up: the
// commands under test run their dialogs with exec(). Gives up after 5 s.
void whenModal(std::function<void(QDialog*)> act, QWidget* outer = nullptr) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // Shared, because the lambda's own copies are const and the count has to last from one timeout
    // to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act, outer] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal && modal != outer) {
            // Stopped before `act` runs: `act` may open a further dialog with its own event loop,
            // in which a running timer would fire again and act twice. The timer is inside its own
            // signal here, hence deleteLater.
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

}  // namespace

// Each case puts the settings and modules in place first and builds its CMainFrame after them,
// since the menus are examined straight after construction. The recording UI services stand in for
// help, so a case reads back what was asked for; init replaces them and empties the settings for
// each case.
class ApplicationMenus : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-appmenu-"};
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    qel::test::LoadedLibrary engine_{"libqelvar_stub_macro_engine.so"};

    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the caller goes on.
    void write(const std::string& text) const { std::ofstream(profile_) << text; }

    // A QVERIFY that fails here returns from this function only; the failure is recorded, but the
    // caller continues.
    static void save(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(widget.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name)));
    }

private slots:
    void initTestCase() {
        QVERIFY2(engine_, engine_.error().c_str());
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root_.path() / "config").string()));
        // The stub macro engine's record of the files it ran, which the custom-window case reads
        // back.
        qputenv("QELVAR_MACRO_RECORD", QByteArray::fromStdString((root_.path() / "macros").string()));
        profile_ = root_.path() / "qelvar.ini";
    }
    void init() {
        vqbApp().Reset();
        vqbApp().SetProfileFile(profile_);
        vqbApp().SetProgramFolder(root_.path());
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        write("");
    }
    void cleanup() {
        vqbApp().Reset();
        ui::installUiServices(nullptr);
    }

    void theMenusCarryTheApplicationCommands() {
        vqbApp().SetModules(nullptr, nullptr, nullptr, engine_.get());
        CMainFrame frame;
        QCOMPARE(texts(topMenu(frame, "&Environment")), (QStringList{"&Init...", "&Start Up...", "&Customize..."}));
        QCOMPARE(texts(topMenu(frame, "&Help")), (QStringList{"&Index", "-", "&About..."}));
        // Only the last entry is compared, so the rest of the Debug menu may change without
        // touching this case.
        QCOMPARE(texts(topMenu(frame, "&Debug")).last(), QStringLiteral("&Make"));
        QMenu* optional = topMenu(frame, "O&ptionalWindows");
        QVERIFY(optional);
        QAction* custom = item(optional, "C&ustom Windows");
        QVERIFY(custom && custom->menu());
        QCOMPARE(texts(custom->menu()), (QStringList{"&Option", "-"}));
        // The help commands of the tool bar stand in no menu.
        QVERIFY(frame.action(kCmdHelpActiveWindow));
        QCOMPARE(frame.action(kCmdHelpActiveWindow)->statusTip(), QStringLiteral("Display help for Active Window"));
        for (QAction* top : frame.menuBar()->actions())
            QVERIFY(!top->menu() || !top->menu()->actions().contains(frame.action(kCmdHelpActiveWindow)));
        // Brings the actions' enabled states up to date before they are read below.
        frame.updateCommands();
        // Without a core nothing runs, so Init may; Start Up always may.
        QVERIFY(frame.action(kCmdEnvInit)->isEnabled());
        QVERIFY(frame.action(kCmdEnvStartUp)->isEnabled());
        QVERIFY(frame.action(kCmdEnvCustomize)->isEnabled());
        QVERIFY(frame.action(kCmdMake)->isEnabled());
    }

    void customWindowsRunFromTheirMenuAndTheListRebuildsIt() {
        const auto first = root_.path() / "first.p";
        const auto second = root_.path() / "second.p";
        std::ofstream(first) << "main() {}\n";
        std::ofstream(second) << "main() {}\n";
        // The record grows with each run, so one left from before would spoil the exact
        // comparisons below.
        std::filesystem::remove(root_.path() / "macros");
        // "+" entries are shown and "-" entries are not. The hidden one stands in the middle on
        // purpose: Second is the menu's second window but has key 2, so running it shows that the
        // command finds its entry and not merely its position.
        write("[Custom Window]\nWindow Cnt=3\n0=+ First," + first.string() + "\n1=- Hidden,/none/h.p\n" +
              "2=+ Second," + second.string() + "\n");
        vqbApp().SetModules(nullptr, nullptr, nullptr, engine_.get());
        CMainFrame frame;
        QMenu* custom = item(topMenu(frame, "O&ptionalWindows"), "C&ustom Windows")->menu();
        QCOMPARE(texts(custom), (QStringList{"&Option", "-", "First", "Second"}));
        item(custom, "Second")->trigger();
        QCOMPARE(readAll(root_.path() / "macros"), second.string() + "\n");

        // Option: the list dialog, then the menu again from what it stored.
        bool listed = false;
        // Armed before the trigger, which returns only once the dialog has closed. A dialog of
        // another type is rejected too, or the trigger would never return.
        whenModal([&](QDialog* dialog) {
            auto* list = dynamic_cast<lists::CCustomWindowListDlg*>(dialog);
            listed = list != nullptr;
            if (!list) return dialog->reject();
            // Third reuses the first script, so its run can be told from Second's in the record.
            list->model().add(lists::makeEntry("Third", first.string(), true));
            list->accept();
        });
        item(custom, "&Option")->trigger();
        QVERIFY(listed);
        // The same QMenu pointer as before the dialog: the list is refilled in place, and the
        // submenu is not replaced by a new one.
        QCOMPARE(texts(custom), (QStringList{"&Option", "-", "First", "Second", "Third"}));
        item(custom, "Third")->trigger();
        QCOMPARE(readAll(root_.path() / "macros"), second.string() + "\n" + first.string() + "\n");
    }

    // No modules are set after init's Reset. The settings name a visible window, so it is the
    // absent engine that removes the menu; the script commands stay enabled without one.
    void withoutAMacroEngineTheCustomWindowsLeaveTheMenu() {
        write("[Custom Window]\nWindow Cnt=1\n0=+ First,/x/first.p\n");
        CMainFrame frame;
        QMenu* optional = topMenu(frame, "O&ptionalWindows");
        QVERIFY(optional);
        QVERIFY(!item(optional, "C&ustom Windows"));
        QVERIFY(!frame.router().enabled(kCmdFirstCustomWindow));
        QVERIFY(frame.router().enabled(kCmdFirstScriptCommand));
    }

    void customizeOpensFromTheEnvironmentMenu() {
        // The target GUI library's option menus and an add-in window with
        // one are the page's first categories.
        qel::test::LoadedLibrary gui("libqelvargui.so");
        QVERIFY2(gui, gui.error().c_str());
        const auto definition = root_.path() / "board.def";
        // WindowCount=1 makes Window0 the one section described, which gives the single add-in
        // entry checked below. Its title is the category name looked for in the sheet.
        std::ofstream(definition) << "[GENERAL]\nWindowCount=1\n[Window0]\nModule=" QEL_HOST_STUB_ADD_IN
                                     "\nTitle=RTOS Window\nID=41500\nInitialize=AddInInitialize\n"
                                     "Create=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\n"
                                     "GetOptionMenuID=AddInGetOptionMenuID\n";
        vqbApp().SetDefFilename(definition.string());
        vqbApp().SetModules(nullptr, gui.get(), nullptr, nullptr);
        CMainFrame frame;
        QCOMPARE(frame.addIns().entries().size(), std::size_t(1));
        bool sheetSeen = false;
        bool scriptListSeen = false;
        whenModal([&](QDialog* dialog) {
            auto* sheet = dynamic_cast<customize::CustomizeDialog*>(dialog);
            sheetSeen = sheet != nullptr;
            if (!sheet) return dialog->reject();
            QCOMPARE(sheet->windowTitle(), QStringLiteral("Customize"));
            QCOMPARE(sheet->tabs()->currentIndex(), 0);
            // The page's widgets are found by object name, which is a control number written as
            // text.
            auto* categories = sheet->tabs()->currentWidget()->findChild<QComboBox*>("1197");
            QVERIFY(categories);
            QStringList names;
            for (int i = 0; i < categories->count(); ++i) names << categories->itemText(i);
            // Only the two ends of the list are fixed; the add-in's category may stand anywhere
            // between them.
            QCOMPARE(names.first(), QStringLiteral("Main Menu"));
            QVERIFY2(names.contains("RTOS Window"), qPrintable(names.join(", ")));
            QCOMPARE(names.last(), QStringLiteral("Script Command"));
            save(*sheet, "customize-from-menu.png");
            sheet->help();
            // The Shortcut Key page's SCR button: the script-command list.
            whenModal(
                [&](QDialog* list) {
                    scriptListSeen = list->windowTitle() == QStringLiteral("Script Command Setting");
                    list->reject();
                },
                sheet);
            // The click returns only when the script list has closed, so the inner watch is armed
            // first. It is given the sheet as `outer`, since the sheet is still the active modal
            // dialog and would otherwise be taken for the list.
            sheet->tabs()->currentWidget()->findChild<QPushButton*>("1240")->click();
            sheet->reject();
        });
        item(topMenu(frame, "&Environment"), "&Customize...")->trigger();
        QVERIFY(sheetSeen);
        QVERIFY(scriptListSeen);
        // Read after the sheet has closed: its one help request was recorded, with the topic
        // number in `percent`.
        const auto help = ui_->callsOf(ui::UiCall::Kind::Help);
        QCOMPARE(help.size(), std::size_t(1));
        QCOMPARE(help.front().percent, 1540);
    }

    void makeRunsTheToolEntryCommandFromTheDebugMenu() {
        const auto out = root_.path() / "make-record";
        // The wait below takes the file's existence as the sign that the program ran, so an old
        // one must go.
        std::filesystem::remove(out);
        const auto folder = root_.path() / "build dir";
        std::filesystem::create_directories(folder);
        qputenv("QELVAR_RECORDER_OUT", QByteArray::fromStdString(out.string()));
        // The folder's name holds a space and must arrive whole. In MAKE_ARG the program comes
        // first, and the quotes keep "a b" together as one argument.
        write("[TOOL]\nMAKE_DIR=" + folder.string() + "\nMAKE_ARG=" + QEL_TEST_RECORDER + " all \"a b\"\n");
        CMainFrame frame;
        item(topMenu(frame, "&Debug"), "&Make")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(out), 5000);
        // The recorder writes its working folder and then each argument as length:text. A folder
        // /t/build dir would give 12:/t/build dir, followed by 3:all and 3:a b, the space counted.
        const std::string expected = std::to_string(folder.string().size()) + ":" + folder.string() + "\n3:all\n3:a b\n";
        QCOMPARE(readAll(out), expected);
        qunsetenv("QELVAR_RECORDER_OUT");

    }

    void helpAndAboutFromTheHelpMenu() {
        CMainFrame frame;
        item(topMenu(frame, "&Help"), "&Index")->trigger();
        frame.action(kCmdHelpContents)->trigger();
        frame.action(kCmdHelpActiveWindow)->trigger();
        std::vector<int> asked;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::Help)) asked.push_back(call.percent);
        // Index and Contents ask for the same topic, and the active-window command asks for 1000.
        // The vector keeps the order in which they were triggered.
        QCOMPARE(asked, (std::vector<int>{ui::kHelpContents, ui::kHelpContents, 1000}));

        bool about = false;
        // Whatever dialog appears is rejected, so the trigger returns even when it is not the
        // About box and the check after it can fail.
        whenModal([&](QDialog* dialog) {
            about = dynamic_cast<CVersionDlg*>(dialog) != nullptr;
            dialog->reject();
        });
        item(topMenu(frame, "&Help"), "&About...")->trigger();
        QVERIFY(about);
    }
};

}  // namespace qel::host::test

QTEST_MAIN(qel::host::test::ApplicationMenus)
#include "application_menu_test.moc"

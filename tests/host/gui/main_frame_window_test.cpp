// The main window without a target: its menus and tool bar from the
// command table, the update pass when a menu opens, the status panes, the
// user's shortcut keys as window shortcuts, the windows a session reopens,
// the Window menu's arrangements and the add-in windows' popup.
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/menu_text_helpers.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/frame/toolbar/toolbar_customize_dialog.h"
#include "host/frame/toolbar/toolbar_layout.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"
#include "tests/support/case_folder.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QToolBar>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <filesystem>
#include <fstream>

namespace qel::host::test {

namespace {

// The QVERIFY here returns from this helper alone: a failed save marks the case as failed, but the
// caller goes on with its next line. mkpath also succeeds when the folder is already there.
void saveScreenshot(QWidget& widget, const char* name) {
    const QString folder = QStringLiteral(QEL_TEST_ARTIFACTS);
    QDir().mkpath(folder);
    QVERIFY(widget.grab().save(folder + "/" + name));
}

// A data window whose "&Option" menu holds a mode item and an item its
// menu greys when it opens; it keeps the commands its items ran.
class KeyedWindow : public CVqbCoreWnd {
public:
    // Each id serves twice: the item's text and data are made from it, and
    // keysOfAWindowsCommandsGoToTheActiveWindow binds keys to it.
    static constexpr std::uint32_t kMode = 42501;
    static constexpr std::uint32_t kGreyed = 42502;
    KeyedWindow() {
        m_strWndName = QStringLiteral("KeyedWindow");
        m_pWindowMenu = new QMenu(this);
        QMenu* mode = m_pWindowMenu->addMenu(QStringLiteral("&Option"))->addMenu(QStringLiteral("&Mode"));
        // The order of the two ids counts, as the greying below finds its item by position: kMode
        // is action 0, kGreyed action 1.
        for (const std::uint32_t id : {kMode, kGreyed}) {
            QAction* item = mode->addAction(QString::number(id));
            item->setData(id);
            // The id is captured by value because the loop variable is gone by the time an item is
            // triggered.
            connect(item, &QAction::triggered, this, [this, id] { ran.push_back(id); });
        }
        // Both items are enabled until the menu announces its opening. A key that triggered
        // kGreyed without that announcement would therefore still run it and leave its id in
        // `ran`, which is how the key test tells the two apart.
        connect(mode, &QMenu::aboutToShow, this, [mode] { mode->actions().at(1)->setEnabled(false); });
        SetView(new QWidget);
    }
    // One id for each run, in order and with repeats, so a command that ran twice shows as two
    // entries.
    std::vector<std::uint32_t> ran;
};

}  // namespace

// Qt Test runs init and cleanup around each case, but root_ and the object behind vqbApp() are
// shared by them all. Cases therefore use file names of their own and set the application name,
// profile and shortcut keys they need.
class MainFrameWindow : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder root_{"qelvar-frame-"};

    // The stub add-in library's call counters.
    struct StubCalls {
        // The library hands this struct out as a bare void pointer, so the order and the types of
        // the fields have to match the library's own definition; the compiler can't notice a
        // difference.
        int initialize, initializeOther, create, lastCreated, createResult, enabled;
    };
    // Looks the exported function up by name and calls it at once, so the handle must be that of
    // the loaded stub. The result points at the library's live data: a case reads the counters
    // through it and also writes `enabled` to choose what the library answers next.
    static StubCalls* stubCalls(ModuleHandle stub) {
        return static_cast<StubCalls*>(
            reinterpret_cast<void* (*)()>(module::findEntryPoint(stub, "stub_add_in_calls"))());
    }
    // A definition file whose entries (each its own Title, ID and Append
    // keys) all use the stub library, and a profile of the same name.
    void useAddIns(const std::string& name, const std::vector<std::string>& entries) {
        // Call this before the frame is made, since the frame has its add-in entries as soon as it
        // is constructed. Five entries, for example, give WindowCount=5 and the sections Window0
        // to Window4.
        const auto definition = root_.path() / (name + ".def");
        // The stream is closed when the function returns, so the definition is complete on disk
        // before the caller makes its frame.
        std::ofstream out(definition);
        out << "[GENERAL]\nWindowCount=" << entries.size() << "\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out << "[Window" << i << "]\n" << entries[i] << "\nModule=" QEL_HOST_STUB_ADD_IN
                   "\nInitialize=AddInInitialize\nCreate=AddInCreate\nIsEnableToOpen=AddInIsEnableToOpen\n"
                   "GetOptionMenuID=AddInGetOptionMenuID\n";
        }
        vqbApp().SetDefFilename(definition.string());
        // Only the path is set here; no profile is written under that name.
        vqbApp().SetProfileFile(root_.path() / (name + ".ini"));
    }

private slots:
    void initTestCase() {
        // The per-user tool-bar layout goes into the test's own folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root_.path() / "config").string()));
    }
    // The application object outlives each case. A case's frame is a local variable and is already
    // destroyed when cleanup resets the object behind it.
    void init() { vqbApp().Reset(); }
    void cleanup() { vqbApp().Reset(); }

    // The quit command posts the close, it is not sent: the idle Qt loop
    // delivers it to the main window's platform handle.
    void aClosePostedToTheMainWindowClosesItFromTheIdleLoop() {
        // Declared before the frame, so the pump is still there while the frame is destroyed.
        QtMessagePump pump;
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The same value that closingAsksAndKeepsTheStateForTheNextStart finds once the person has
        // agreed to the exit.
        vqbApp().SetQuitFlag(1);
        QVERIFY(win::postMessage(vqbApp().GetMainWindow(), win::kCloseMessage, 0, 0));
        // Still visible straight after the call: the message is only queued. The QTRY below then
        // runs the Qt loop for up to two seconds until it has been delivered.
        QVERIFY(frame.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!frame.isVisible(), 2000);
    }

    void menusAndToolBarCarryEveryCommandOnce() {
        CMainFrame frame;
        QStringList titles;
        for (QAction* menu : frame.menuBar()->actions()) titles << menu->text();
        // The order matters beyond this check, as cases pick menus by position: 0 is File and 2 is
        // Debug.
        QCOMPARE(titles, (QStringList{"&File", "&View", "&Debug", "&Environment", "&BasicWindows",
                                      "O&ptionalWindows", "&Window", "&Help"}));
        for (const WindowKind& kind : kWindowKinds) QVERIFY(frame.router().has(kind.id));
        for (const MenuCommand& command : kFrameMenus) {
            // A row with id 0 is no command, so there is no action to look up.
            if (command.id == 0) continue;
            QAction* action = frame.action(command.id);
            QVERIFY(action);
            // The length is passed along with the pointer, so the comparison doesn't depend on a
            // closing zero in the table's text.
            QCOMPARE(action->text(), QString::fromUtf8(command.text.data(), command.text.size()));
        }
        QCOMPARE(frame.action(kCmdGo)->statusTip(), QStringLiteral("Run from current PC"));
        QCOMPARE(frame.action(kCmdGo)->iconText(), QStringLiteral("Go"));
        QVERIFY(frame.mainToolBar()->actions().contains(frame.action(kCmdStop)));

        // Opening a menu asks every command again; without a core nothing
        // can run, so Come and Break stay off and the View commands on.
        int passes = 0;
        connect(&frame, &CMainFrame::commandsUpdating, [&] { ++passes; });
        QMenu* debug = frame.menuBar()->actions().at(2)->menu();
        // Emitting the signal by hand runs the update without a popup on the screen. The count of
        // exactly 1 also shows that one opening doesn't start several passes.
        emit debug->aboutToShow();
        QCOMPARE(passes, 1);
        QVERIFY(!frame.action(kCmdCome)->isEnabled());
        QVERIFY(frame.action(kCmdToolBar)->isEnabled());
        QVERIFY(frame.action(kCmdToolBar)->isChecked());
        // The tool-bar style switches: the list style needs labels.
        QVERIFY(frame.action(kCmdListStyle)->isEnabled());
        frame.action(kCmdListStyle)->trigger();
        QCOMPARE(frame.mainToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // Turning the labels off also clears labelsRight, which the list style had set. That is
        // why the next press of the label switch gives text under the icon and not beside it.
        frame.action(kCmdButtonLabel)->trigger();
        QCOMPARE(frame.mainToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!frame.toolBarStyle().labelsRight);
        // The switches' enabled and checked states are brought up to date by a pass, so one is run
        // before they are read.
        frame.updateCommands();
        QVERIFY(!frame.action(kCmdListStyle)->isEnabled());
        frame.action(kCmdButtonLabel)->trigger();
        QCOMPARE(frame.mainToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        frame.action(kCmdFlatStyle)->trigger();
        QVERIFY(frame.toolBarStyle().flat);

        frame.action(kCmdToolBar)->trigger();
        // isHidden and not isVisible: this frame is never shown, so isVisible would be false for
        // the bar even if the command had done nothing.
        QVERIFY(frame.mainToolBar()->isHidden());
        frame.updateCommands();
        QVERIFY(!frame.action(kCmdToolBar)->isChecked());
    }

    void statusPanesStartStoppedWithTheCaretPaneCollapsed() {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.paneLabel(kMessagePane)->text(), QStringLiteral("Ready"));
        QCOMPARE(frame.paneLabel(kRunStatePane)->text(), QStringLiteral(" MCU : STOP "));
        // These checks need the frame on the screen, because a child of a hidden window never
        // counts as visible.
        QVERIFY(frame.paneLabel(kRunStatePane)->isVisible());
        QVERIFY(!frame.paneLabel(kEditPane)->isVisible());
        QVERIFY(!frame.paneLabel(kBreakPane)->isVisible());
        // No connection without a core.
        QVERIFY(!frame.paneLabel(kConnectionPane)->isVisible());
        // Giving the break pane a text is enough to make it appear; no separate call shows it.
        frame.SetStatusBreak("BREAK: ---");
        QVERIFY(frame.paneLabel(kBreakPane)->isVisible());
        // The name is set after the frame was made and still appears, so SetTitleFile builds the
        // title from the name of the moment. With an empty file name the brackets go too.
        vqbApp().SetApplicationName("qelgui");
        frame.SetTitleFile("/work/prog.elf");
        QCOMPARE(frame.windowTitle(), QStringLiteral("qelgui [/work/prog.elf]"));
        frame.SetTitleFile("");
        QCOMPARE(frame.windowTitle(), QStringLiteral("qelgui"));
    }

    void shortcutKeysBecomeWindowShortcuts() {
        CMainFrame frame;
        // A reference, so that the entries reach the application's own table. Each map key joins
        // the modifier and the key code of its entry: 0x0274 is modifier 2 in the high byte and
        // code 0x74 in the low one, and Shift is modifier 1.
        auto& keys = vqbApp().Shortcuts();
        // Ctrl+F5 to Go, Shift+F9 to the tool-bar switch, and a code with no key.
        keys.table().emplace(0x0274, CAccelData(kCmdGo, 128, 0x74, 2, 0));
        keys.table().emplace(0x0178, CAccelData(kCmdToolBar, 128, 0x78, 1, 0));
        keys.table().emplace(0x00FF, CAccelData(kCmdStep, 128, 0xFF, 0, 0));
        keys.BuildAccelTable();
        // Three entries but two shortcuts: the code 0xFF has no Qt key and is passed over without
        // disturbing the others. The frame existed before the table was built, so it follows later
        // changes of the keys.
        QCOMPARE(frame.shortcuts().size(), std::size_t{2});
        QStringList sequences;
        for (QShortcut* shortcut : frame.shortcuts()) sequences << shortcut->key().toString();
        // Sorted, so that the check doesn't depend on the order in which the frame keeps its
        // shortcuts.
        sequences.sort();
        QCOMPARE(sequences, (QStringList{"Ctrl+F5", "Shift+F9"}));

        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        QTest::keyClick(&frame, Qt::Key_F9, Qt::ShiftModifier);
        QVERIFY(!frame.mainToolBar()->isVisible());
        // Switched off, the keys reach nothing.
        keys.DestroyAccelTable();
        QVERIFY(frame.shortcuts().empty());
        // The bar is hidden by now, so a key that still worked would bring it back; staying hidden
        // is the proof that the key is dead.
        QTest::keyClick(&frame, Qt::Key_F9, Qt::ShiftModifier);
        QVERIFY(!frame.mainToolBar()->isVisible());
        // The table kept its entries while the keys were off, so the same two shortcuts return
        // without filling it again.
        keys.CreateAccelTable();
        QCOMPARE(frame.shortcuts().size(), std::size_t{2});
    }

    // A key bound to a command of a window's own menu runs it in the active
    // window as the menu's item does, and not while the item is greyed; a
    // frame command's key stays the frame's.
    void keysOfAWindowsCommandsGoToTheActiveWindow() {
        CMainFrame frame;
        auto& keys = vqbApp().Shortcuts();
        // Emptied first, so that only the three keys below are bound: 0x77 is F8, alone and with
        // Ctrl as 0x0277, and 0x76 is F7.
        keys.table().clear();
        keys.table().emplace(0x0077, CAccelData(KeyedWindow::kMode, 130, 0x77, 0, 0));
        keys.table().emplace(0x0277, CAccelData(KeyedWindow::kGreyed, 130, 0x77, 2, 0));
        keys.table().emplace(0x0076, CAccelData(kCmdToolBar, 129, 0x76, 0, 0));
        keys.BuildAccelTable();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        QTest::keyClick(&frame, Qt::Key_F8);  // no window: nothing to run it

        auto* window = new KeyedWindow;
        // The area puts the widget into a sub-window and owns it from here on, so the case doesn't
        // delete it.
        frame.mdiArea()->addSubWindow(window);
        window->show();
        frame.mdiArea()->setActiveSubWindow(window);
        QTest::keyClick(&frame, Qt::Key_F8);
        QCOMPARE(window->ran, std::vector<std::uint32_t>{KeyedWindow::kMode});
        QTest::keyClick(&frame, Qt::Key_F8, Qt::ControlModifier);
        // Ctrl+F8 is bound to the greyed item, so the list still holds just the one run from F8.
        QCOMPARE(window->ran, std::vector<std::uint32_t>{KeyedWindow::kMode});
        QTest::keyClick(&frame, Qt::Key_F7);
        QVERIFY(!frame.mainToolBar()->isVisible());
        QCOMPARE(window->ran.size(), std::size_t{1});
        // Rebuilt from the empty table while the frame still lives, so that its shortcuts go
        // before the frame does.
        keys.table().clear();
        keys.BuildAccelTable();
    }

    // The tool bar follows what changes the commands' states without a
    // menu being opened: another window coming to the front, a window
    // closing, a click; time alone asks nothing.
    void anUpdatePassFollowsActivationsClosesAndClicks() {
        CMainFrame frame;
        int passes = 0;
        connect(&frame, &CMainFrame::commandsUpdating, [&] { ++passes; });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        std::vector<QMdiSubWindow*> open;
        for (int i = 0; i < 2; ++i) {
            open.push_back(frame.mdiArea()->addSubWindow(new QWidget));
            open.back()->show();
        }
        QTRY_VERIFY_WITH_TIMEOUT(passes > 0, 2000);
        // Showing the two windows causes passes of its own. They are given 50 ms to die down
        // before the count is taken; otherwise a late one would look like a pass caused by time
        // alone in the 100 ms that follow.
        QTest::qWait(50);
        int before = passes;
        QTest::qWait(100);
        QCOMPARE(passes, before);

        // The second window was shown last and is in front, so it takes the first one to get a
        // real change of activation.
        frame.mdiArea()->setActiveSubWindow(open[0]);
        QTRY_VERIFY_WITH_TIMEOUT(passes > before, 2000);
        before = passes;
        open[1]->close();
        QTRY_VERIFY_WITH_TIMEOUT(passes > before, 2000);
        before = passes;
        QTest::mouseClick(frame.mdiArea()->viewport(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(passes > before, 2000);
    }

    void aDropHandlesItsFirstFileOnly() {
        const auto first = root_.path() / "first.c";
        const auto second = root_.path() / "second.c";
        std::ofstream(first) << "int x;\n";
        std::ofstream(second) << "int y;\n";
        CMainFrame frame;
        QVERIFY(frame.acceptDrops());
        int sourceWindows = 0;
        // Takes the place of the real source window: it counts its runs and opens an empty child,
        // so the case sees how often a drop asks for a window without loading a file.
        frame.router().add(kCmdNewSourceWindow, {[&] {
                                                     ++sourceWindows;
                                                     frame.mdiArea()->addSubWindow(new QWidget)->show();
                                                 },
                                                 {}, {}});
        QStringList forwarded;
        connect(&frame, &CMainFrame::fileDroppedInChild, [&](const QString& path) { forwarded << path; });
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                      QUrl::fromLocalFile(QString::fromStdString(second.string()))});
        // The events are built here and sent straight to the frame, so their effects are complete
        // when sendEvent returns and no real drag is needed. The mime data has to outlive both
        // events.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
        QVERIFY(drop.isAccepted());
        // Two files were dropped, but one window was opened and one path forwarded, that of
        // first.c.
        QCOMPARE(sourceWindows, 1);
        QCOMPARE(forwarded, QStringList{QString::fromStdString(first.string())});

        // A folder opens nothing.
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(root_.path().string()))});
        QDragEnterEvent folderEnter(QPoint(100, 100), Qt::CopyAction, &folder, Qt::LeftButton,
                                    Qt::NoModifier);
        QApplication::sendEvent(&frame, &folderEnter);
        QDropEvent folderDrop(QPointF(100, 100), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &folderDrop);
        // The count stays at 1 from the drop before. Whether the drag of the folder is accepted on
        // entering is left open.
        QCOMPARE(sourceWindows, 1);
    }

    void anAddInServesTheHardwareBreakPointCommand() {
        useAddIns("board", {"Title=HW Break Window\nID=41212"});
        CMainFrame frame;
        QCOMPARE(frame.addIns().entries().size(), std::size_t{1});
        const ModuleHandle stub = frame.addIns().entries()[0]->module;
        // Making the frame was enough to register the library that serves this window; the case
        // made no call for it.
        QCOMPARE(vqbApp().GetHWEventDllInstance(), stub);
        StubCalls* calls = stubCalls(stub);
        // The router's answer follows the library's `enabled` in both directions, so the library
        // is asked anew each time and no earlier answer is kept.
        calls->enabled = 0;
        QVERIFY(!frame.router().enabled(41212));
        calls->enabled = 1;
        QVERIFY(frame.router().run(41212));
        QCOMPARE(calls->lastCreated, 41212);
        // The application object outlives the frame, so the handle is taken back before the frame
        // and its add-ins go.
        vqbApp().SetHWEventDllInstance(nullptr);
    }

    void windowMenuArrangesTheOpenWindows() {
        CMainFrame frame;
        frame.resize(900, 640);
        QMenu* window = AfxFindSubMenu(frame.menuBar(), "&Window");
        QVERIFY(window);
        const std::vector<std::uint32_t> arrange{kCmdCascade, kCmdTileHorizontally, kCmdTileVertically,
                                                 kCmdArrangeIcons};
        // Nothing to arrange yet.
        emit window->aboutToShow();
        for (const std::uint32_t id : arrange) QVERIFY(!frame.action(id)->isEnabled());
        // With no window open the menu holds just the four commands, without a separator or a
        // list.
        QCOMPARE(window->actions().size(), 4);

        std::vector<QMdiSubWindow*> open;
        // The ampersand in the third title would mark a shortcut letter in a menu, so the expected
        // item below has it doubled.
        for (const char* title : {"Program", "Memory", "R&D Dump"}) {
            auto* child = frame.mdiArea()->addSubWindow(new QWidget);
            child->setWindowTitle(QString::fromUtf8(title));
            child->resize(200, 150);
            open.push_back(child);
        }
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        for (QMdiSubWindow* child : open) child->show();
        frame.mdiArea()->setActiveSubWindow(open[1]);
        // The list is made up anew when the menu opens, so the signal comes before each look at
        // the items.
        emit window->aboutToShow();
        for (const std::uint32_t id : arrange) QVERIFY(frame.action(id)->isEnabled());
        // The open windows end the menu, the current one checked.
        QStringList items;
        for (QAction* action : window->actions())
            items << (action->isSeparator() ? "-" : action->text() + (action->isChecked() ? "*" : ""));
        QCOMPARE(items, (QStringList{"&Cascade", "Tile &Horizontally", "Tile &Vertically", "&Arrange Icons", "-",
                                     "&1 Program", "&2 Memory*", "&3 R&&D Dump"}));
        // Positions 0 to 3 are the commands and 4 is the separator, so the windows start at 5 and
        // position 7 is open[2].
        window->actions().at(7)->trigger();
        QCOMPARE(frame.mdiArea()->currentSubWindow(), open[2]);

        const QRect area = frame.mdiArea()->viewport()->rect();
        // Tiling horizontally gives strips of full width, stacked in the order the windows were
        // added. QRect's bottom() is the last row inside the rectangle, so a strip from 0 with
        // height 200 ends at 199 and the next starts at 200, hence the + 1.
        frame.action(kCmdTileHorizontally)->trigger();
        for (std::size_t i = 0; i < open.size(); ++i) {
            QCOMPARE(open[i]->geometry().left(), area.left());
            QCOMPARE(open[i]->width(), area.width());
            if (i > 0) QCOMPARE(open[i]->geometry().top(), open[i - 1]->geometry().bottom() + 1);
        }
        // The same in columns of full height, where right() is the last column inside.
        frame.action(kCmdTileVertically)->trigger();
        for (std::size_t i = 0; i < open.size(); ++i) {
            QCOMPARE(open[i]->geometry().top(), area.top());
            QCOMPARE(open[i]->height(), area.height());
            if (i > 0) QCOMPARE(open[i]->geometry().left(), open[i - 1]->geometry().right() + 1);
        }
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(frame.grab().save(QEL_TEST_ARTIFACTS "/main-frame-windows-tiled.png"));

        // Minimised windows line up along the bottom, the others stay put.
        open[0]->showMinimized();
        open[2]->showMinimized();
        // Moved away from the bottom edge, so that the command has to bring it back and can't pass
        // by leaving it where it was.
        open[0]->move(300, 40);
        const QRect kept = open[1]->geometry();
        frame.action(kCmdArrangeIcons)->trigger();
        QCOMPARE(open[0]->geometry().bottom(), area.bottom());
        QCOMPARE(open[0]->geometry().left(), area.left());
        QCOMPARE(open[2]->geometry().left(), open[0]->geometry().right() + 1);
        QCOMPARE(open[1]->geometry(), kept);
        // A minimised window chosen from the list comes back.
        emit window->aboutToShow();
        // Position 5 is the first window, open[0].
        window->actions().at(5)->trigger();
        QVERIFY(!open[0]->isMinimized());
        QCOMPARE(frame.mdiArea()->currentSubWindow(), open[0]);

        // Brought back to a normal window, because the cascade is checked for equal sizes and for
        // steps down and to the right over all three.
        open[2]->showNormal();
        frame.mdiArea()->setActiveSubWindow(open[0]);
        frame.action(kCmdCascade)->trigger();
        for (std::size_t i = 1; i < open.size(); ++i) {
            QVERIFY(open[i]->geometry().top() > open[i - 1]->geometry().top());
            QVERIFY(open[i]->geometry().left() > open[i - 1]->geometry().left());
            QCOMPARE(open[i]->size(), open[0]->size());
            QVERIFY(area.contains(open[i]->geometry()));
        }
        // The active window stays in front of the others it overlaps.
        QCOMPARE(frame.mdiArea()->currentSubWindow(), open[0]);
        // StackingOrder lists the windows from the back to the front, so the last one is on top.
        QCOMPARE(frame.mdiArea()->subWindowList(QMdiArea::StackingOrder).back(), open[0]);
        // Shown over the active window (as a window a program opens without
        // the activation), another window gives way when the person chooses
        // the active one from the list.
        open[2]->raise();
        // raise() changes only the stacking, so open[0] is still the active window. Activating it
        // once more would change nothing by itself; the choice from the list also has to lift it.
        emit window->aboutToShow();
        window->actions().at(5)->trigger();
        QCOMPARE(frame.mdiArea()->subWindowList(QMdiArea::StackingOrder).back(), open[0]);
        QVERIFY(frame.grab().save(QEL_TEST_ARTIFACTS "/main-frame-windows-cascaded.png"));
        window->popup(frame.mapToGlobal(QPoint(360, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->grab().save(QEL_TEST_ARTIFACTS "/main-frame-window-menu.png"));
        window->hide();
    }

    void addInWindowsHaveTheirPopupInOptionalWindows() {
        // Five entries to tell apart: 41900 and 41902 ask for a menu item with Append=1, 41901
        // declines with 0, and the last two give no Append and use ids of the program's own
        // commands.
        useAddIns("tasks", {"Title=Task Window\nID=41900\nAppend=1", "Title=Queue Window\nID=41901\nAppend=0",
                            "Title=Flag Window\nID=41902\nAppend=1", "Title=Board Program Window\nID=41250",
                            "Title=Board Go Window\nID=41200"});
        CMainFrame frame;
        QCOMPARE(frame.addIns().entries().size(), std::size_t{5});
        // A command of the program's that an add-in serves keeps the
        // program's prompt where it has one, else gets the add-in's.
        QCOMPARE(frame.action(41250)->statusTip(), QStringLiteral("Open Board Program Window"));
        QCOMPARE(frame.action(kCmdGo)->statusTip(), QStringLiteral("Run from current PC"));
        QMenu* optional = AfxFindSubMenu(frame.menuBar(), "O&ptionalWindows");
        QVERIFY(optional);
        // Built when a menu first opens, not before.
        QVERIFY(!AfxFindSubMenu(optional, "&Add-In Windows"));
        QMenu* debug = AfxFindSubMenu(frame.menuBar(), "&Debug");
        // Opening Debug is enough to build the popup inside another menu, so it doesn't wait for
        // its own parent menu to be opened.
        emit debug->aboutToShow();
        QMenu* addIns = AfxFindSubMenu(optional, "&Add-In Windows");
        QVERIFY(addIns);
        QCOMPARE(optional->actions().at(0)->menu(), addIns);
        QVERIFY(optional->actions().at(1)->isSeparator());
        QStringList items;
        for (QAction* action : addIns->actions()) items << action->text() + " | " + action->statusTip();
        QCOMPARE(items, (QStringList{"Task Window | Open Task Window", "Flag Window | Open Flag Window"}));
        // Never built twice.
        emit debug->aboutToShow();
        // Still two: the popup and the separator behind it.
        QCOMPARE(optional->actions().size(), 2);

        // The entries share one library and so one set of counters; those reached through the
        // first entry count for the others too.
        auto* calls = stubCalls(frame.addIns().entries()[0]->module);
        calls->enabled = 0;
        emit addIns->aboutToShow();
        QVERIFY(!addIns->actions().at(0)->isEnabled());
        // A disabled action ignores trigger(), so the library's create count stays at 0.
        addIns->actions().at(0)->trigger();
        QCOMPARE(calls->create, 0);
        calls->enabled = 1;
        // The items take up the library's new answer only when the popup opens again. Item 1 is
        // then Flag Window, as Queue Window was left out of the menu.
        emit addIns->aboutToShow();
        QVERIFY(addIns->actions().at(1)->isEnabled());
        addIns->actions().at(1)->trigger();
        QCOMPARE(calls->lastCreated, 41902);
        // The entry left out of the menu still opens through its command.
        QVERIFY(frame.router().run(41901));
        QCOMPARE(calls->lastCreated, 41901);

        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        optional->popup(frame.mapToGlobal(QPoint(300, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(optional));
        addIns->popup(optional->geometry().topRight());
        QVERIFY(QTest::qWaitForWindowExposed(addIns));
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(optional->grab().save(QEL_TEST_ARTIFACTS "/main-frame-optional-windows.png"));
        QVERIFY(addIns->grab().save(QEL_TEST_ARTIFACTS "/main-frame-add-in-windows.png"));
        addIns->hide();
        optional->hide();
    }

    void withoutASeparatorTheAddInPopupIsLeftOut() {
        useAddIns("one", {"Title=Task Window\nID=41900\nAppend=1"});
        CMainFrame frame;
        QMenu* optional = AfxFindSubMenu(frame.menuBar(), "O&ptionalWindows");
        // Takes the separator away with the rest, so that BuildAddInMenu, called directly here,
        // finds no place for its popup and leaves the single item alone.
        optional->clear();
        optional->addAction(QStringLiteral("Other"));
        frame.BuildAddInMenu();
        QCOMPARE(optional->actions().size(), 1);
        // The command still reaches the library.
        QVERIFY(frame.router().run(41900));
        QCOMPARE(stubCalls(frame.addIns().entries()[0]->module)->lastCreated, 41900);
    }

    void recentDownloadsStandAboveExitAndLoadAgain() {
        auto& recent = vqbApp().RecentDownloads();
        recent.SetProfile(root_.path() / "recent.ini");
        recent.SetSize(4, true);
        // The number beside the path is the load mode; it comes back to the load function when the
        // entry is chosen. The entry added last stands first in the menu.
        recent.Add("/work/first.elf", 4);
        recent.Add("/work/proj/src/obj/debug/prog.abs", 5);
        CMainFrame frame;
        int errors = 0;
        // Failures are counted and not shown, so that no box waits in the middle of the case.
        frame.setErrorDisplay([&] { ++errors; });
        std::vector<std::string> loads;
        int result = 1;
        // `result` is captured by reference: assigning it later decides whether the next load
        // succeeds (1) or fails (0).
        frame.setLoadFile([&](const std::string& path, int mode) {
            loads.push_back(path + " " + std::to_string(mode));
            return result;
        });
        QMenu* file = frame.menuBar()->actions().at(0)->menu();
        emit file->aboutToShow();
        QStringList items;
        for (QAction* action : file->actions()) items << (action->isSeparator() ? "-" : action->text());
        // The long path is shortened in the middle: of /work/proj/src/obj/debug/prog.abs the
        // folders proj and src give way to the dots. The entries stand at positions 9 and 10.
        QCOMPARE(items, (QStringList{"&Load Module...", "&Memory Image...", "&Symbol...", "ROM Data...", "&Reload",
                                     "-", "&Upload", "&Save Disasm...", "-", "&1 /work/.../obj/debug/prog.abs",
                                     "&2 /work/first.elf", "-", "E&xit"}));
        file->actions().at(10)->trigger();
        QCOMPARE(loads, (std::vector<std::string>{"/work/first.elf 4"}));
        // A failed download keeps its entry unless the profile says otherwise.
        result = 0;
        file->actions().at(9)->trigger();
        QCOMPARE(recent.size(), 2);
        QCOMPARE(errors, 1);
        // The unnamed stream is closed at the end of this statement, so the setting is on disk
        // before the next load fails.
        std::ofstream(root_.path() / "recent.ini") << "[Recent File]\nRemoveMenuFailed=1\n";
        vqbApp().SetProfileFile(root_.path() / "recent.ini");
        file->actions().at(9)->trigger();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(errors, 2);
        emit file->aboutToShow();
        // One less than the 13 items before. Once the list is empty its second entry and its own
        // separator go too, which leaves 10.
        QCOMPARE(file->actions().size(), 12);
        recent.RemoveAt(0);
        emit file->aboutToShow();
        // Empty: one separator above Exit, as before.
        QCOMPARE(file->actions().size(), 10);
        QVERIFY(file->actions().at(8)->isSeparator());
    }

    void savedPlacementIsRestoredOnlyOnAScreen() {
        const auto profile = root_.path() / "place.ini";
        vqbApp().SetProfileFile(profile);
        vqbApp().SetApplicationName("qelgui");
        // The key is the application name followed by Window. The four numbers from 20 on are
        // left, right, top and bottom, so 20,620,30,430 gives a frame at 20,30 of 600 by 400. The
        // 3 asks for a maximised start, and the 0 near the end hides the tool bar.
        std::ofstream(profile) << "[Resume]\nqelguiWindow=44,0,3,-1,-1,-1,-1,20,620,30,430,0,1\n"
                                  "[MainFrame]\nFlatButton=1\nButtonLabel=1\nListButton=1\n";
        {
            CMainFrame frame;
            QCOMPARE(frame.geometry(), QRect(20, 30, 600, 400));
            QVERIFY(frame.showMaximizedAtStart());
            QVERIFY(frame.mainToolBar()->isHidden());
            QCOMPARE(frame.mainToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            QVERIFY(frame.toolBarStyle().flat);
            // The third number is 1 and not the saved 3: the frame only remembers the wish to
            // start maximised and has not been shown that way yet.
            QCOMPARE(formatFramePlacement(frame.currentPlacement()), std::string("44,0,1,-1,-1,-1,-1,20,620,30,430,0,1"));
        }
        // Far outside every screen: the default size stays.
        std::ofstream(profile) << "[Resume]\nqelguiWindow=44,0,1,-1,-1,-1,-1,90000,90600,90000,90400,1,1\n";
        CMainFrame frame;
        // The rectangle from 90000 to 90600 meets no screen, so the saved numbers are dropped and
        // the window can't open out of reach.
        QCOMPARE(frame.size(), QSize(1024, 768));
        QVERIFY(!frame.showMaximizedAtStart());
    }

    void closingAsksAndKeepsTheStateForTheNextStart() {
        const auto profile = root_.path() / "close.ini";
        vqbApp().SetProfileFile(profile);
        vqbApp().SetApplicationName("qelgui");
        vqbApp().SetInitial(0);
        auto ui = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui);
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The question is asked inside close(), so the answer has to be queued before the call.
        // After Cancel, close() returns false and the window stays.
        ui->queueAnswer(ui::Answer::Cancel);
        QVERIFY(!frame.close());
        QVERIFY(frame.isVisible());
        ui->queueAnswer(ui::Answer::Ok);
        QVERIFY(frame.close());
        QVERIFY(settings::PrivateProfile(profile).find("Resume", "qelguiWindow"));
        QCOMPARE(vqbApp().GetQuitFlag(), 1);
        // The services are shared by the whole process, so the recorder is taken out before the
        // next case.
        ui::installUiServices(nullptr);
    }

    void toolBarLayoutsStartFromTheDefaultsAndComeBack() {
        vqbApp().SetApplicationName("qelbar");
        const auto file = toolBarLayoutFile("qelbar");
        QVERIFY(file.string().find((root_.path() / "config").string()) == 0);
        // Without a saved file the frame has to fall back on its defaults, which is what the first
        // part compares.
        std::filesystem::remove(file);
        {
            CMainFrame frame;
            // Without the target GUI library's list: the Debug menu's commands.
            ToolBarButtons expected;
            // The ids are taken as they stand, rows with 0 included, because the bar's list keeps
            // such rows too.
            for (const MenuCommand& command : kFrameMenus)
                if (command.menu == FrameMenu::Debug) expected.push_back(command.id);
            QCOMPARE(frame.toolBarButtons(), expected);
            QCOMPARE(frame.defaultToolBar(), expected);
            frame.setToolBarButtons({kCmdStop, 0, kCmdGo});
            // The case writes the file itself, as this frame is destroyed without being closed.
            QVERIFY(writeToolBarLayout(file, frame.toolBarButtons()));
        }
        CMainFrame again;
        QCOMPARE(again.toolBarButtons(), (ToolBarButtons{kCmdStop, 0, kCmdGo}));
        // Labels are cut to the width of the widest short name kept whole.
        const int width = QFontMetrics(again.mainToolBar()->font()).horizontalAdvance(QStringLiteral("Retern "));
        QVERIFY(QFontMetrics(again.mainToolBar()->font()).horizontalAdvance(again.action(kCmdGo)->iconText()) <= width);
        std::filesystem::remove(file);
    }

    void customizingTheMainToolBarIsKeptForTheNextStart() {
        const auto profile = root_.path() / "custom.ini";
        std::ofstream(profile) << "[OTHER]\nCONF=0\n";
        vqbApp().SetProfileFile(profile);
        vqbApp().SetApplicationName("qelcust");
        vqbApp().SetInitial(0);
        const auto file = toolBarLayoutFile("qelcust");
        std::filesystem::remove(file);
        // Declared outside the block, so that the file and the next frame can be compared with it
        // after the first frame is gone.
        ToolBarButtons customised;
        {
            CMainFrame frame;
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            const ToolBarButtons defaults = frame.toolBarButtons();
            QCOMPARE(defaults.front(), kCmdGo);

            // A right click on the bar opens its popup with the style states.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), frame.mainToolBar()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(frame.mainToolBar(), &click);
            // The event returns while the popup is still open, so it can be found here and its
            // items triggered.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QStringList texts;
            for (QAction* item : menu->actions()) texts << item->text() + (item->isChecked() ? "*" : "");
            QCOMPARE(texts, (QStringList{"Flat style", "Text labels*", "Labels on right side", "Customize..."}));
            menu->actions().at(0)->trigger();
            QVERIFY(frame.toolBarStyle().flat);
            // Closed now, so that the check after the click on the menu bar can't find this popup
            // in place of a new one.
            menu->close();
            // Anywhere else, as on the menu bar: no popup.
            QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, QPoint(5, 5), frame.menuBar()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(frame.menuBar(), &elsewhere);
            QVERIFY(!QApplication::activePopupWidget());

            frame.toolBarContextMenu()->actions().at(3)->trigger();
            // The trigger returned with the dialog still up, so the dialog doesn't block and the
            // case can press its buttons and watch the bar in between.
            ToolBarCustomizeDialog* dialog = frame.toolBarCustomizeDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            // Asking again brings the same dialog forward.
            QVERIFY(frame.router().run(kCmdCustomize));
            QCOMPARE(frame.toolBarCustomizeDialog(), dialog);

            // Go off the bar, Stop to its front: the bar follows each click.
            dialog->currentList()->setCurrentRow(0);
            QTest::mouseClick(dialog->findChild<QPushButton*>("remove"), Qt::LeftButton);
            QVERIFY(!frame.mainToolBar()->actions().contains(frame.action(kCmdGo)));
            const ToolBarButtons withoutGo = frame.toolBarButtons();
            // The row of Stop is also the number of steps to the front: from row 3 it takes three
            // clicks. The selection has to move along with the button, as the loop doesn't set it
            // again.
            const int stop = int(std::find(withoutGo.begin(), withoutGo.end(), kCmdStop) - withoutGo.begin());
            dialog->currentList()->setCurrentRow(stop);
            for (int up = 0; up < stop; ++up)
                QTest::mouseClick(dialog->findChild<QPushButton*>("moveUp"), Qt::LeftButton);
            QCOMPARE(frame.toolBarButtons().front(), kCmdStop);
            QCOMPARE(frame.mainToolBar()->actions().front(), frame.action(kCmdStop));
            // Go comes back at the end, its label in full in the list.
            dialog->currentList()->setCurrentRow(-1);
            // An exact match, so that other labels containing these letters don't count. One
            // result shows that the removed button is on offer again, and only once.
            const auto offered = dialog->availableList()->findItems("Go", Qt::MatchExactly);
            QCOMPARE(offered.size(), 1);
            dialog->availableList()->setCurrentItem(offered.front());
            QTest::mouseClick(dialog->findChild<QPushButton*>("add"), Qt::LeftButton);
            customised = frame.toolBarButtons();
            QCOMPARE(customised.back(), kCmdGo);
            QCOMPARE(customised.size(), defaults.size());
            QCoreApplication::processEvents();  // the bar lays its new buttons out
            saveScreenshot(frame, "main-frame-toolbar-customised.png");
            saveScreenshot(*dialog, "main-frame-toolbar-customize-dialog.png");

            QTest::mouseClick(dialog->findChild<QPushButton*>("close"), Qt::LeftButton);
            // The closed dialog is deleted by a deferred event, which ordinary event processing
            // may leave waiting here. Sending it by hand makes the deletion happen now, so the
            // frame's pointer to the dialog can be checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!frame.toolBarCustomizeDialog());
            QCOMPARE(frame.toolBarButtons(), customised);
            QVERIFY(frame.close());
        }
        // Read after the frame is gone, in the state the next start would find.
        QCOMPARE(readToolBarLayout(file), std::optional<ToolBarButtons>(customised));
        {
            CMainFrame again;
            QCOMPARE(again.toolBarButtons(), customised);
            // Emptied down to separators: the end of the customisation and
            // the closing give the defaults.
            again.OnViewToolBarCustomize();
            ToolBarCustomizeDialog* dialog = again.toolBarCustomizeDialog();
            QVERIFY(dialog);
            dialog->currentList()->setCurrentRow(0);
            // Each click takes one row off, so the loop ends when the list is empty; the first row
            // is selected anew for each click.
            while (dialog->currentList()->count() > 0) {
                dialog->currentList()->setCurrentRow(0);
                QTest::mouseClick(dialog->findChild<QPushButton*>("remove"), Qt::LeftButton);
            }
            // With the dialog open the bar may really be empty; the defaults come in only at the
            // end. The frame is then closed with the dialog still up, so closing has to finish the
            // customisation as well.
            QVERIFY(again.toolBarButtons().empty());
            QVERIFY(again.close());
        }
        QCOMPARE(readToolBarLayout(file), std::optional<ToolBarButtons>(CMainFrame().defaultToolBar()));
        // A saved bar that names no command of this program: the defaults.
        QVERIFY(writeToolBarLayout(file, {999, 0, 12345}));
        CMainFrame damaged;
        QCOMPARE(damaged.toolBarButtons(), damaged.defaultToolBar());
        std::filesystem::remove(file);
    }

    void resumeReopensTheSavedWindowsThroughTheirCommands() {
        const auto profile = root_.path() / "resume.ini";
        std::ofstream(profile) << "[Resume]\nWindowID=41100,777,abc,59393,41100\n";
        vqbApp().SetProfileFile(profile);
        CMainFrame frame;
        std::vector<std::uint32_t> opened;
        for (std::uint32_t id : {41100u, 59393u})
            frame.router().add(id, {[&opened, id] { opened.push_back(id); }, {}, {}});
        // The result 1 is no count, as two windows open. Traced from the end: the final 41100 has
        // no comma behind it and is skipped, 59393 opens, abc and 777 open nothing, and the first
        // 41100 opens.
        QCOMPARE(frame.ResumeWindows(), 1);
        // The last listed first; unknown ids, words and the entry after the
        // last comma open nothing.
        QCOMPARE(opened, (std::vector<std::uint32_t>{59393, 41100}));
    }
};

}  // namespace qel::host::test

// Makes the application object and runs the private slots as cases in the order they are declared.
// The moc output is included after it because the class with Q_OBJECT is defined in this source
// and has to be known there.
QTEST_MAIN(qel::host::test::MainFrameWindow)
#include "main_frame_window_test.moc"

// A person gives a command while an automation client's read holds the
// target (qelvarsim held stopped from the read's start, so that the read
// waits in the link's pump and the person's input is handed over from
// there), over the real start-up and the shipped settings: File's recent
// download, a data window's tool bar button and its Option menu's item.
// The recent download stands in its place above Exit, drawn usable as the
// stopped target leaves it (a client's read is no work the menus show), and
// as a command of the main window it waits for the read and runs once it is
// over; the data windows' commands, kept from the target by the read,
// wait the same way and are carried out on their window after it (the
// target stands still: the running-target answer would be untrue); nothing else
// opens (no question to exit) and the target is left where it was. A
// command that opens a box (a main menu's, a window's button or context
// menu's) opens it once the read is over, and the read is answered with
// the box up.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_panes.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/shortcuts/shortcut_keys.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/source_view_commands.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/client_call.h"
#include "tests/host/gui/person_gestures.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

// Named, since the cases of this program are compiled as one unit.
namespace window_commands_under_work {

// What a window's command kept from the target by a client's read is told:
// the target stands still, and the running-target answer would be untrue.
constexpr const char* kKeptByTheRead =
    "The command was not carried out: a client's call holds the target for a moment. Give it again.";
constexpr const char* kWindowsRunningAnswer = "Can't execute that command, when the target program is running.";
constexpr int kReads = 100;
constexpr auto kReadsAnsweredWithin = std::chrono::seconds(60);

enum class Control { RecentDownload, MemoryRefreshButton, MemoryOptionRefresh, DumpRefreshButton };
// The menu column's name for the window's context menu.
const QString kContextMenu = QStringLiteral("context");
// The menu column's name for a key the person bound to the command.
const QString kByKey = QStringLiteral("key");
// What a person sees a control do.
// NotRefused: carried out with no answer, what it shows being the target
// module's own.
// What a window's command that waited for the read shows after it.
enum class Then { NewBytesShown, WindowClosed };
// What the client writes where the memory window shows.
constexpr int kByteTheClientWrites = 0x5a;
enum class Shows { Refusal, OutputEmptied, StatusBarHidden, ProgramInFront, NotRefused };

QString plainText(QString text) { return text.remove(QLatin1Char('&')); }

QMenu* barMenu(CMainFrame& frame, const QString& title) {
    for (QAction* item : frame.menuBar()->actions())
        if (item->menu() && plainText(item->text()) == title) return item->menu();
    return nullptr;
}

// The popup the active window merged into the menu bar, before BasicWindows.
QMenu* mergedOption(CMainFrame& frame) {
    const QList<QAction*> items = frame.menuBar()->actions();
    for (qsizetype i = 1; i < items.size(); ++i)
        if (plainText(items[i]->text()) == QStringLiteral("BasicWindows")) return items[i - 1]->menu();
    return nullptr;
}

QAction* itemOf(QMenu& menu, const QString& text) {
    for (QAction* item : menu.actions())
        if (!item->isSeparator() && plainText(item->text()).startsWith(text)) return item;
    return nullptr;
}

// The window of the BasicWindows item, its address box answered as a person
// does, at 0x1000.
CVqbCoreWnd* openWindow(CMainFrame& frame, const QString& text) {
    QMenu* basic = barMenu(frame, QStringLiteral("BasicWindows"));
    if (!basic) return nullptr;
    emit basic->aboutToShow();
    QAction* item = itemOf(*basic, text);
    if (!item) return nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (box) QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(20);
    const auto before = frame.mdiArea()->subWindowList();
    item->trigger();
    answer.stop();
    QApplication::processEvents();
    for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
        if (!before.contains(window)) return qobject_cast<CVqbCoreWnd*>(window);
    return nullptr;
}

QToolButton* windowButton(CVqbCoreWnd& window, const QString& label) {
    CVqbToolBar* bar = window.ToolBar();
    if (!bar) return nullptr;
    for (QAction* action : bar->actions())
        if (plainText(action->text()) == label) return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}

void clickItem(QMenu& menu, QAction& item) {
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
}

// The beeps and boxes the person has met since it was made.
class Met {
public:
    explicit Met(SimulatorDesktop& desktop) : desktop_(desktop), beeps_(allBeeps()), boxes_(allBoxes()) {}
    std::size_t beeps() const { return allBeeps() - beeps_; }
    std::size_t boxes() const { return allBoxes() - boxes_; }

private:
    std::size_t allBeeps() const { return desktop_.ui().callsOf(ui::UiCall::Kind::Beep).size(); }
    std::size_t allBoxes() const {
        return desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).size() +
               desktop_.ui().callsOf(ui::UiCall::Kind::Ask).size();
    }
    SimulatorDesktop& desktop_;
    std::size_t beeps_;
    std::size_t boxes_;
};

// The context menu a right click in the middle of the window's view pops
// up, as the window system hands the click over; null when none comes.
QMenu* contextMenuOf(CVqbCoreWnd& window) {
    // A scrolled view takes a click in its viewport.
    QWidget* view = nullptr;
    for (auto* area : window.findChildren<QAbstractScrollArea*>())
        if (area->isVisible()) {
            view = area->viewport();
            break;
        }
    if (!view) return nullptr;
    const QPoint at(view->width() / 2, view->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &click);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return popup && popup->isVisible() ? popup : nullptr;
}

// Gives command `item` as a person does: a click on `button`, the window's
// tool bar button, when there is one; `key` pressed for kByKey; else a
// click on the item of `menu`, a main menu's title or kContextMenu for the
// window's own, whose items are written to `items` as shown. What kept it
// from being given goes to `failure`.
void giveCommand(CMainFrame& frame, CVqbCoreWnd& window, QToolButton* button, const QString& menu,
                 const QString& item, QStringList& items, QString& failure, int key = 0) {
    if (button) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    if (menu == kByKey) {
        QTest::keyClick(&frame, Qt::Key(key));
        return;
    }
    QMenu* popup = menu == kContextMenu ? contextMenuOf(window) : barMenu(frame, menu);
    if (!popup) {
        failure = QStringLiteral("the menu bar has no %1").arg(menu);
        return;
    }
    if (menu != kContextMenu) popup->popup(frame.mapToGlobal(QPoint(10, 10)));
    for (QAction* each : popup->actions())
        items << (each->isSeparator() ? QStringLiteral("-")
                                      : plainText(each->text()) + (each->isEnabled() ? "" : " (greyed)"));
    if (QAction* chosen = itemOf(*popup, item)) {
        clickItem(*popup, *chosen);
        return;
    }
    failure = QStringLiteral("the menu shows no item \"%1\": %2").arg(item, items.join(" | "));
    popup->close();
}

// The bytes a client writes before its reads, each a Put_Mem's parameters.
using ClientWrites = std::vector<QJsonArray>;

// Runs `person` once, from inside an automation client's read that waits
// for the held target, and returns what never came (empty when all did).
// The client first makes `writes`; `over`, when given, is set as the
// client has its last read's answer. The loop runs on after the reads
// until `then` says so, when given, as a person's desktop runs on: what
// the person gave comes in that loop, and a box it opens shows there. A
// loop asked to end ends every box opened before it returns at once.
QString duringAClientsRead(SimulatorDesktop& desktop, DesktopStartup& startup, const std::function<void()>& person,
                           const ClientWrites& writes = {}, std::atomic<bool>* over = nullptr,
                           const std::function<bool()>& then = {}, const char* thenWhat = nullptr) {
    ClientCall client(startup);
    if (!client.why().empty()) return QString::fromStdString(client.why());
    std::atomic<bool> reading{false};
    std::atomic<bool> touched{false};
    std::atomic<bool> done{false};
    std::optional<qel::test::HeldProcess> held;
    const pid_t simulator = desktop.simulatorPid();
    const win::TargetTurnListener turns(
        [&] {
            if (touched || !reading || held) return;
            held.emplace(simulator);
            QTimer::singleShot(0, [&] {
                if (touched || !win::targetTurnHeld()) {
                    held.reset();
                    return;
                }
                touched = true;
                person();
                held.reset();
            });
        },
        {});
    std::thread reader([&] {
        helpers::AutomationClient c(client.socket());
        for (const QJsonArray& write : writes)
            if (c.call("Put_Mem", std::chrono::seconds(30), write) != helpers::Heard::Reply) {
                done = true;
                return;
            }
        for (int call = 0; call < kReads && !touched; ++call) {
            reading = true;
            const auto heard = c.call("Get_Mem", std::chrono::seconds(30), QJsonArray{0x40000 + call * 0x200, 1});
            reading = false;
            if (heard != helpers::Heard::Reply) break;
        }
        if (over) *over = true;
        done = true;
    });
    const int status = loopUntil([&] { return done.load() && (!then || then()); }, kReadsAnsweredWithin,
                                 thenWhat ? thenWhat : "the client's reads to end");
    const bool readsEnded = done;
    reader.join();
    held.reset();
    if (!readsEnded) return QStringLiteral("the client's reads never ended");
    if (status != 0) return QStringLiteral("never came: %1").arg(QString::fromLatin1(thenWhat));
    if (!touched) return QStringLiteral("no read waited for the held target");
    return {};
}

}  // namespace window_commands_under_work

class WindowCommandsUnderWork : public QObject {
    Q_OBJECT

private:
    // Short: the automation socket's path lies below it.
    SimulatorDesktop desktop_{"qelvar-wcw-"};

    // The desktop on the screen with `window` opened in front (the script
    // window when none is named), and its tool bar's button `item` usable
    // when no `menu` gives the command; false, saying why, when one of them
    // is missing.
    struct InFront {
        std::unique_ptr<DesktopStartup> startup;
        CMainFrame* frame = nullptr;
        CVqbCoreWnd* opened = nullptr;
        QToolButton* button = nullptr;
        std::string why;
    };
    bool startedWithWindowInFront(InFront& shown, const QString& window, const QString& menu, const QString& item) {
        using namespace window_commands_under_work;
        shown.startup = desktop_.startedOnScreen(shown.why, true);
        if (!shown.startup) return false;
        shown.frame = shown.startup->frame();
        shown.opened = openWindow(*shown.frame, window.isEmpty() ? QStringLiteral("Script Window") : window);
        if (!shown.opened) {
            shown.why = "the window did not open";
            return false;
        }
        shown.frame->mdiArea()->setActiveSubWindow(shown.opened);
        if (!menu.isEmpty()) return true;
        QToolButton* button = shown.button = windowButton(*shown.opened, item);
        if (!button) shown.why = "the window's tool bar has no such button";
        else if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 5000))
            shown.why = "the button stayed greyed";
        else return true;
        return false;
    }

private slots:
    void initTestCase() {
        // The cases need the program, as every case of a program built here
        // does: without it they fail, saying what was missing.
        if (!desktop_.buildProgram())
            QFAIL("gcc -m32 is not usable here: examples/build_first_program.sh built no example program");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aCommandGivenUnderAClientsReadSaysWhy_data() {
        using namespace window_commands_under_work;
        QTest::addColumn<int>("control");
        QTest::addRow("File, recent download") << int(Control::RecentDownload);
        QTest::addRow("Memory, Refresh button") << int(Control::MemoryRefreshButton);
        QTest::addRow("Memory, Option > Refresh") << int(Control::MemoryOptionRefresh);
        QTest::addRow("Dump, Refresh button") << int(Control::DumpRefreshButton);
    }
    void aCommandGivenUnderAClientsReadSaysWhy() {
        using namespace window_commands_under_work;
        QFETCH(int, control);
        const Control given = Control(control);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        CVqbCoreWnd* window = nullptr;
        if (given != Control::RecentDownload) {
            window = openWindow(frame, given == Control::DumpRefreshButton ? QStringLiteral("Dump Window")
                                                                           : QStringLiteral("Memory Window"));
            QVERIFY2(window, "the window did not open");
            frame.mdiArea()->setActiveSubWindow(window);
        }
        QToolButton* button = nullptr;
        if (given == Control::MemoryRefreshButton || given == Control::DumpRefreshButton) {
            button = windowButton(*window, QStringLiteral("Refresh"));
            QVERIFY2(button, "the window's tool bar has no Refresh");
            QTRY_VERIFY(button->isEnabled());
        }
        std::uint32_t pcBefore = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcBefore), 1);
        const Met met(desktop_);
        std::uint32_t clock = 1000;
        frame.setClock([&clock] { return clock; });

        QString statusAfter;
        QString failure;
        QStringList fileItems;
        bool itemGreyed = false;
        const QString never = duringAClientsRead(desktop_, *startup, [&] {
            if (button) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                QMenu* menu = given == Control::RecentDownload ? barMenu(frame, QStringLiteral("File"))
                                                               : mergedOption(frame);
                if (!menu) {
                    failure = QStringLiteral("no menu to open");
                } else {
                    menu->popup(frame.mapToGlobal(QPoint(10, 10)));
                    const QString text =
                        given == Control::RecentDownload ? QStringLiteral("1 ") : QStringLiteral("Refresh");
                    QAction* item = itemOf(*menu, text);
                    for (QAction* each : menu->actions())
                        fileItems << (each->isSeparator() ? QStringLiteral("-") : plainText(each->text()));
                    if (!item) {
                        failure = QStringLiteral("the menu shows no item \"%1\": %2")
                                      .arg(text, fileItems.join(QStringLiteral(" | ")));
                        menu->close();
                    } else {
                        itemGreyed = !item->isEnabled();
                        clickItem(*menu, *item);
                    }
                }
            }
            statusAfter = frame.statusBar()->currentMessage();
        });
        QVERIFY2(never.isEmpty(), qPrintable(never));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (given == Control::RecentDownload) {
            // In its place, above the separator before Exit, and drawn as
            // the stopped target leaves it: a client's read is no work
            // the menus show.
            const qsizetype exit = fileItems.indexOf(QStringLiteral("Exit"));
            QVERIFY2(exit >= 3 && fileItems[exit - 1] == QStringLiteral("-") &&
                         fileItems[exit - 2].startsWith(QStringLiteral("1 ")),
                     qPrintable(QStringLiteral("the File menu under work: %1").arg(fileItems.join(QStringLiteral(" | ")))));
            QVERIFY2(!itemGreyed, "the recent download was greyed by a client's read");
        }
        // Each waited for the read, with no answer, and was carried out once
        // it was over.
        QCOMPARE(statusAfter, QString());
        QCOMPARE(met.beeps(), std::size_t(0));
        QCOMPARE(met.boxes(), std::size_t(0));
        QVERIFY2(QApplication::activePopupWidget() == nullptr, "a menu stayed open after the click");
        std::uint32_t pcAfter = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcAfter), 1);
        QCOMPARE(pcAfter, pcBefore);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // Every control drawn usable acts and every one greyed by the work says
    // why: a window's tool bar button clicked, or a main menu opened and its
    // item clicked, from inside a client's read. What acts shows it: the box
    // it opens (answered with Escape), the output it empties, the bar it
    // hides, the window it brings forward.
    void aControlUnderAClientsReadActsOrSaysWhy_data() {
        using namespace window_commands_under_work;
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("shows");
        QTest::addRow("RAM Monitor, Clear button") << "RAM Monitor Window" << "" << "Clear" << int(Shows::NotRefused);
        QTest::addRow("Script, Clear button") << "Script Window" << "" << "Clear" << int(Shows::OutputEmptied);
        QTest::addRow("View > Status Bar") << "" << "View" << "Status Bar" << int(Shows::StatusBarHidden);
        QTest::addRow("Environment > Init...") << "" << "Environment" << "Init..." << int(Shows::NotRefused);
        QTest::addRow("Window > 1 Program Window")
            << "" << "Window" << "1 Program Window" << int(Shows::ProgramInFront);
    }
    void aControlUnderAClientsReadActsOrSaysWhy() {
        using namespace window_commands_under_work;
        QFETCH(QString, window);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(int, shows);
        const Shows expected = Shows(shows);
        // A data window in front for the main menus too: the program window
        // has something to come forward from.
        InFront shown;
        QVERIFY2(startedWithWindowInFront(shown, window, menu, item), shown.why.c_str());
        auto& startup = shown.startup;
        CMainFrame& frame = *shown.frame;
        CVqbCoreWnd* opened = shown.opened;
        QToolButton* button = shown.button;
        auto* script = qobject_cast<CScrWnd*>(opened);
        if (expected == Shows::OutputEmptied) {
            QVERIFY(script);
            enter(*script, "db 400,40f");
            QTRY_VERIFY(scriptOutput(*script).find("db 400,40f") != std::string::npos);
        }
        QVERIFY(frame.statusBar()->isVisible());
        const Met met(desktop_);
        QString statusAfter;
        QString failure;
        QString boxTitle;
        QStringList items;
        QTimer answerBox;
        QObject::connect(&answerBox, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) return;
            if (boxTitle.isEmpty()) boxTitle = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        answerBox.start(20);
        const QString never = duringAClientsRead(desktop_, *startup, [&] {
            giveCommand(frame, *opened, button, menu, item, items, failure);
            statusAfter = frame.statusBar()->currentMessage();
        });
        QVERIFY2(never.isEmpty(), qPrintable(never));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 20000);
        answerBox.stop();
        QVERIFY2(QApplication::activePopupWidget() == nullptr, "a menu stayed open after the click");
        QVERIFY2(QApplication::activeModalWidget() == nullptr, "a box stayed open after Escape");
        QCOMPARE(met.boxes(), std::size_t(0));
        const bool refused = statusAfter == QString::fromLatin1(kKeptByTheRead);
        QCOMPARE(refused, expected == Shows::Refusal);
        QCOMPARE(met.beeps(), std::size_t(refused ? 1 : 0));
        QVERIFY2(boxTitle.isEmpty(), qPrintable(QStringLiteral("a box came up: %1").arg(boxTitle)));
        switch (expected) {
        case Shows::Refusal:
        case Shows::NotRefused: break;
        case Shows::OutputEmptied:
            // Down to the prompt.
            QTRY_COMPARE(QString::fromStdString(scriptOutput(*script)), QStringLiteral(">\n"));
            break;
        case Shows::StatusBarHidden: QVERIFY2(!frame.statusBar()->isVisible(), "the status bar is still shown"); break;
        case Shows::ProgramInFront: {
            QMdiSubWindow* front = frame.mdiArea()->activeSubWindow();
            QVERIFY2(front && front->windowTitle().startsWith(QStringLiteral("Program Window")),
                     qPrintable(QStringLiteral("in front: %1").arg(front ? front->windowTitle() : QString())));
            break;
        }
        }
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A window's own command given under a client's read waits for the read
    // and is carried out on its window once the read has returned: the
    // Refresh shows the bytes the client wrote before; a window closed
    // while its command waits takes the command with it.
    void aWindowsCommandUnderAClientsReadWaitsForIt_data() {
        using namespace window_commands_under_work;
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("then");
        QTest::addRow("Memory, Refresh button") << "Memory Window" << int(Then::NewBytesShown);
        QTest::addRow("Memory, Refresh button, the window closed") << "Memory Window" << int(Then::WindowClosed);
    }
    void aWindowsCommandUnderAClientsReadWaitsForIt() {
        using namespace window_commands_under_work;
        QFETCH(QString, window);
        QFETCH(int, then);
        const Then expected = Then(then);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QPointer<CVqbCoreWnd> opened = openWindow(frame, window);
        QVERIFY2(opened, "the window did not open");
        frame.mdiArea()->setActiveSubWindow(opened);
        CMemwinCoreView* memory = opened->findChild<CMemwinCoreView*>();
        QVERIFY2(memory, "the memory window has no view");
        QToolButton* refresh = windowButton(*opened, QStringLiteral("Refresh"));
        QVERIFY2(refresh, "the window's tool bar has no Refresh");
        QTRY_VERIFY(refresh->isEnabled());
        const QString shownBefore = memory->ValueShown(0);
        const std::uint32_t shownAt = memory->Model().lineAddress(0);
        ClientWrites writes;
        for (int i = 0; i < 16; ++i) writes.push_back(QJsonArray{int(shownAt) + i, 1, kByteTheClientWrites});
        const Met met(desktop_);
        const QString never = duringAClientsRead(
            desktop_, *startup,
            [&] {
                QTest::mouseClick(refresh, Qt::LeftButton);
                if (expected == Then::WindowClosed) opened->close();
            },
            writes);
        QVERIFY2(never.isEmpty(), qPrintable(never));
        switch (expected) {
        case Then::NewBytesShown:
            QTRY_VERIFY2_WITH_TIMEOUT(memory->ValueShown(0).contains(QStringLiteral("5A")),
                                      qPrintable(QStringLiteral("shown before: %1, after: %2")
                                                     .arg(shownBefore, memory->ValueShown(0))),
                                      20000);
            break;
        case Then::WindowClosed:
            QTRY_VERIFY_WITH_TIMEOUT(opened.isNull() || !opened->isVisible(), 20000);
            // Past the look the kept command would have had.
            QTest::qWait(100);
            break;
        }
        QCOMPARE(met.beeps(), std::size_t(0));
        QCOMPARE(met.boxes(), std::size_t(0));
        QVERIFY(frame.statusBar()->currentMessage() != QString::fromLatin1(kKeptByTheRead));
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // A command that opens a box, given from inside a client's read (a main
    // menu's item, a window's tool bar button or its context menu's item),
    // waits for the read and opens its box once the read has returned: the
    // client has its answer with the box up, and the box is the person's
    // to answer. The box is left up until the client has its answer (a box
    // the read waited for would hold it the whole time) and answered then,
    // with Escape or with Return, which carries out what it asks.
    void aBoxOfACommandUnderAClientsReadComesAfterTheRead_data() {
        using namespace window_commands_under_work;
        QTest::addColumn<QString>("window");
        // A main menu's title, kContextMenu for the window's own, kByKey for
        // a key the person bound to the command, none for its tool bar.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        // Typed into the box's field before its answer.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        // The answer steps the target: the program counter moves on.
        QTest::addColumn<bool>("steps");
        // The key bound, and the command it gives, for kByKey.
        QTest::addColumn<int>("key");
        QTest::addColumn<std::uint32_t>("command");
        const int escape = Qt::Key_Escape;
        const int enter = Qt::Key_Return;
        const auto row = [](const char* name, const char* window, const QString& menu, const char* item,
                            const char* title, const char* typed, int answer, bool steps, int key = 0,
                            std::uint32_t command = 0) {
            QTest::addRow("%s", name) << QString(window) << menu << QString(item) << QString(title) << QString(typed)
                                      << answer << steps << key << command;
        };
        row("File > Load Module...", "", "File", "Load Module...", "Download", "", escape, false);
        row("File > Memory Image...", "", "File", "Memory Image...", "Download (Memory Image)", "", escape, false);
        row("File > Symbol...", "", "File", "Symbol...", "Download (Symbol)", "", escape, false);
        row("File > Save Disasm...", "", "File", "Save Disasm...", "Save Disasm", "", escape, false);
        row("Debug > Go Option...", "", "Debug", "Go Option...", "Go", "", escape, false);
        row("Debug > Step Option..., Return", "", "Debug", "Step Option...", "Step", "2", enter, true);
        row("Debug > Over Option...", "", "Debug", "Over Option...", "Over", "", escape, false);
        row("Debug > Scope...", "", "Debug", "Scope...", "Scope", "", escape, false);
        row("Environment > Start Up...", "", "Environment", "Start Up...", "Startup", "", escape, false);
        row("Environment > Customize...", "", "Environment", "Customize...", "Customize", "", escape, false);
        row("Help > About..., Return", "", "Help", "About...", "Version", "", enter, false);
        row("ASM Watch, Add button", "ASM Watch Window", "", "Add", "Add ", "", escape, false);
        row("C Watch, context menu > Font...", "C Watch Window", kContextMenu, "Font...",
            "Select Font", "", escape, false);
        row("ASM Watch, context menu > Font...", "ASM Watch Window", kContextMenu, "Font...",
            "Select Font", "", escape, false);
        row("Source, context menu > Line Assemble...", "Source Window", kContextMenu, "Line Assemble...",
            "Line assemble", "", escape, false);
        row("Environment > Customize... by its key", "", kByKey, "", "Customize", "", escape, false, Qt::Key_F7,
            kCmdEnvCustomize);
        row("Source, Line Assemble... by its key", "Source Window", kByKey, "", "Line assemble", "", escape, false,
            Qt::Key_F7, srcwin::cmd::kLineAssemble);
    }
    void aBoxOfACommandUnderAClientsReadComesAfterTheRead() {
        using namespace window_commands_under_work;
        QFETCH(QString, window);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, steps);
        QFETCH(int, key);
        QFETCH(std::uint32_t, command);
        InFront shown;
        QVERIFY2(startedWithWindowInFront(shown, window, menu, item), shown.why.c_str());
        auto& startup = shown.startup;
        CMainFrame& frame = *shown.frame;
        if (menu == kByKey) {
            // Bound as on the Shortcut Key page: a function key's virtual
            // key counts on from F1's.
            const auto virtualKey = std::uint16_t(0x70 + (key - Qt::Key_F1));
            ShortcutKeys& keys = vqbApp().Shortcuts();
            keys.table()[virtualKey] = CAccelData(std::uint16_t(command), 128, virtualKey, 0, 0x003F0000);
            keys.BuildAccelTable();
        }
        std::uint32_t pcBefore = 0;
        QCOMPARE(coreFunctions().IN1_Get_PC(&pcBefore), 1);
        const Met met(desktop_);
        std::atomic<bool> readOver{false};
        QString failure;
        QString boxTitle;
        QStringList items;
        bool boxBeforeTheAnswer = false;
        bool answered = false;
        QPointer<QWidget> box;
        QElapsedTimer boxShown;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answered) {
                if (modal && modal->isVisible() && failure.isEmpty()) {
                    failure = modal == box ? QStringLiteral("the box stayed up after its answer")
                                           : QStringLiteral("another box came up after the answer: %1")
                                                 .arg(modal->windowTitle());
                    QTest::keyClick(modal, Qt::Key_Escape);
                }
                return;
            }
            if (!box) {
                if (boxTitle.isEmpty() && modal && modal->isVisible()) {
                    box = modal;
                    boxTitle = modal->windowTitle();
                    boxShown.start();
                }
                return;
            }
            if (!readOver && !boxShown.hasExpired(10000)) return;
            boxBeforeTheAnswer = !readOver;
            QWidget* field = box->focusWidget() ? box->focusWidget() : box.data();
            if (!typed.isEmpty()) QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key(answer));
            answered = true;
        });
        person.start(20);
        const QString never = duringAClientsRead(
            desktop_, *startup,
            [&] { giveCommand(frame, *shown.opened, shown.button, menu, item, items, failure, key); },
            {}, &readOver,
            [&] { return !failure.isEmpty() || (answered && !box && !QApplication::activeModalWidget()); },
            "the command's box to come up after the client's read and to close on its answer");
        person.stop();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(never.isEmpty(), qPrintable(never));
        QVERIFY2(!boxBeforeTheAnswer,
                 qPrintable(QStringLiteral("the client's read waited for the box \"%1\"").arg(boxTitle)));
        QCOMPARE(boxTitle, title);
        QVERIFY2(QApplication::activePopupWidget() == nullptr, "a menu stayed open after the click");
        QCOMPARE(met.beeps(), std::size_t(0));
        QCOMPARE(met.boxes(), std::size_t(0));
        QCOMPARE(frame.statusBar()->currentMessage(), QString());
        // The target left where it was, or stepped on by the box's answer.
        std::uint32_t pcAfter = pcBefore;
        QTRY_VERIFY_WITH_TIMEOUT(coreFunctions().IN1_Get_PC(&pcAfter) == 1 && (pcAfter != pcBefore) == steps, 20000);
        QCOMPARE(startup->ExitInstance(), 0);
    }

    // Two commands that open boxes, given one after the other under one
    // read: the second's box comes once the first's is answered, never
    // over it, as the second click would have met the first box a moment
    // later. Each is answered with Escape once the client has its answer.
    void theSecondOfTwoBoxesGivenUnderOneReadComesOnceTheFirstIsAnswered() {
        using namespace window_commands_under_work;
        InFront shown;
        QVERIFY2(startedWithWindowInFront(shown, {}, QStringLiteral("Help"), {}), shown.why.c_str());
        CMainFrame& frame = *shown.frame;
        const Met met(desktop_);
        std::atomic<bool> readOver{false};
        QString failure;
        QStringList titles;
        QStringList items;
        QPointer<QWidget> box;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && modal != box) {
                if (box && failure.isEmpty())
                    failure = QStringLiteral("the box \"%1\" came up over \"%2\"")
                                  .arg(modal->windowTitle(), box->windowTitle());
                box = modal;
                titles << modal->windowTitle();
                return;
            }
            if (box && box == modal && readOver) QTest::keyClick(box.data(), Qt::Key_Escape);
        });
        person.start(20);
        const QString never = duringAClientsRead(
            desktop_, *shown.startup,
            [&] {
                giveCommand(frame, *shown.opened, nullptr, QStringLiteral("Help"), QStringLiteral("About..."), items,
                            failure);
                giveCommand(frame, *shown.opened, nullptr, QStringLiteral("Environment"),
                            QStringLiteral("Customize..."), items, failure);
            },
            {}, &readOver,
            [&] { return !failure.isEmpty() || (titles.size() == 2 && !QApplication::activeModalWidget()); },
            "both boxes to come up after the client's read, one after the other, and to close on Escape");
        person.stop();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(never.isEmpty(), qPrintable(never));
        QCOMPARE(titles, QStringList({QStringLiteral("Version"), QStringLiteral("Customize")}));
        QCOMPARE(met.beeps(), std::size_t(0));
        QCOMPARE(met.boxes(), std::size_t(0));
        QCOMPARE(frame.statusBar()->currentMessage(), QString());
        QCOMPARE(shown.startup->ExitInstance(), 0);
    }

    // The script window's command line: the person selects what was typed,
    // right-clicks and chooses Delete from the edit menu; the text goes,
    // at rest as under a client's read, with no answer, beep or box.
    void theScriptEditMenuActs_data() {
        QTest::addColumn<bool>("underARead");
        QTest::addRow("at rest") << false;
        QTest::addRow("under a client's read") << true;
    }
    void theScriptEditMenuActs() {
        using namespace window_commands_under_work;
        QFETCH(bool, underARead);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* window = CScrWnd::Current();
        QVERIFY2(window && window->CommandEdit(), "the script window did not open");
        QLineEdit& edit = *window->CommandEdit();
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral("db 400,40f"));
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(edit.selectedText(), QStringLiteral("db 400,40f"));
        const Met met(desktop_);

        QStringList items;
        QString failure;
        bool chosen = false;
        // The menu runs its own loop: the person's choice comes once it is up.
        QTimer choose;
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || chosen) return;
            chosen = true;
            for (QAction* each : menu->actions()) items << plainText(each->text());
            QAction* item = itemOf(*menu, QStringLiteral("Delete"));
            if (!item) {
                failure = QStringLiteral("the edit menu shows no Delete: %1").arg(items.join(QStringLiteral(" | ")));
                menu->close();
                return;
            }
            if (!item->isEnabled()) failure = QStringLiteral("Delete was greyed with text selected");
            clickItem(*menu, *item);
        });
        const auto rightClick = [&] {
            choose.start(10);
            const QPoint at(5, edit.height() / 2);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit.mapToGlobal(at));
            QApplication::sendEvent(&edit, &click);
            choose.stop();
        };
        if (underARead) {
            const QString never = duringAClientsRead(desktop_, *startup, rightClick);
            QVERIFY2(never.isEmpty(), qPrintable(never));
        } else {
            rightClick();
        }
        QVERIFY2(chosen, "the edit menu never came up");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(edit.text(), QString());
        QVERIFY(frame.statusBar()->currentMessage() != QString::fromLatin1(kKeptByTheRead));
        QVERIFY(frame.statusBar()->currentMessage() != QString::fromLatin1(kWindowsRunningAnswer));
        QCOMPARE(met.beeps(), std::size_t(0));
        QCOMPARE(met.boxes(), std::size_t(0));
        QVERIFY2(QApplication::activePopupWidget() == nullptr, "a menu stayed open after the click");
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

// Over and Return from the start-up code, which calls main and never gets
// it back: the target runs on under the command, and the person sees it
// running (the run-state pane, Stop usable) until a click on Stop ends it;
// then the pane says STOP, and a client's Get_PC asked meanwhile has its
// answer, the program counter where the target stopped.
class RunFromStartUpCode : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-rsu-"};

private slots:
    void initTestCase() {
        // The cases need the program, as every case of a program built here
        // does: without it they fail, saying what was missing.
        if (!desktop_.buildProgram())
            QFAIL("gcc -m32 is not usable here: examples/build_first_program.sh built no example program");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void theTargetShowsRunningUntilStopped_data() {
        QTest::addColumn<std::uint32_t>("command");
        QTest::addRow("Over") << kCmdOver;
        QTest::addRow("Return") << kCmdReturn;
    }
    void theTargetShowsRunningUntilStopped() {
        QFETCH(std::uint32_t, command);
        std::string why;
        auto startup = desktop_.startedOnScreen(why, true);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QToolButton* give = toolButton(frame, command);
        QToolButton* stop = toolButton(frame, kCmdStop);
        QVERIFY(give && stop);
        QTRY_VERIFY(give->isEnabled());
        // The person gives the command until the one that runs on (the call
        // of main); once it has run a while, a client asks for the program
        // counter, and then the person clicks Stop.
        ClientCall client(*startup);
        QVERIFY2(client.why().empty(), client.why().c_str());
        QElapsedTimer since;
        QString paneWhileRunning;
        bool stopUsable = false;
        bool asked = false;
        bool stopped = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (!win::runOwnsTarget()) {
                since.invalidate();
                return;
            }
            if (!since.isValid()) since.start();
            if (since.elapsed() < 1000 || stopped) return;
            if (!asked) {
                asked = true;
                client.start("Get_PC", {}, std::chrono::seconds(60));
                return;
            }
            if (!client.asked()) return;
            paneWhileRunning = frame.paneLabel(kRunStatePane)->text();
            stopUsable = stop->isEnabled();
            stopped = true;
            QTest::mouseClick(stop, Qt::LeftButton);
        });
        person.start(20);
        for (int given = 0; given < 4 && !stopped; ++given) QTest::mouseClick(give, Qt::LeftButton);
        person.stop();
        QVERIFY2(stopped, "none of four commands ran the target on");
        QCOMPARE(paneWhileRunning, QString::fromLatin1(kRunText));
        QVERIFY2(stopUsable, "Stop was greyed while the target ran");
        QTRY_COMPARE(frame.paneLabel(kRunStatePane)->text(), QString::fromLatin1(kStopText));
        QCOMPARE(client.runUntilAnswered(), 0);
        QVERIFY2(client.heard() == helpers::Heard::Reply, "the client's Get_PC had no answer");
        QTRY_VERIFY(give->isEnabled());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runRunFromStartUpCodeTests(int argc, char** argv) {
    RunFromStartUpCode tests;
    return QTest::qExec(&tests, argc, argv);
}

int runWindowCommandsUnderWorkTests(int argc, char** argv) {
    WindowCommandsUnderWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "window_commands_under_work_test.moc"

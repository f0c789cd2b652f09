// The memory and dump windows reached by the person while target work is
// under way, over the real start-up, the shipped settings and qelvarsim
// made slow from outside, so that each exchange waits in the link's pump:
// the wheel, Page Down, the scroll bar's arrow and a selection dragged
// below the window (its auto-scroll timer) during a step from the tool bar,
// which leaves the main window enabled; a resize during a listing or a fill
// in the script window, whose box disables the rest. The window keeps the
// lines it shows and sends nothing into the running exchange; the work
// completes as it does alone (the same listing, the step taken, no box),
// and once it has returned the window shows the memory as it is.
#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dump/dump_view.h"
#include "host/datawin/memory/memwin_core_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_turn.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"
#include "tests/support/slowed_process.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QTest>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::host::test {

// What the window shows of its first line and where it stands.
struct Shown {
    std::uint32_t top = 0;
    std::string first;
};

namespace {

constexpr std::uint32_t kShownAddress = 0x1000;
// Each turn of the simulator: a moment running, then held stopped, so that
// every reply is waited for in the link's pump.
constexpr auto kSimulatorRunning = std::chrono::milliseconds(5);
constexpr auto kSimulatorHeld = std::chrono::milliseconds(120);

enum class Reach { Wheel, PageDown, BarArrow, DragBelow, Resize };
enum class Work { Listing, Fill, Step };

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

QAction* windowItem(CMainFrame& frame, const QString& text) {
    for (QAction* bar : frame.menuBar()->actions()) {
        if (!bar->menu() || plain(bar->text()) != QStringLiteral("BasicWindows")) continue;
        emit bar->menu()->aboutToShow();
        for (QAction* item : bar->menu()->actions())
            if (plain(item->text()) == text) return item;
    }
    return nullptr;
}

// The window of the item, its address asked and answered as a person does.
QMdiSubWindow* openAt(CMainFrame& frame, const QString& item, std::uint32_t address) {
    QAction* action = windowItem(frame, item);
    if (!action) return nullptr;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<CDispAddressDlg*>(QApplication::activeModalWidget());
        if (!box) return;
        box->AddressBox()->setEditText(QString::number(address, 16));
        box->LengthBox()->setCurrentIndex(0);
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start(20);
    const auto before = frame.mdiArea()->subWindowList();
    action->trigger();
    answer.stop();
    QApplication::processEvents();
    for (QMdiSubWindow* window : frame.mdiArea()->subWindowList())
        if (!before.contains(window)) return window;
    return nullptr;
}

// The script window's lines that a command added.
std::vector<std::string> linesOf(CScrWnd& window, const std::string& command) {
    const auto before = window.Model().console().lines().size();
    enter(window, command);
    const auto& lines = window.Model().console().lines();
    return {lines.begin() + std::ptrdiff_t(std::min(before, lines.size())), lines.end()};
}

void reach(QAbstractScrollArea& view, QMdiSubWindow& window, Reach how) {
    switch (how) {
        case Reach::Wheel: {
            const QPointF at = view.viewport()->rect().center();
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
            break;
        }
        case Reach::PageDown: QTest::keyClick(&view, Qt::Key_PageDown); break;
        case Reach::BarArrow: {
            QScrollBar* bar = view.verticalScrollBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
            break;
        }
        case Reach::DragBelow: {
            // Held below the window: its timer scrolls on its own.
            QWidget* lines = view.viewport();
            QTest::mousePress(lines, Qt::LeftButton, {}, lines->rect().center());
            QTest::mouseMove(lines, QPoint(lines->width() / 2, lines->height() + 20));
            break;
        }
        case Reach::Resize: window.resize(window.width() + 40, window.height() + 160); break;
    }
}

Shown shownBy(QAbstractScrollArea& view) {
    if (auto* memory = qobject_cast<CMemwinCoreView*>(&view))
        return {memory->Model().top(), memory->Model().valueText(0)};
    auto* dump = qobject_cast<CDumpView*>(&view);
    const std::uint32_t top = dump->Model().top();
    return {top, dump->Model().holds(top) ? dump->Model().lineText(top) : std::string("(none)")};
}

}  // namespace

class ViewsInWork : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-views-in-work-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aWindowReachedDuringWorkKeepsItsLinesAndReadsAfter_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("work");
        const QString memory = QStringLiteral("Memory Window");
        const QString dump = QStringLiteral("Dump Window");
        QTest::addRow("memory, wheel, step") << memory << int(Reach::Wheel) << int(Work::Step);
        QTest::addRow("memory, Page Down, step") << memory << int(Reach::PageDown) << int(Work::Step);
        QTest::addRow("memory, bar arrow, step") << memory << int(Reach::BarArrow) << int(Work::Step);
        QTest::addRow("memory, drag below, step") << memory << int(Reach::DragBelow) << int(Work::Step);
        QTest::addRow("memory, resize, fill") << memory << int(Reach::Resize) << int(Work::Fill);
        QTest::addRow("dump, wheel, step") << dump << int(Reach::Wheel) << int(Work::Step);
        QTest::addRow("dump, Page Down, step") << dump << int(Reach::PageDown) << int(Work::Step);
        QTest::addRow("dump, drag below, step") << dump << int(Reach::DragBelow) << int(Work::Step);
        QTest::addRow("dump, resize, listing") << dump << int(Reach::Resize) << int(Work::Listing);
        QTest::addRow("dump, resize, fill") << dump << int(Reach::Resize) << int(Work::Fill);
    }
    void aWindowReachedDuringWorkKeepsItsLinesAndReadsAfter() {
        QFETCH(QString, window);
        QFETCH(int, how);
        QFETCH(int, work);
        std::string why;
        auto startup = desktop_.startedOnScreen(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* script = CScrWnd::Current();
        QVERIFY(script);
        QMdiSubWindow* opened = openAt(frame, window, kShownAddress);
        QVERIFY2(opened, "the window did not open");
        auto* core = qobject_cast<CVqbCoreWnd*>(opened);
        auto* view = core ? qobject_cast<QAbstractScrollArea*>(core->View()) : nullptr;
        QVERIFY(view);
        opened->resize(480, 260);
        view->setFocus();
        QApplication::processEvents();
        const Shown before = shownBy(*view);
        QCOMPARE(before.top, kShownAddress);
        const std::string line = Work(work) == Work::Listing ? "db 1000,13ff" : "fillbyte 1000,13ff,5a";
        // The listing alone, as it answers with nothing in its way.
        const std::vector<std::string> alone =
            Work(work) == Work::Listing ? linesOf(*script, line) : std::vector<std::string>{};
        const auto& target = coreFunctions();
        std::uint32_t pcBefore = 0;
        QCOMPARE(target.IN1_Get_PC(&pcBefore), 1);

        bool reached = false;
        Shown during;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (reached || !qel::win::targetTurnHeld()) return;
            reached = true;
            reach(*view, *opened, Reach(how));
            during = shownBy(*view);
            // The window is a child of the main window's area: in its picture.
            saveMainWindowWith(frame, frame,
                               QStringLiteral("views-in-work-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())
                                                                             .replace(QLatin1String(", "), QLatin1String("-"))
                                                                             .replace(QLatin1Char(' '), QLatin1Char('-'))));
        });
        std::vector<std::string> inWork;
        Shown afterWork;
        const int status = runEventLoop([&] {
            std::optional<qel::test::SlowedProcess> slowed;
            slowed.emplace(startupSimulatorPid(), kSimulatorRunning, kSimulatorHeld);
            qel::test::SlowedProcess::waitUntilHeld(startupSimulatorPid());
            person.start(5);
            if (Work(work) == Work::Step) frame.router().run(kCmdStep);
            else inWork = linesOf(*script, line);
            afterWork = shownBy(*view);
            person.stop();
            slowed.reset();
            if (Reach(how) == Reach::DragBelow) QTest::mouseRelease(view->viewport(), Qt::LeftButton);
            QApplication::exit(0);
        });
        QCOMPARE(status, 0);
        QVERIFY2(reached, "no target work was seen under way");
        // The window kept its lines while the work ran.
        QCOMPARE(during.top, before.top);
        QCOMPARE(during.first, before.first);
        QCOMPARE(afterWork.top, before.top);
        // The work completed as it does alone, with no box.
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        if (Work(work) == Work::Listing) QCOMPARE(inWork, alone);
        for (const std::string& said : inWork) QVERIFY2(said.find("ERROR") == std::string::npos, said.c_str());
        std::uint32_t pcAfter = 0;
        QCOMPARE(target.IN1_Get_PC(&pcAfter), 1);
        if (Work(work) == Work::Step) QVERIFY2(pcAfter != pcBefore, "the step was not taken");
        // Once the work has returned, the memory as it is now.
        if (Work(work) == Work::Fill) {
            const std::string filled =
                qobject_cast<CMemwinCoreView*>(view) ? std::string("5A") : std::string(16, 'Z');
            QTRY_COMPARE_WITH_TIMEOUT(shownBy(*view).first, filled, 10000);
        }
        QCOMPARE(shownBy(*view).top, before.top);
        QCOMPARE(startup->ExitInstance(), 0);
    }

private:
    pid_t startupSimulatorPid() const { return desktop_.simulatorPid(); }
};

int runViewsInWorkTests(int argc, char** argv) {
    ViewsInWork tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "views_in_work_test.moc"

// A macro program that waits for window messages, run as a command typed
// into the script window, over the real start-up, its macro engine and
// qelvarsim: `macro keys`, then `keys`, opens the program's custom window
// in front, and the keys the person types next reach the program. The
// Window menu then brings the script window back in front, and what the
// person types runs there. Keys go through the window system to whatever
// has the focus, as a person's do.
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "tests/host/gui/key_program.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// The keys of the text, then Return, typed into whatever has the focus.
void typeLine(QWindow* window, const std::string& line) {
    for (const char c : line) QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
}

QMdiSubWindow* customWindow(QMdiArea& area) {
    for (QMdiSubWindow* window : area.subWindowList())
        if (window->windowTitle() == QStringLiteral("Custom Window")) return window;
    return nullptr;
}

// The window drawn over all others in the main window.
QMdiSubWindow* inFront(QMdiArea& area) {
    const QList<QMdiSubWindow*> stacked = area.subWindowList(QMdiArea::StackingOrder);
    return stacked.isEmpty() ? nullptr : stacked.back();
}

}  // namespace

class CustomWindowFromCommand : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-custom-from-command-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void theProgramsWindowComesInFrontAndTakesTheKeys_data() {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("screenshot");
        QTest::addRow("beside the script window") << false << QStringLiteral("custom-window-from-command");
        // The new window shows over the script window, which fills the area.
        QTest::addRow("over the maximised script window") << true << QStringLiteral("custom-window-from-command-maximised");
    }
    void theProgramsWindowComesInFrontAndTakesTheKeys() {
        QFETCH(bool, maximized);
        QFETCH(QString, screenshot);
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QWindow* keys = frame.QWidget::windowHandle();
        QMdiArea& area = *frame.mdiArea();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* script = CScrWnd::Current();
        QVERIFY(script);
        if (maximized) script->showMaximized();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(script->CommandEdit()));
        const auto macros = desktop_.root() / "macros";
        std::filesystem::create_directories(macros);
        writeKeyProgram(macros / "keys.p");

        typeLine(keys, "macropath " + macros.string());
        typeLine(keys, "macro keys");
        typeLine(keys, "keys");
        QTRY_VERIFY2(customWindow(area), (desktop_.messages() + scriptOutput(*script)).c_str());
        QMdiSubWindow* custom = customWindow(area);
        QTRY_COMPARE(inFront(area), custom);
        QCOMPARE(area.currentSubWindow(), custom);
        QTRY_VERIFY2(QApplication::focusWidget() && custom->isAncestorOf(QApplication::focusWidget()),
                     QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        QVERIFY2(scriptOutput(*script).find("ERROR") == std::string::npos, scriptOutput(*script).c_str());

        // The person types at once, without a click: the program hears it.
        QTest::keyClick(keys, 'a');
        QTest::keyClick(keys, 'b');
        const std::vector<std::string> expected{"down 65", "char 97", "up 65", "down 66", "char 98", "up 66"};
        QTRY_VERIFY2(heardLines(script->Model().console().lines()) == expected, scriptOutput(*script).c_str());
        QVERIFY(script->CommandEdit()->text().isEmpty());
        saveMainWindowWith(frame, frame, screenshot + QStringLiteral(".png"));

        // Window > Script Window brings the script window back in front.
        QTest::keyClick(keys, Qt::Key_W, Qt::AltModifier);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* item = nullptr;
        for (QAction* listed : menu->actions())
            if (listed->text().endsWith(QStringLiteral(" Script Window"))) item = listed;
        QVERIFY2(item, "the script window is not in the Window menu");
        QVERIFY(item->text().startsWith(QLatin1Char('&')));
        QTest::keyClick(menu->windowHandle(), item->text().at(1).toLatin1());
        QTRY_COMPARE(inFront(area), static_cast<QMdiSubWindow*>(script));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(script->CommandEdit()));
        typeLine(keys, "echo \"back in the script window\"");
        QTRY_VERIFY2(scriptOutput(*script).find("\nback in the script window\n") != std::string::npos,
                     scriptOutput(*script).c_str());
        saveMainWindowWith(frame, frame, screenshot + QStringLiteral("-script-again.png"));
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runCustomWindowFromCommandTests(int argc, char** argv) {
    CustomWindowFromCommand tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "custom_window_from_command_test.moc"

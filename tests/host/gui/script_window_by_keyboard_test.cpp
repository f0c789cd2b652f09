// The script window made the active window from the keyboard, over the
// real start-up and qelvarsim: with the program window active, Ctrl+Tab or
// Window > 2 brings the script window to the front, and what the person
// then types goes into its "Enter Command" line; Enter runs it. Keys go
// through the window system to whatever has the focus, as a person's do.
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/commands/command_table.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"
#include "tests/host/gui/script_line.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <string>

namespace qel::host::test {
namespace {

// The keys of the text, typed into whatever window has the focus.
void typeInto(QWindow* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

}  // namespace

class ScriptWindowByKeyboard : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-script-by-keyboard-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void typingAfterAKeyboardActivationRunsTheCommand_data() {
        QTest::addColumn<bool>("byMenu");
        // The person clicked into the output view before leaving the window:
        // the window would give the focus back there.
        QTest::addColumn<bool>("outputClicked");
        QTest::addColumn<QString>("screenshot");
        QTest::addRow("Ctrl+Tab") << false << false << QStringLiteral("script-window-by-ctrl-tab.png");
        QTest::addRow("Ctrl+Tab after a click into the output")
            << false << true << QStringLiteral("script-window-by-ctrl-tab-after-output.png");
        QTest::addRow("Window > 2") << true << false << QStringLiteral("script-window-by-window-menu.png");
        QTest::addRow("Window > 2 after a click into the output")
            << true << true << QStringLiteral("script-window-by-window-menu-after-output.png");
    }
    void typingAfterAKeyboardActivationRunsTheCommand() {
        QFETCH(bool, byMenu);
        QFETCH(bool, outputClicked);
        QFETCH(QString, screenshot);
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QWindow* keys = frame.QWidget::windowHandle();
        QVERIFY(frame.router().run(kCmdScriptWindow));
        CScrWnd* script = CScrWnd::Current();
        QVERIFY(script);
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() == script);
        if (outputClicked) {
            QWidget* output = script->OutputView()->viewport();
            QTest::mouseClick(output, Qt::LeftButton, {}, output->rect().center());
            QTRY_VERIFY(script->OutputView()->hasFocus());
        }

        // A click into the program window makes it the active one.
        QWidget* found = nullptr;
        QCOMPARE(vqbApp().QueryOpenWindow("CPrgView", 1, &found), 1);
        auto* program = qobject_cast<CPrgView*>(found);
        QVERIFY(program);
        QRect cell;
        QVERIFY(program->GetRectColumn(CSrcView::kColText, 1, cell));
        QTest::mouseClick(program->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() != script);
        QTRY_VERIFY(program->hasFocus());

        if (byMenu) {
            // Alt+W opens the Window menu; the script window is its item 2.
            QTest::keyClick(keys, Qt::Key_W, Qt::AltModifier);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            bool listed = false;
            for (const QAction* item : menu->actions())
                listed = listed || item->text() == QStringLiteral("&2 Script Window");
            QVERIFY2(listed, "the script window is not item 2 of the Window menu");
            QTest::keyClick(menu->windowHandle(), '2');
        } else {
            // Ctrl let go before the Tab, as people (and xdotool) often do:
            // the Tab's release comes to the window just made active.
            QTest::keyPress(keys, Qt::Key_Tab, Qt::ControlModifier);
            QTest::keyRelease(keys, Qt::Key_Control);
            QTest::keyRelease(keys, Qt::Key_Tab);
        }
        QTRY_VERIFY(frame.mdiArea()->activeSubWindow() == script);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(script->CommandEdit()));

        // What the person types now runs in the script window.
        typeInto(keys, QStringLiteral("echo \"typed after the keys\""));
        QTest::keyClick(keys, Qt::Key_Return);
        QTRY_VERIFY2(scriptOutput(*script).find("\ntyped after the keys\n") != std::string::npos, scriptOutput(*script).c_str());
        saveMainWindowWith(frame, frame, screenshot);
        QVERIFY2(desktop_.ui().callsOf(ui::UiCall::Kind::MessageBox).empty(), desktop_.messages().c_str());
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runScriptWindowByKeyboardTests(int argc, char** argv) {
    ScriptWindowByKeyboard tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "script_window_by_keyboard_test.moc"

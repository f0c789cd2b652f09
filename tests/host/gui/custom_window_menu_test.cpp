// A custom window added on the Customize sheet, over the real start-up and
// its macro engine: the person opens Environment > Customize, presses
// "Custom Window..." on the Shortcut Key page, adds an entry, closes the
// list and presses the sheet's OK; OptionalWindows > Custom Windows then
// lists the new window, without a restart.
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/lists/command_list_dialog.h"
#include "host/frame/mainframe/main_frame.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <fstream>
#include <string>

namespace qel::host::test {
namespace {

// The texts of a menu's items, "&" removed.
QStringList itemsOf(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts << action->text().remove('&');
    return texts;
}

// The submenu of the menu bar's `top` named `name`, null when absent.
QMenu* submenu(QMenuBar& bar, const QString& top, const QString& name) {
    for (QAction* item : bar.actions()) {
        if (item->text() != top || !item->menu()) continue;
        for (QAction* inner : item->menu()->actions())
            if (inner->menu() && inner->text() == name) return inner->menu();
    }
    return nullptr;
}

}  // namespace

class CustomWindowMenu : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-custom-window-menu-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void aWindowAddedOnTheSheetIsInTheMenuAtItsOk() {
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QMenuBar& bar = *frame.menuBar();
        QMenu* custom = submenu(bar, QStringLiteral("O&ptionalWindows"), QStringLiteral("C&ustom Windows"));
        QVERIFY2(custom, "no Custom Windows menu: the macro engine is not loaded");
        QVERIFY(!itemsOf(*custom).contains(QStringLiteral("Trace view")));
        const auto program = desktop_.root() / "trace.p";
        std::ofstream(program) << "void main(void) {}\n";

        // What the person does in each box as it comes up, in turn. A press
        // that opens a box of its own runs outside this look, so that the
        // look goes on inside that box.
        const auto press = [](QAbstractButton* button) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        };
        enum class Step { Sheet, List, Entry, Close, Ok, Done };
        Step step = Step::Sheet;
        bool inMenuAtOk = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            auto* sheet = dynamic_cast<customize::CustomizeDialog*>(box);
            auto* list = dynamic_cast<lists::CCustomWindowListDlg*>(box);
            auto* entry = dynamic_cast<lists::CCustomWindowEntryDlg*>(box);
            if (step == Step::Sheet && sheet) {
                auto* windows = sheet->findChild<QPushButton*>("1241");
                if (!windows || !windows->isVisible()) return;
                step = Step::List;
                press(windows);
            } else if (step == Step::List && list && list->isVisible()) {
                step = Step::Entry;
                press(list->findChild<QPushButton*>("1111"));
            } else if (step == Step::Entry && entry && entry->isVisible()) {
                step = Step::Close;
                QTest::keyClicks(entry->findChild<QLineEdit*>("1115"), QString::fromStdString(program.string()));
                QTest::keyClicks(entry->findChild<QLineEdit*>("1106"), QStringLiteral("Trace view"));
                saveMainWindowWith(frame, *entry, QStringLiteral("custom-window-entry-on-the-sheet.png"));
                press(entry->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
            } else if (step == Step::Close && list && list->isVisible()) {
                step = Step::Ok;
                press(list->findChild<QPushButton*>("1"));
            } else if (step == Step::Ok && sheet) {
                step = Step::Done;
                saveMainWindowWith(frame, *sheet, QStringLiteral("custom-window-sheet-ok.png"));
                QAbstractButton* ok = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
                QTimer::singleShot(0, ok, [&, ok] {
                    QTest::mouseClick(ok, Qt::LeftButton);
                    inMenuAtOk = itemsOf(*custom).contains(QStringLiteral("Trace view"));
                });
            }
        });
        person.start(20);
        QAction* customize = menuBarItem(bar, QStringLiteral("&Environment"), QStringLiteral("&Customize..."));
        QVERIFY(customize);
        customize->trigger();
        person.stop();

        QCOMPARE(int(step), int(Step::Done));
        QVERIFY2(inMenuAtOk, qPrintable(itemsOf(*custom).join(", ")));
        QCOMPARE(itemsOf(*custom).count(QStringLiteral("Trace view")), 1);
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runCustomWindowMenuTests(int argc, char** argv) {
    CustomWindowMenu tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "custom_window_menu_test.moc"

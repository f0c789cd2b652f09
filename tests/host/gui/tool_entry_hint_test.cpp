// The Tool Entry page of Environment > Customize over the real start-up:
// the editor's empty "Argument:" field shows the hint of the placeholders
// the editor link fills in, %F and %L, drawn as a field holding that hint
// draws it.
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/mainframe/main_frame.h"
#include "tests/host/gui/simulator_desktop.h"
#include "tests/host/gui/simulator_gui_tests.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <string>

namespace qel::host::test {
namespace {

// The field as it would draw holding `hint` as its placeholder: a field
// beside it on the same page, of its size, font and palette.
QImage drawnWithHint(const QLineEdit& field, const QString& hint) {
    QLineEdit twin(field.parentWidget());
    twin.setFont(field.font());
    twin.setPalette(field.palette());
    twin.setFrame(field.hasFrame());
    twin.setGeometry(field.geometry());
    twin.setPlaceholderText(hint);
    twin.show();
    return twin.grab().toImage();
}

}  // namespace

class ToolEntryHint : public QObject {
    Q_OBJECT

private:
    SimulatorDesktop desktop_{"qelvar-tool-entry-hint-"};

private slots:
    void initTestCase() {
        if (!desktop_.buildProgram()) QSKIP("gcc -m32 is not usable here");
    }
    void init() { desktop_.begin(); }
    void cleanup() { desktop_.end(); }

    void theEditorArgumentShowsThePlaceholdersTheLinkFills() {
        std::string why;
        auto startup = desktop_.started(why);
        QVERIFY2(startup, why.c_str());
        CMainFrame& frame = *startup->frame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // The person clicks the Tool Entry tab, looks, and closes the sheet.
        bool looked = false;
        QImage shown, expected, formerHint;
        QString placeholder;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            auto* sheet = dynamic_cast<customize::CustomizeDialog*>(QApplication::activeModalWidget());
            if (!sheet || !sheet->isVisible() || looked) return;
            QTabBar* tabs = sheet->tabs()->tabBar();
            if (sheet->tabs()->currentIndex() != 4) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
                return;
            }
            auto* field = sheet->tabs()->currentWidget()->findChild<QLineEdit*>("1098");
            if (!field || !field->isVisible()) return;
            looked = true;
            field->clearFocus();
            placeholder = field->placeholderText();
            shown = field->grab().toImage();
            expected = drawnWithHint(*field, QStringLiteral("Filename = %F  Number = %L"));
            formerHint = drawnWithHint(*field, QStringLiteral("File = %file%  Line = %line%"));
            saveMainWindowWith(frame, *sheet, QStringLiteral("tool-entry-editor-hint.png"));
            QTimer::singleShot(0, sheet, [sheet] { QTest::keyClick(sheet, Qt::Key_Escape); });
        });
        person.start(20);
        QAction* customize = menuBarItem(*frame.menuBar(), QStringLiteral("&Environment"), QStringLiteral("&Customize..."));
        QVERIFY(customize);
        customize->trigger();
        person.stop();

        QVERIFY2(looked, "the Tool Entry page's Argument field was not seen");
        QVERIFY2(expected != formerHint, "the two hints draw alike");
        QVERIFY2(shown == expected, qPrintable(QStringLiteral("the field shows the hint \"%1\"").arg(placeholder)));
        QCOMPARE(startup->ExitInstance(), 0);
    }
};

int runToolEntryHintTests(int argc, char** argv) {
    ToolEntryHint tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "tool_entry_hint_test.moc"

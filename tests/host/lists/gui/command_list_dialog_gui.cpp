// The list dialogs under the offscreen platform: driven through their
// buttons, with the entry dialog answered in place of a person, and grabbed
// to build/test-artifacts.
#include "host/frame/lists/command_list_dialog.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/case_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace qel::host::lists::test {

// Each test builds a dialog on a profile file, works its controls and reads the file back.
// setEntryEditor replaces the step where a person would fill in the entry dialog, so no test waits
// for input.
class CommandListDialogs : public QObject {
    Q_OBJECT

private:
    ::qel::test::CaseFolder folder_{"qelvar-list-dialogs-"};

    // Writes over any earlier qelvar.ini in the folder, so a test starts from exactly the text it
    // gives.
    std::filesystem::path profile(const std::string& text) {
        const auto file = folder_.path() / "qelvar.ini";
        std::ofstream(file) << text;
        return file;
    }

    // QVERIFY returns only from this helper: a failed grab marks the test as failed, but the
    // calling test goes on.
    static void save(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(widget.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name)));
    }

private slots:
    void customWindowsAreAddedEditedAndStoredOnClose() {
        auto ui = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui);
        const auto file = profile("[Custom Window]\nWindow Cnt=2\n0=+ Trace view,/m/trace.p\n1=- Hidden, too,/m/h.p\n");
        CCustomWindowListDlg dialog(file, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Controls are found by object name, a number as text. In the list dialog 1108 is the
        // list, 1111 Add, 1110 Edit, 1109 Run and 1 the button that closes and stores; in the
        // entry dialog 1106 is the title, 1115 the path and 1107 the menu box. For a name that
        // matches nothing, findChild returns null.
        auto* list = dialog.findChild<QListWidget*>("1108");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("- Hidden, too"));
        // No row is selected yet, so there is nothing to edit.
        QVERIFY(!dialog.findChild<QPushButton*>("1110")->isEnabled());

        // Add: the entry dialog opens with the menu box on.
        bool menuBoxOn = false;
        // The return value decides whether the entry is taken. It is read from result() after
        // accept(), because accept() can refuse what was typed.
        dialog.setEntryEditor([&menuBoxOn](CCustomWindowEntryDlg& entry) -> bool {
            menuBoxOn = entry.findChild<QCheckBox*>("1107")->isChecked();
            entry.findChild<QLineEdit*>("1106")->setText("Memory map");
            entry.findChild<QLineEdit*>("1115")->setText("/m/map.p");
            entry.accept();
            return entry.result() == QDialog::Accepted;
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>("1111"), Qt::LeftButton);
        QVERIFY2(menuBoxOn, "Set menu bar starts on");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(2)->text(), QStringLiteral("+ Memory map"));

        // Edit with Cancel leaves the item as it was.
        list->setCurrentRow(0);
        QVERIFY(dialog.findChild<QPushButton*>("1109")->isEnabled());
        // The title is changed before the false is returned, so the test shows that typed text is
        // dropped on Cancel.
        dialog.setEntryEditor([](CCustomWindowEntryDlg& entry) -> bool {
            entry.findChild<QLineEdit*>("1106")->setText("changed");
            return false;
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>("1110"), Qt::LeftButton);
        QCOMPARE(list->item(0)->text(), QStringLiteral("+ Trace view"));

        // An empty title beeps and keeps the entry dialog open.
        CCustomWindowEntryDlg entry;
        // With an empty title accept() leaves the result at Rejected, the value a new QDialog
        // starts with, and the beep is the first one recorded in this test.
        entry.setValues({}, "/m/x.p", true);
        entry.accept();
        QCOMPARE(entry.result(), int(QDialog::Rejected));
        QCOMPARE(ui->beeps(), 1);

        save(dialog, "custom-window-list.png");
        QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The file is read back only after the dialog has closed: the count has gone from 2 to 3
        // and the new entry stands under key 2.
        const settings::PrivateProfile stored(file);
        QCOMPARE(stored.getString("Custom Window", "Window Cnt"), std::string("3"));
        QCOMPARE(stored.getString("Custom Window", "2"), std::string("+ Memory map,/m/map.p"));
        ui::installUiServices(nullptr);
    }

    // Tab walks the entry dialog's controls in the order of its list:
    // the path, its "Refer...", the title, "Set menu bar", OK, Cancel.
    void tabFollowsTheEntryDialogsControlList() {
        CCustomWindowEntryDlg entry;
        entry.show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&entry));
        auto* path = entry.findChild<QLineEdit*>("1115");
        path->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(path));
        QStringList reached;
        // Six steps visit the six controls, and the sixth Tab must lead from Cancel back to the
        // path, closing the ring.
        for (int i = 0; i < 6; ++i) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY(at);
            auto* button = qobject_cast<QPushButton*>(at);
            // Buttons are noted by caption, without the & that marks the shortcut letter, and the
            // other controls by object name.
            reached << (button ? button->text().remove('&') : at->objectName());
            QTest::keyClick(at, Qt::Key_Tab);
        }
        QCOMPARE(reached, (QStringList{"1115", "Refer...", "1106", "1107", "OK", "Cancel"}));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(path));
        save(entry, "custom-window-entry.png");
    }

    void scriptCommandsHaveNoRunAndAreStoredWithPlus() {
        const auto file = profile("");
        CScriptCommandListDlg dialog(file, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Script Command Setting"));
        // isHidden() is true only for a widget hidden on purpose. isVisible() would prove nothing,
        // as this dialog is never shown.
        QVERIFY(dialog.findChild<QPushButton*>("1109")->isHidden());
        bool boxHidden = false;
        QString caption;
        dialog.setEntryEditor([&](CCustomWindowEntryDlg& entry) -> bool {
            boxHidden = entry.findChild<QCheckBox*>("1107")->isHidden();
            caption = entry.windowTitle();
            entry.findChild<QCheckBox*>("1107")->setChecked(false);
            entry.setValues("Reset all", "/s/reset.scr", true);
            entry.accept();
            return true;
        });
        // The editor runs before add() returns, so the two captured values are ready to be checked
        // on the next lines.
        dialog.add();
        QVERIFY(boxHidden);
        QCOMPARE(caption, QStringLiteral("Script Command Option"));
        dialog.accept();
        const settings::PrivateProfile stored(file);
        QCOMPARE(stored.getString("Script Command", "Count"), std::string("1"));
        QCOMPARE(stored.getString("Script Command", "0"), std::string("+ Reset all,/s/reset.scr"));
    }
};

}  // namespace qel::host::lists::test

QTEST_MAIN(qel::host::lists::test::CommandListDialogs)
#include "command_list_dialog_gui.moc"

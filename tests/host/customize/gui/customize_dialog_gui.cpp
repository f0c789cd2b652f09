// The Customize sheet under the offscreen platform over the real core and
// target GUI libraries: a page's check on leaving, the fields that follow
// their boxes, OK writing only the pages that were shown, and Help without
// a help file. Grabbed to build/test-artifacts.
#include "host/frame/core_functions.h"
#include "host/frame/customize/customize_dialog.h"
#include "host/frame/err_functions.h"
#include "host/frame/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/loaded_library.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>

namespace qel::host::customize::test {

class CustomizeSheetWindow : public QObject {
    Q_OBJECT

private:
    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    system::TemporaryFolder folder_{"qelvar-customize-gui-"};
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::filesystem::path profile_;

    static void save(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(widget.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name)));
    }

private slots:
    void initTestCase() {
        QVERIFY(core_);
        QVERIFY(gui_);
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        profile_ = folder_.path() / "qelvar.ini";
        std::ofstream(profile_) << "[OTHER]\nCONF=1\n";
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(profile_);
        vqbApp().SetProgramFolder(folder_.path());
        coreFunctions().ENV_SetInitFile(profile_.c_str());
        ERR_Init();
    }

    void cleanupTestCase() {
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        ui::installUiServices(nullptr);
    }

    void aPageWithAFailingCheckStaysInFront() {
        CustomizeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTabWidget* tabs = dialog.tabs();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Shortcut Key"));
        tabs->setCurrentIndex(1);
        auto* count = tabs->currentWidget()->findChild<QLineEdit*>("1222");
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("4"));
        count->setText("17");
        const int beeps = ui_->beeps();
        tabs->setCurrentIndex(5);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(ui_->beeps(), beeps + 1);
        QCOMPARE(count->selectedText(), QStringLiteral("17"));

        count->setText("08");
        tabs->setCurrentIndex(3);
        QCOMPARE(tabs->currentIndex(), 3);
        QWidget* path = tabs->currentWidget();
        QVERIFY2(!path->findChild<QPushButton*>("136")->isEnabled(), "nothing to delete");
        QVERIFY(!path->findChild<QPushButton*>("135")->isEnabled());
        QVERIFY2(!path->findChild<QLineEdit*>("1264")->isEnabled(), "watch points go with the program");
        path->findChild<QCheckBox*>("1255")->setChecked(false);
        QVERIFY(path->findChild<QLineEdit*>("1264")->isEnabled());
        path->findChild<QCheckBox*>("1255")->setChecked(true);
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

        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const settings::PrivateProfile stored(profile_);
        QCOMPARE(stored.getInt("Recent File", "FileNum", 0), 8);
        QCOMPARE(stored.getInt("AddressCombobox", "DisplayItems", 1), 0);
        QVERIFY(!stored.find("AddressCombobox", "DisplayItemsCount"));
        QVERIFY2(!stored.find("TOOL", "MAKE_DIR"), "the Tool Entry page was never shown");
        QVERIFY(!stored.find("INIT", "TAB"));
        QCOMPARE(stored.getInt("Other", "SaveWpWithAbs", 0), 1);
    }

    void helpWithoutAHelpFileSaysSo() {
        CustomizeDialog dialog;
        const auto before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        dialog.help();
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        QCOMPARE(boxes.size(), before + 1);
        QVERIFY(boxes.back().text.find("cannot be opened") != std::string::npos);
        dialog.tabs()->setCurrentIndex(1);
        save(dialog, "customize-download.png");

        dialog.tabs()->setCurrentIndex(4);
        QWidget* tools = dialog.tabs()->currentWidget();
        QCOMPARE(tools->findChild<QLineEdit*>("1098")->placeholderText(),
                 QStringLiteral("File = %file%  Line = %line%"));
        QVERIFY(tools->findChild<QPushButton*>("1091"));
        QVERIFY(tools->findChild<QPushButton*>("1168"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(dialog, "customize-tool-entry.png");
    }
};

}  // namespace qel::host::customize::test

QTEST_MAIN(qel::host::customize::test::CustomizeSheetWindow)
#include "customize_dialog_gui.moc"

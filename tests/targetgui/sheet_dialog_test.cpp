// The Qt dialogs over the sheet models, offscreen: what they show, that an
// edit and OK reach the settings file, that a refused page keeps its field
// focused. Each page is grabbed to build/test-artifacts/.
#include "settings_fixture.h"
#include "targetgui/settings/init_sheet.h"
#include "targetgui/settings/qt/qt_sheet_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <dlfcn.h>

namespace qel::targetgui::test {
namespace {

// Qt keeps references to argc and argv for the application's lifetime, hence the statics. The
// object is never deleted, so no widget code runs during static destruction.
QApplication& application() {
    static int argc = 1;
    static char name[] = "targetgui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::filesystem::path artifactFolder() {
    // The folder is a sibling of the programs' folder. Creating it again when it exists does
    // nothing, so each grab may call this.
    const auto folder = std::filesystem::path(QELVAR_BIN_DIR).parent_path() / "test-artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}

void grab(QWidget& widget, const std::string& name) {
    // Lets pending layout and paint events finish, so that the picture shows the state the test
    // has just set.
    QApplication::processEvents();
    const auto path = artifactFolder() / (name + ".png");
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(path.string()))) << path;
}

template <class W>
W* control(QWidget& dialog, int id) {
    // The dialogs name each widget after its control id, so id 12 is found as "control-12" on
    // whichever page holds it. The result is null when the name is absent or the widget is not a
    // W.
    return dialog.findChild<W*>(QStringLiteral("control-%1").arg(id));
}

class SheetDialogTest : public SettingsTest {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is constructed.
        application();
        SettingsTest::SetUp();
    }
};

// A fixed list in place of the machine's own ports, so the pages look the same wherever the tests
// run.
std::vector<std::string> twoPorts() { return {"/dev/ttyUSB0", "/dev/ttyS0"}; }

TEST_F(SheetDialogTest, InitSheetShowsItsPagesWithHelpAndNextHide) {
    // The settings are written before the sheet is constructed, so that it starts from them.
    // LANPORT is hexadecimal: 1F90 is port 8080.
    write("OTHER", "HIDE", "1");
    write("INIT", "USE_EM9300", "1");
    write("PARLEX", "IF", "2");
    write("PARLEX", "IPADDR", "192.168.0.20");
    write("PARLEX", "LANPORT", "1F90");
    write("MCU", "NAME", "dulo.mcu");
    InitSheet sheet(false, twoPorts);
    SheetDialog dialog(sheet, *presenter_);
    dialog.show();
    ASSERT_EQ(dialog.tabs()->count(), 4);
    EXPECT_EQ(dialog.tabs()->tabText(0), "MCU");
    EXPECT_EQ(dialog.tabs()->tabText(1), "Debugging Information");
    EXPECT_EQ(dialog.tabs()->tabText(2), "Run Mode");
    EXPECT_EQ(dialog.tabs()->tabText(3), "Resume");
    EXPECT_EQ(dialog.windowTitle(), "Init");
    // No Apply: Help in its place, and the "Next Hide" box.
    for (auto* button : dialog.findChildren<QPushButton*>()) EXPECT_NE(button->text(), "Apply");
    ASSERT_NE(dialog.findChild<QPushButton*>("help"), nullptr);
    auto* nextHide = control<QCheckBox>(dialog, kInitNextHide);
    ASSERT_NE(nextHide, nullptr);
    EXPECT_TRUE(nextHide->isChecked());
    EXPECT_EQ(nextHide->text(), "Next Hide");
    auto* address = control<QLineEdit>(dialog, mcu::kIpAddress);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), "192.168.0.20");
    // With IF set to 2 the page shows the LAN address and hides the serial port choice.
    EXPECT_TRUE(address->isVisible());
    EXPECT_FALSE(control<QComboBox>(dialog, mcu::kPort)->isVisible());
    grab(dialog, "init_sheet_mcu");
    // Page 0 was grabbed above. File names count from one, so tab 1 is saved as
    // init_sheet_page2.png.
    for (int page = 1; page < 4; ++page) {
        dialog.tabs()->setCurrentIndex(page);
        ASSERT_EQ(dialog.tabs()->currentIndex(), page);
        grab(dialog, "init_sheet_page" + std::to_string(page + 1));
    }
    // Help goes to the recording services, which only note the call.
    QTest::mouseClick(dialog.findChild<QPushButton*>("help"), Qt::LeftButton);
    const auto help = ui_->callsOf(ui::UiCall::Kind::Help);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].percent, 1510);
}

// A page shown for the first time (its choices filled then) leaves the
// sheet's size alone: the buttons stay under the pointer that aims at them.
TEST_F(SheetDialogTest, ChoosingATabMovesNoButton) {
    write("INIT", "USE_EM9300", "1");
    InitSheet sheet(false, twoPorts);
    SheetDialog dialog(sheet, *presenter_);
    dialog.show();
    // Positions are final only once the window is exposed; a baseline taken earlier could differ
    // for reasons unrelated to the tabs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << "the sheet never showed";
    // Places are relative to the dialog, so moving the whole window changes nothing here, while a
    // button shifted or resized inside it does.
    const auto buttons = [&dialog] {
        std::vector<QRect> where;
        for (const char* name : {"ok", "cancel", "help"}) {
            auto* button = dialog.findChild<QPushButton*>(name);
            where.emplace_back(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        }
        return where;
    };
    const std::vector<QRect> before = buttons();
    const QSize size = dialog.size();
    QTabBar* bar = dialog.tabs()->tabBar();
    // The first round shows pages 1 to 3 for the first time, the second returns to pages already
    // filled. Ending on tab 0 makes the first click of the next round a real change.
    for (int round = 0; round < 2; ++round) {
        for (int page : {1, 2, 3, 0}) {
            SCOPED_TRACE("tab " + std::to_string(page));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
            QApplication::processEvents();
            // Without this check a click that missed the tabs would leave the size and buttons
            // alone and let the test pass for nothing.
            ASSERT_EQ(dialog.tabs()->currentIndex(), page) << "the click chose no tab";
            EXPECT_EQ(dialog.size(), size);
            EXPECT_EQ(buttons(), before);
        }
    }
}

TEST_F(SheetDialogTest, AnEditedFieldAndOkWriteTheSettingsFile) {
    write("INIT", "USE_EM9300", "1");
    write("PARLEX", "IF", "2");
    write("PARLEX", "IPADDR", "10.1.1.1");
    write("PARLEX", "LANPORT", "100");
    InitSheet sheet(false, twoPorts);
    SheetDialog dialog(sheet, *presenter_);
    dialog.show();
    auto* address = control<QLineEdit>(dialog, mcu::kIpAddress);
    // The field is emptied first, since typed keys would otherwise be added to the address it
    // already shows.
    address->clear();
    QTest::keyClicks(address, "10.2.2.2");
    control<QCheckBox>(dialog, kInitNextHide)->setChecked(true);
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(key("PARLEX", "IPADDR"), "10.2.2.2");
    // HIDE was not written by this test, so the value comes from the ticked box.
    EXPECT_EQ(key("OTHER", "HIDE"), "1");
}

TEST_F(SheetDialogTest, ARefusedPeriodKeepsThePageWithTheFieldFocused) {
    InitSheet sheet(false, twoPorts);
    SheetDialog dialog(sheet, *presenter_);
    dialog.show();
    // A widget has keyboard focus only in the active window; the hasFocus() check below depends on
    // this.
    QApplication::setActiveWindow(&dialog);
    // Index 2 is the "Run Mode" page, which holds the period.
    dialog.tabs()->setCurrentIndex(2);
    auto* period = control<QLineEdit>(dialog, initpage::kPeriod);
    ASSERT_NE(period, nullptr);
    period->clear();
    QTest::keyClicks(period, "300");
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    // A refusal leaves the dialog open on the same page, beeps once and selects the whole entry,
    // so that typing replaces it. The key must stay absent: nothing of a refused page may reach
    // the file.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.tabs()->currentIndex(), 2);
    EXPECT_TRUE(period->hasFocus());
    EXPECT_EQ(period->selectedText(), "300");
    EXPECT_EQ(ui_->beeps(), 1);
    EXPECT_FALSE(key("RUNMODE", "TIME"));
    // Another page cannot be chosen either.
    dialog.tabs()->setCurrentIndex(0);
    // The page still holds "300", so leaving it is refused as well and the tab returns to index 2.
    EXPECT_EQ(dialog.tabs()->currentIndex(), 2);
    grab(dialog, "init_sheet_refused_period");
}

TEST_F(SheetDialogTest, EmemSheetShowsBothPagesAndItsNextHide) {
    write("EMEM", "NextHide", "1");
    write("EMEM", "Area1Map", "INTERNAL");
    McuRecord record{};
    // These two words are the first and last address of the range that the ROM text on the second
    // page reports.
    record[4] = 0xF80000;
    record[5] = 0xFFFFFF;
    auto sheet = makeSheet(false, record);
    SheetDialog dialog(*sheet, *presenter_);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Emem");
    ASSERT_EQ(dialog.tabs()->count(), 2);
    EXPECT_EQ(dialog.tabs()->tabText(0), "Status");
    EXPECT_EQ(dialog.tabs()->tabText(1), "Emulation Memory");
    auto* nextHide = control<QCheckBox>(dialog, emem::kNextHide);
    ASSERT_NE(nextHide, nullptr);
    EXPECT_TRUE(nextHide->isChecked());
    grab(dialog, "emem_sheet_status");
    dialog.tabs()->setCurrentIndex(1);
    ASSERT_EQ(dialog.tabs()->currentIndex(), 1);
    EXPECT_EQ(control<QLabel>(dialog, emem::kRomText)->text(), "F80000 - FFFFFF is allocated.");
    grab(dialog, "emem_sheet_memory");
    auto* bank = control<QLineEdit>(dialog, emem::kBank1);
    bank->clear();
    // The bank is typed and saved as hexadecimal text, so "2A" reaches the file unchanged.
    QTest::keyClicks(bank, "2A");
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(key("EMEM", "Area1BankAddress"), "2A");
    // The map was not edited, and OK must keep the value saved before the sheet opened.
    EXPECT_EQ(key("EMEM", "Area1Map"), "INTERNAL");
}

TEST_F(SheetDialogTest, EmemSheetInViewModeIsReadOnly) {
    auto sheet = makeSheet(true);
    SheetDialog dialog(*sheet, *presenter_);
    dialog.show();
    dialog.tabs()->setCurrentIndex(1);
    auto* bank = control<QLineEdit>(dialog, emem::kBank1);
    EXPECT_TRUE(bank->isReadOnly());
    // A read-only field ignores typed keys, so the text stays at the "0" it shows when no bank is
    // saved.
    QTest::keyClicks(bank, "77");
    EXPECT_EQ(bank->text(), "0");
    grab(dialog, "emem_sheet_view_mode");
}

TEST_F(SheetDialogTest, LanDialogShowsTheTargetsSettings) {
    // The dialog needs this export of the core, so a core without it skips the test instead of
    // failing it.
    if (!::dlsym(coreModule(), "IN2_Get_lan_config")) GTEST_SKIP() << "the core lacks the LAN exports";
    LanConfigDialog lan;
    LanDialog dialog(lan, *presenter_);
    dialog.show();
    // This test opens no link, so it checks no field values, only that the dialog can be built,
    // shown and saved as a picture.
    grab(dialog, "lan_dialog");
}

}  // namespace
}  // namespace qel::targetgui::test

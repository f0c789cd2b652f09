// The ASM watch, display-address and RAM-monitor dialogs driven offscreen
// over a connected target and a gcc-built program.
#include "tests/host/datawin/connected_dialog_fixture.h"

#include "host/datawin/dialogs/add_watch_dlg.h"
#include "host/datawin/dialogs/bit_add_watch_dlg.h"
#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/set_watch_dlg.h"
#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_color_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include "core/api/load.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qel::host::test {
namespace {

constexpr const char* kProgram = "int counter;\nint main(void) { return counter; }\n";

class WatchDialogsTest : public ConnectedDialogTest {
protected:
    void SetUp() override {
        ConnectedDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!loadBuiltProgram({{"prog.c", kProgram}})) FAIL() << "no gcc -m32";
        ASSERT_EQ(LOAD_StorBit("LOAD_flag", 3, 0x1000), 1);
    }
    int beeps() const { return ui_->beeps(); }
};

TEST_P(WatchDialogsTest, AddOffersTheTargetsSizesAndStartsInHex) {
    CAddWatchDlg dialog;
    dialog.SetErrors(recordingErrors());
    dialog.m_strExpression = "counter";
    dialog.m_nRadix = 2;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Add "));
    EXPECT_TRUE(dialog.RadixButton(0)->isChecked());
    ASSERT_EQ(dialog.SizeBox()->count(), 3);
    EXPECT_EQ(dialog.SizeBox()->itemText(2), QString("Lword"));
    EXPECT_EQ(dialog.AddressBox()->currentText(), QString("counter"));
    saveShot(dialog, "add-watch-dialog.png");

    dialog.AddressBox()->setEditText(" \t ");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(beeps(), 1);
    dialog.AddressBox()->setEditText("counter");
    dialog.SizeBox()->setCurrentIndex(1);
    dialog.RadixButton(1)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nSizeCode, 267);
    EXPECT_EQ(dialog.m_nRadix, 1);
    EXPECT_TRUE(refusals_.empty());
}

TEST_P(WatchDialogsTest, BitAddKeepsTheTwoFormsApart) {
    CBitAddWatchDlg dialog;
    dialog.SetErrors(recordingErrors());
    dialog.m_strBitSymbol = "LOAD_flag";
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("BitAdd"));
    EXPECT_TRUE(dialog.SymbolBox()->isEnabled());
    EXPECT_EQ(dialog.SymbolBox()->currentText(), QString("LOAD_flag"));
    saveShot(dialog, "bit-add-watch-dialog.png");

    dialog.BitEdit()->setText("8");
    dialog.AddressBox()->setEditText("counter");
    dialog.OnSetfocusBit();
    EXPECT_TRUE(dialog.SymbolBox()->currentText().isEmpty());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    expectRefusal("error 1603");

    dialog.SymbolBox()->setEditText("  LOAD_flag  ");
    dialog.OnSetfocusComboBitsymbol();
    EXPECT_TRUE(dialog.BitEdit()->text().isEmpty());
    dialog.SymbolBox()->setEditText("  LOAD_flag  ");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nForm, 1);
    EXPECT_EQ(dialog.m_strBitSymbol, QString("LOAD_flag"));
    EXPECT_EQ(dialog.m_nSizeCode, 262);
}

TEST_P(WatchDialogsTest, SetChecksTheRangeOfItsUnit) {
    CSetWatchDlg dialog(1, 16);
    dialog.SetErrors(recordingErrors());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Set"));
    dialog.DataEdit()->setText("100");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    expectRefusal("error 1602");
    dialog.DataEdit()->setText("FF");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_lValue, 255);
}

TEST_P(WatchDialogsTest, DisplayAddressShowsThePresetSelectedAndItsLength) {
    CDispAddressDlg dialog(0x1234, nullptr);
    dialog.SetErrors(recordingErrors());
    dialog.SetLengthChoice(1);
    dialog.m_nLength = 4;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Disp Address"));
    EXPECT_EQ(dialog.AddressBox()->currentText(), QString("001234"));
    EXPECT_EQ(dialog.AddressBox()->lineEdit()->selectedText(), QString("001234"));
    ASSERT_EQ(dialog.LengthBox()->count(), 3);
    EXPECT_EQ(dialog.LengthBox()->itemText(1), QString("Word"));
    EXPECT_EQ(dialog.LengthBox()->currentText(), QString("Lword"));
    EXPECT_TRUE(dialog.CancelButton()->isVisible());
    saveShot(dialog, "disp-address-dialog.png");

    dialog.AddressBox()->setEditText("1000000");
    dialog.accept();
    expectRefusal("error 2200");
    refusals_.clear();
    dialog.AddressBox()->setEditText("nosuchlabel");
    dialog.accept();
    expectRefusal("current");
    dialog.AddressBox()->setEditText("counter");
    dialog.LengthBox()->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nLength, 2);
}

TEST_P(WatchDialogsTest, DisplayAddressWithoutCancelCanOnlyBeLeftWithAnAddress) {
    CDispAddressDlg dialog(nullptr);
    dialog.SetErrors(recordingErrors());
    dialog.SetCancelEnable(0);
    dialog.show();
    EXPECT_FALSE(dialog.CancelButton()->isVisible());
    EXPECT_FALSE(dialog.LengthBox()->isVisible());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const QRect ok = dialog.OkButton()->geometry();
    EXPECT_LE(std::abs(ok.center().x() - dialog.width() / 2), 2);
    saveShot(dialog, "disp-address-dialog-no-cancel.png");
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    dialog.AddressBox()->setEditText("2000");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_dwAddress, 0x2000u);
    EXPECT_EQ(dialog.m_nLength, 1);
}

TEST_P(WatchDialogsTest, RamMonitorDialogsPresetAndCheck) {
    CRramColorDlg colours;
    colours.m_Colors = {0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};
    colours.show();
    EXPECT_EQ(colours.windowTitle(), QString("Access Color"));
    EXPECT_EQ(colours.ColourBox(1)->currentText(), QString("Green"));
    EXPECT_EQ(colours.ColourBox(3)->currentText(), QString("Red"));
    saveShot(colours, "rram-color-dialog.png");
    colours.ColourBox(5)->setCurrentIndex(6);
    colours.accept();
    EXPECT_EQ(colours.m_Colors[5], 0x00FFFFu);

    CRramSamplingDlg sampling;
    std::vector<int> shown;
    sampling.SetErrorDisplay([&](int number) {
        shown.push_back(number);
        return 1;
    });
    sampling.m_nPeriod = 1000;
    sampling.show();
    EXPECT_EQ(sampling.PeriodEdit()->text(), QString("1000"));
    saveShot(sampling, "rram-sampling-dialog.png");
    sampling.PeriodEdit()->setText("5");
    sampling.accept();
    EXPECT_TRUE(sampling.isVisible());
    sampling.PeriodEdit()->setText("250");
    sampling.accept();
    EXPECT_EQ(sampling.m_nPeriod, 250);
    EXPECT_EQ(shown, std::vector<int>{1400});

    CRramAddressDlg address;
    address.m_strAddress = "001000";
    address.show();
    EXPECT_EQ(address.AddressBox()->currentText(), QString("001000"));
    address.SetErrorDisplay([&](int number) {
        shown.push_back(number);
        return 1;
    });
    // An over-long text is refused whole: the dialog stays open, the old text stays.
    address.AddressBox()->setEditText(QString(200, QChar(0xE9)));
    address.accept();
    EXPECT_TRUE(address.isVisible());
    saveShot(address, "rram-address-dialog-refused.png");
    EXPECT_EQ(address.m_strAddress, QString("001000"));
    EXPECT_EQ(shown, (std::vector<int>{1400, 1801}));
    address.AddressBox()->setEditText("counter");
    address.accept();
    EXPECT_EQ(address.m_strAddress, QString("counter"));
}

INSTANTIATE_TEST_SUITE_P(Links, WatchDialogsTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

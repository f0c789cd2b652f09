// The source view's M/X flag dialogs over qelvarsim: what each one accepts
// and refuses, the flags preset and read back, the shortcut keys kept away
// while one is open, driven offscreen.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/srcwin/disp_address_flag_dlg.h"
#include "host/srcwin/source_select_mx_dlg.h"
#include "host/srcwin/src_address_flag_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cstdio>

namespace qel::host::test {
namespace {

// Two functions, so that the source choice dialog's function list has at least two rows to show.
constexpr const char* kCounterProgram = R"(int counter;
void bump(void) {
    counter++;
}
int main(void) {
    bump();
    return counter;
}
)";

// Drives each dialog without an event loop of its own: the test presets the members, shows the
// dialog, changes its controls, calls accept() and reads the members back. The shortcut table
// filled in SetUp is shared application state, so each test can see it disappear while a dialog is
// open and return once the dialog is destroyed.
class MxFlagDialogsTest : public ProgramTargetTest {
protected:
    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        coreFunctions().EXP_Init();
        // One key, so that there is a shortcut table to take away.
        auto& keys = vqbApp().Shortcuts();
        keys.table().emplace(0x0274, CAccelData(32803, 128, 0x74, 2, 0));
        // The accelerator table is built from the map, so a change to the map needs this call
        // before it shows in accelTable().
        keys.BuildAccelTable();
    }
    // Empties the map and rebuilds, so the key added here does not reach the next test, and does
    // so before the base takes the application down.
    void TearDown() override {
        vqbApp().Shortcuts().table().clear();
        vqbApp().Shortcuts().BuildAccelTable();
        ProgramTargetTest::TearDown();
    }
    // A null accelerator table is how the open dialog's hold on the shortcuts shows. Without the
    // key added in SetUp, a null here might not tell an open dialog from an empty map.
    static bool keysAway() { return vqbApp().Shortcuts().accelTable() == nullptr; }
    static std::string hex(std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }
    // The highest address is asked of the connected target, so the limit cases below follow the
    // MCU instead of a fixed number.
    std::uint32_t highest() const { return std::uint32_t(coreFunctions().IN1_Get_mcu_info(263)); }
};

TEST_P(MxFlagDialogsTest, AddressOrLineChecksWhatTheChosenFormAllows) {
    struct Case {
        bool address;
        std::string text;
        std::optional<std::uint32_t> value;
        const char* refusal;
    };
    const Case cases[] = {
        {true, "1A0", 0x1A0u, ""},
        {true, hex(highest()), highest(), ""},
        {true, hex(highest()) + "0", std::nullopt, "error 2200"},
        {false, "12", 12u, ""},
        {false, "0", std::nullopt, "beep"},
        {false, "nothing_called_so", std::nullopt, "current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list belongs to the fixture, so a refusal left from the case before would break the
        // count of exactly one.
        refusals_.clear();
        CSrcAddressFlagDlg dialog(c.address ? 1 : 0, 0x100, 7);
        dialog.SetErrors(recordingErrors());
        // Set before show(), which is when the list is expected to take its preset; the X flag
        // keeps its default and must come back as 0.
        dialog.m_nMFlag = 1;
        dialog.show();
        EXPECT_TRUE(keysAway());
        EXPECT_EQ(dialog.Flags().MList()->currentText(), "1 : Byte");
        dialog.ValueBox()->setEditText(QString::fromStdString(c.text));
        dialog.accept();
        expectRefusal(c.refusal);
        // A refused accept() must leave the dialog unaccepted, so the result is compared with
        // whether the case has a value at all.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(dialog.m_dwValue, *c.value);
            EXPECT_EQ(dialog.m_nMode, c.address ? 1 : 0);
            EXPECT_EQ(dialog.m_nMFlag, 1);
            EXPECT_EQ(dialog.m_nXFlag, 0);
        }
    }
    // The last dialog was destroyed at the end of its loop pass, and the shortcuts must be back by
    // now.
    EXPECT_FALSE(keysAway());
}

TEST_P(MxFlagDialogsTest, AddressOrLineSwapsItsPresetTextsAndTakesTheFlagsChosen) {
    // The address preset is padded with zeros to the digit count the target reports: with six
    // digits, 0x1A0 would show as "0001A0".
    const int digits = coreFunctions().IN1_Get_mcu_info(264);
    CSrcAddressFlagDlg dialog(0, 0x1A0, 42);
    dialog.show();
    EXPECT_TRUE(dialog.LineButton()->isChecked());
    EXPECT_EQ(dialog.ValueBox()->currentText(), "42");
    EXPECT_EQ(dialog.ValueBox()->lineEdit()->selectedText(), "42");
    dialog.AddressButton()->click();
    EXPECT_EQ(dialog.ValueBox()->currentText(), QString("1A0").rightJustified(digits, '0'));
    // Going back to the line must bring 42 again, not the address text just shown.
    dialog.LineButton()->click();
    EXPECT_EQ(dialog.ValueBox()->currentText(), "42");
    ASSERT_EQ(dialog.Flags().XList()->count(), 2);
    EXPECT_EQ(dialog.Flags().XList()->itemText(0), "0 : Word");
    EXPECT_EQ(dialog.Flags().XList()->itemText(1), "1 : Byte");
    dialog.Flags().XList()->setCurrentIndex(1);
    dialog.grab().save(QString::fromStdString(artifact("src-address-flag-dialog.png").string()));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nMode, 0);
    EXPECT_EQ(dialog.m_dwValue, 42u);
    EXPECT_EQ(dialog.m_nMFlag, 0);
    EXPECT_EQ(dialog.m_nXFlag, 1);
}

TEST_P(MxFlagDialogsTest, DisplayAddressAsksNoLengthAndReturnsTheFlags) {
    {
        // The inner block destroys the dialog before the last check, which expects the shortcut
        // table back.
        CDispAddressFlagDlg dialog;
        dialog.SetErrors(recordingErrors());
        dialog.m_strAddress = "000200";
        dialog.m_nXFlag = 1;
        dialog.show();
        EXPECT_TRUE(keysAway());
        EXPECT_EQ(dialog.windowTitle(), "Disp Address");
        EXPECT_EQ(dialog.LengthBox(), nullptr);
        EXPECT_EQ(dialog.AddressBox()->currentText(), "000200");
        EXPECT_EQ(dialog.Flags().XList()->currentIndex(), 1);
        // Only M is changed by hand; X was preset to 1 and must survive accept() untouched, so the
        // two flags are shown to be independent.
        dialog.Flags().MList()->setCurrentIndex(1);
        dialog.grab().save(QString::fromStdString(artifact("disp-address-flag-dialog.png").string()));
        dialog.accept();
        expectRefusal("");
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_dwAddress, 0x200u);
        EXPECT_EQ(dialog.m_nMFlag, 1);
        EXPECT_EQ(dialog.m_nXFlag, 1);
    }
    EXPECT_FALSE(keysAway());
}

TEST_P(MxFlagDialogsTest, SourceChoiceShowsDisabledFlagsAndReturnsThemUnchanged) {
    if (!loadBuiltProgram({{"main.c", kCounterProgram}})) FAIL() << "gcc -m32 cannot build here";
    const std::string file = (folder_.path() / "main.c").string();
    struct Case {
        std::int32_t enabled;
        int chosenX;
        std::int32_t x;
    };
    // Both cases preset X to 1 and then select index 0. Setting the index from code works on a
    // disabled list too, so with the flags disabled the dialog must ignore the list and return 1,
    // while with them enabled it returns the chosen 0.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 0}}) {
        SCOPED_TRACE(c.enabled);
        SourceSelectDlg dialog;
        dialog.SetFileName(QString::fromStdString(file));
        dialog.m_nMFlag = 1;
        dialog.m_nXFlag = 1;
        dialog.m_bFlagEnable = c.enabled;
        dialog.show();
        EXPECT_EQ(dialog.Flags().MList()->isEnabled(), c.enabled != 0);
        EXPECT_EQ(dialog.Flags().XList()->currentText(), "1 : Byte");
        dialog.Flags().XList()->setCurrentIndex(c.chosenX);
        if (!c.enabled) dialog.grab().save(QString::fromStdString(artifact("source-select-flag-dialog.png").string()));
        // bump and main must both be listed, which needs the debugging information loaded above.
        ASSERT_GE(dialog.FunctionList()->count(), 2);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FileName().toStdString(), file);
        EXPECT_EQ(dialog.m_nMFlag, 1);
        EXPECT_EQ(dialog.m_nXFlag, c.x);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, MxFlagDialogsTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

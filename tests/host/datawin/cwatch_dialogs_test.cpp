// The C watch family's dialogs and the source window's "Address" dialog
// over qelvarsim, and the line-assemble dialog with a screenshot.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/dialogs/array_size_dlg.h"
#include "host/datawin/dialogs/cwatch_dialog_checks.h"
#include "host/datawin/dialogs/cwatch_expression_dlg.h"
#include "host/datawin/dialogs/src_address_dlg.h"
#include "host/datawin/lineasm/line_asm_dlg.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"

#include "core/api/asm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <fstream>

namespace qel::host::test {
namespace {

class CwatchDialogsTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        // A skip in the base's SetUp() only leaves that function, so it has to be asked for here
        // before connecting.
        if (IsSkipped()) return;
        ASSERT_TRUE(connect({}));
        coreFunctions().EXP_Init();
    }
};

TEST_P(CwatchDialogsTest, ArraySizeTakesAnOrderedRangeAndBeepsOtherwise) {
    struct Case {
        const char* start;
        const char* end;
        bool accepted;
        std::uint32_t first, last;
    };
    // Both ends belong to the range, so 3 to 3 is accepted while 5 to 3 is not. The fields take
    // expressions: "2*3" gives 6. Text that does not evaluate, or none at all, ends in a beep.
    const Case cases[] = {
        {"5", "3", false, 0, 0}, {"3", "3", true, 3, 3}, {"0", "99", true, 0, 99},
        {"2*3", "10", true, 6, 10}, {"x y", "3", false, 0, 0}, {"", "3", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        // The record belongs to the fixture and would otherwise still hold the previous case's
        // refusal.
        refusals_.clear();
        CArraySizeDlg dialog;
        dialog.SetErrors(recordingErrors());
        // The members are filled before show(), which carries them into the edit fields; the check
        // of StartEdit() below relies on that order.
        dialog.m_strMessage = "Specify the elements. It takes much time to expand all.";
        dialog.m_strStart = "0";
        dialog.m_strEnd = "99";
        dialog.show();
        EXPECT_EQ(dialog.StartEdit()->text(), QString("0"));
        dialog.StartEdit()->setText(c.start);
        dialog.EndEdit()->setText(c.end);
        // Called directly in place of a button press. A refused entry leaves the result other than
        // Accepted.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        expectRefusal(c.accepted ? "" : "beep");
        // A refused case has no numbers to compare; its zeros only fill the table.
        if (c.accepted) {
            EXPECT_EQ(dialog.m_dwStart, c.first);
            EXPECT_EQ(dialog.m_dwEnd, c.last);
        }
    }
}

TEST_P(CwatchDialogsTest, TheAddressDialogChecksAddressesAndLines) {
    struct Case {
        int mode;
        const char* text;
        bool accepted;
        std::uint32_t value;
        const char* refusal;
    };
    // Mode 1 reads an address in hexadecimal: FFFFFF is the highest one accepted here and 1000000,
    // one more, gives error 2200. An expression that cannot be read reports the core's current
    // error. Mode 0 reads a decimal line number, and 0 or a negative one beeps.
    const Case cases[] = {
        {1, "FFFFFF", true, 0xFFFFFF, ""}, {1, "1000000", false, 0, "error 2200"},
        {1, "(", false, 0, "current"},    {0, "12", true, 12, ""},
        {0, "0", false, 0, "beep"},       {0, "-3", false, 0, "beep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        refusals_.clear();
        CSrcAddressDlg dialog(c.mode);
        dialog.SetErrors(recordingErrors());
        dialog.show();
        EXPECT_EQ(dialog.AddressButton()->isChecked(), c.mode == 1);
        dialog.AddressBox()->setEditText(c.text);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        expectRefusal(c.refusal);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_dwValue, c.value);
            EXPECT_EQ(dialog.m_nMode, c.mode);
        }
    }
}

TEST_P(CwatchDialogsTest, CancelLeavesTheMembersAsTheyWere) {
    CAddCwatchPtrDlg dialog;
    dialog.m_strExpression = "p";
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Add*"));
    EXPECT_EQ(dialog.ExpressionEdit()->text(), QString("p"));
    dialog.ExpressionEdit()->setText("q");
    // The edit field already says "q"; the member still holding "p" shows that typing alone does
    // not reach it.
    dialog.reject();
    EXPECT_EQ(dialog.m_strExpression, QString("p"));
    CSrcAddressDlg address(0);
    address.m_strAddress = "10";
    address.show();
    address.AddressBox()->setEditText("20");
    address.reject();
    EXPECT_EQ(address.m_strAddress, QString("10"));
    EXPECT_EQ(address.m_nMode, 0);
}

TEST_P(CwatchDialogsTest, LineAssembleTypesLineAfterLine) {
    const auto profile = folder_.path() / "qelvar.ini";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the application is pointed at the file.
    std::ofstream(profile) << "[LINEASM]\nPOS=-20000,-20000,500,400,\n";
    vqbApp().SetProfileFile(profile);
    std::uint32_t at = 0x3000;
    // The address is passed by pointer and moves on with each call, so the four instructions
    // follow one another from 0x3000.
    for (const char* line : {"mov.b #12h,r0l", "inc.w a0", "inc.w a0", "rts"}) ASSERT_EQ(ASM_MakeAsm(&at, line), 1);
    {
        CLineAsmDlg dialog;
        dialog.SetAddress(0x3000);
        dialog.resize(520, 320);
        dialog.show();
        // Showing and focusing take effect through events, so these are handled before place and
        // focus are checked.
        QApplication::processEvents();
        // The stored place lies on no screen: the dialog stays where it is.
        EXPECT_GT(dialog.x(), -20000);
        ASSERT_GE(dialog.Listing()->count(), 4);
        EXPECT_EQ(dialog.Listing()->currentRow(), 0);
        EXPECT_TRUE(dialog.CodeEdit()->hasFocus());
        dialog.CodeEdit()->setText("inc.w a0");
        dialog.OnOK();
        // The new instruction takes two bytes, A1 8E, yet the position goes on to 0x3003, where
        // the next old instruction begins. The byte at 0x3002 has a row of its own, which makes
        // 0x3003 row 2.
        EXPECT_EQ(dialog.Model().current(), 0x3003u);
        EXPECT_EQ(dialog.AddressBox()->currentText(), QString("003003"));
        EXPECT_EQ(dialog.Listing()->currentRow(), 2);
        EXPECT_EQ(peek(0x3000, 3), (std::vector<std::uint8_t>{0xA1, 0x8E, peek(0x3002, 1)[0]}));
        dialog.CodeEdit()->setText("nop");
        dialog.OnOK();
        // One line further: from 0x3003 to 0x3005, past the whole of the old inc.w a0, though a
        // nop was typed over it.
        EXPECT_EQ(dialog.Model().current(), 0x3005u);
        dialog.NopBox()->setChecked(false);
        dialog.grab().save(QString::fromStdString(artifact("line-assemble.png").string()));
        dialog.reject();
        // Closing this dialog through reject() still yields Accepted; the typed lines have been
        // written to the target by then.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Built after the first dialog is gone, so the unchecked box must have been stored outside it.
    // The warning box was not touched and comes up checked.
    CLineAsmDlg again;
    EXPECT_FALSE(again.NopBox()->isChecked());
    EXPECT_TRUE(again.WarningBox()->isChecked());
    // The application object outlives the test, so it must let go of a file in the test's folder.
    vqbApp().SetProfileFile({});
}

INSTANTIATE_TEST_SUITE_P(Links, CwatchDialogsTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

// The memory windows' Set, Fill, Move, Scroll Area and Disp Area dialogs
// driven offscreen against qelvarsim: which error each refusal shows, which
// field takes the focus back, what an accepted dialog hands over, and the
// character codes a Japanese system adds.
#include "tests/host/datawin/system_language_guard.h"
#include "tests/host/datawin/connected_dialog_fixture.h"

#include "host/datawin/dialogs/disp_area_dlg.h"
#include "host/datawin/dialogs/mem_data_dlg.h"
#include "host/datawin/dialogs/mem_move_dlg.h"
#include "host/datawin/dialogs/scroll_area_dlg.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace qel::host::test {
namespace {

// The field that holds the focus after a refusal; None once accepted.
enum class Focus { None, Start, End, Destination, Data };

class MemoryDialogsTest : public ConnectedDialogTest {
protected:
    // The refusal recorded by the last accept, "" for none; cleared.
    std::string takeRefusal() {
        const std::string shown = refusals_.empty() ? std::string() : refusals_.back();
        // One accept may show at most one error, since a dialog has to stop at its first failed
        // check.
        EXPECT_LE(refusals_.size(), 1u);
        // Cleared so that the next case starts empty and cannot pass on an old error.
        refusals_.clear();
        return shown;
    }
    // The last accept showed the error that starts with expected, or none
    // when expected is "".
    void expectRefusal(const char* expected) {
        const std::string refusal = takeRefusal();
        EXPECT_TRUE(refusal.starts_with(expected)) << refusal;
        // Every text starts with "", so the prefix check alone would let an unexpected error
        // through when none is expected. This line compares emptiness as well.
        EXPECT_EQ(refusal.empty(), std::string(expected).empty()) << refusal;
    }
    static bool holdsFocus(QDialog& dialog, QWidget* field) {
        QWidget* focus = dialog.focusWidget();
        // An editable combo box can have the focus in its inner line edit, so a child of the field
        // counts too. The null test covers a dialog in which nothing has the focus.
        return focus && (focus == field || field->isAncestorOf(focus));
    }
};

struct ScrollAreaCase {
    const char* start;
    const char* end;
    const char* refusal;  // "" accepted
    Focus focus;
};

TEST_P(MemoryDialogsTest, ScrollAreaRefusesInTheOrderOfItsChecks) {
    // The top address is FFFFFF, so 1000000 is the first one above it. An end equal to the start
    // is a valid area of one byte. Labels that cannot be resolved show the current error, whose
    // number is left open here.
    const ScrollAreaCase cases[] = {
        {"1000", "10FF", "", Focus::None},
        {"1000", "1000", "", Focus::None},
        // Above the top wins over an end below the start.
        {"1000000", "10", "error 2200", Focus::Start},
        {"1000", "1000000", "error 2200", Focus::End},
        {"10FF", "1000", "error 2202", Focus::End},
        {"nosuchlabel", "1000", "current", Focus::Start},
        {"1000", "nosuchlabel", "current", Focus::End},
    };
    for (const ScrollAreaCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        CScrollAreaDlg dialog(0x400, 0x2BFF);
        dialog.SetErrors(recordingErrors());
        dialog.show();
        // Addresses are shown with six hexadecimal digits.
        EXPECT_EQ(dialog.StartBox()->currentText(), QString("000400"));
        dialog.StartBox()->setEditText(c.start);
        dialog.EndBox()->setEditText(c.end);
        // A refusal of the start has to move the focus back from here.
        dialog.EndBox()->setFocus();
        dialog.accept();
        expectRefusal(c.refusal);
        if (c.focus == Focus::None) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The table gives the addresses as typed, so they are parsed as hexadecimal to compare
            // with what the dialog hands over.
            EXPECT_EQ(dialog.m_dwStartAddress, std::stoul(c.start, nullptr, 16));
            EXPECT_EQ(dialog.m_dwEndAddress, std::stoul(c.end, nullptr, 16));
        } else {
            // A refused dialog stays open so that the entry can be corrected.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(holdsFocus(dialog, c.focus == Focus::Start ? dialog.StartBox() : dialog.EndBox()));
        }
    }
}

struct SetCase {
    const char* address;
    const char* data;
    int length;  // Length item: 0 Byte, 1 Word, 2 Lword; -1 string
    const char* refusal;
    Focus focus;
    std::int64_t value;
};

TEST_P(MemoryDialogsTest, SetChecksItsAddressThenItsData) {
    // Data is read as hexadecimal with an optional sign: "-80" is -128 and fits a byte, while
    // "100" is 256 and does not. In a string case "AB" is two characters, not the value 0xAB.
    const SetCase cases[] = {
        {"1000", "FF", 0, "", Focus::None, 255},
        {"1000", "-80", 0, "", Focus::None, -128},
        {"1000", "100", 0, "current 2201", Focus::Data, 0},
        {"1000", "FFFF", 1, "", Focus::None, 0xFFFF},
        {"1000", "10000", 1, "current 2201", Focus::Data, 0},
        // A 4-byte value is never refused for its size.
        {"1000", "FFFFFFFF", 2, "", Focus::None, -1},
        {"1000", "", 0, "error 2205", Focus::Data, 0},
        {"1000000", "1", 0, "error 2200", Focus::Start, 0},
        {"nosuchlabel", "1", 0, "current", Focus::Start, 0},
        {"1000", "AB", -1, "", Focus::None, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.data);
        CMemSetDlg dialog(1, 1, 16, 1, 0x400);
        dialog.SetErrors(recordingErrors());
        dialog.show();
        EXPECT_EQ(dialog.AddressBox()->currentText(), QString("000400"));
        // The address is already filled in, so the dialog opens with the focus on the data.
        EXPECT_TRUE(holdsFocus(dialog, dialog.DataEdit()));
        dialog.AddressBox()->setEditText(c.address);
        dialog.DataEdit()->setText(c.data);
        if (c.length < 0) dialog.StringButton()->click();
        else dialog.LengthBox()->setCurrentIndex(c.length);
        // Moves the focus off the data, so that a data refusal has to bring it back.
        dialog.AddressBox()->setFocus();
        dialog.accept();
        expectRefusal(c.refusal);
        if (c.focus != Focus::None) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(holdsFocus(dialog, c.focus == Focus::Data ? static_cast<QWidget*>(dialog.DataEdit())
                                                                  : dialog.AddressBox()));
            // The members below are filled for an accepted dialog only, so a refused case ends
            // here.
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_dwAddress, 0x1000u);
        if (c.length < 0) {
            EXPECT_EQ(dialog.m_nMode, 2);
            EXPECT_EQ(dialog.m_strBytes, "AB");
        } else {
            EXPECT_EQ(dialog.m_nMode, 1);
            EXPECT_EQ(dialog.m_lValue, c.value);
            // The Length items 0, 1 and 2 are handed over as sizes of 1, 2 and 4 bytes.
            EXPECT_EQ(dialog.m_nLength, c.length == 0 ? 1 : c.length == 1 ? 2 : 4);
        }
    }
}

struct FillCase {
    const char* start;
    const char* end;
    const char* data;
    bool string;
    const char* refusal;
    Focus focus;
};

TEST_P(MemoryDialogsTest, FillChecksItsRangeThenItsData) {
    // The start is judged before the end: 1000000 to 1000 is also reversed, but the error goes to
    // the start field. With the 2-byte unit "AB" just fits, and the value 10000 is one above the
    // largest Word, FFFF.
    const FillCase cases[] = {
        {"1000", "1000", "5", false, "", Focus::None},
        {"1000", "10FF", "AB", true, "", Focus::None},
        // An end below the start is out of range here, not 2202.
        {"1010", "1000", "5", false, "error 2200", Focus::End},
        {"1000000", "1000", "5", false, "error 2200", Focus::Start},
        {"1000", "1000000", "5", false, "error 2200", Focus::End},
        {"nosuchlabel", "1000", "5", false, "current", Focus::Start},
        {"1000", "nosuchlabel", "5", false, "current", Focus::End},
        // Three characters do not fit a unit of two bytes.
        {"1000", "10FF", "ABC", true, "current 2201", Focus::Data},
        {"1000", "10FF", "", false, "error 2205", Focus::Data},
        {"1000", "10FF", "10000", false, "current 2201", Focus::Data},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end + " " + c.data);
        CMemFillDlg dialog(1, 2, 16, 1, 0x1000, 0x10FF);
        dialog.SetErrors(recordingErrors());
        dialog.show();
        EXPECT_TRUE(holdsFocus(dialog, dialog.DataEdit()));
        dialog.StartBox()->setEditText(c.start);
        dialog.EndBox()->setEditText(c.end);
        dialog.DataEdit()->setText(c.data);
        if (c.string) dialog.StringButton()->click();
        // This button is none of the fields a refusal can point to, so in each refused case the
        // focus must really move.
        dialog.ValueButton()->setFocus();
        dialog.accept();
        expectRefusal(c.refusal);
        if (c.focus == Focus::None) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // Both ends are handed over as typed, with the end still included, so 1000 to 1000
            // stays a range of one address.
            EXPECT_EQ(dialog.m_dwStart, std::stoul(c.start, nullptr, 16));
            EXPECT_EQ(dialog.m_dwEnd, std::stoul(c.end, nullptr, 16));
            EXPECT_EQ(dialog.m_nMode, c.string ? 2 : 1);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        // The casts give the branches a common type, since the data field is a different widget
        // class from the two address boxes.
        QWidget* field = c.focus == Focus::Start ? static_cast<QWidget*>(dialog.StartBox())
                         : c.focus == Focus::End ? static_cast<QWidget*>(dialog.EndBox())
                                                 : dialog.DataEdit();
        EXPECT_TRUE(holdsFocus(dialog, field));
    }
    // With nothing selected the range is asked first.
    CMemFillDlg empty(1, 1, 16, 1, 0, 0);
    // Start and end are both 0 here, which the dialog takes as no selection. It is only shown,
    // never accepted, so it needs no error recorder.
    empty.show();
    EXPECT_TRUE(holdsFocus(empty, empty.StartBox()));
}

struct MoveCase {
    const char* start;
    const char* end;
    const char* destination;
    const char* refusal;
    Focus focus;
};

TEST_P(MemoryDialogsTest, MoveChecksItsThreeAddressesInOrder) {
    // Start, end and destination are checked in that order, and each refused row has one wrong
    // field. A reversed range such as 1010 to 1000 is reported on the end as 2200, not with the
    // 2202 of the Scroll Area dialog.
    const MoveCase cases[] = {
        {"1000", "100F", "1100", "", Focus::None},
        {"1000000", "100F", "1100", "error 2200", Focus::Start},
        {"nosuchlabel", "100F", "1100", "current", Focus::Start},
        {"1000", "1000000", "1100", "error 2200", Focus::End},
        {"1010", "1000", "1100", "error 2200", Focus::End},
        {"1000", "nosuchlabel", "1100", "current", Focus::End},
        {"1000", "100F", "1000000", "error 2200", Focus::Destination},
        {"1000", "100F", "nosuchlabel", "current", Focus::Destination},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end + " -> " + c.destination);
        CMemMoveDlg dialog;
        dialog.SetErrors(recordingErrors());
        // The range is preset before show, because the field that gets the opening focus depends
        // on it.
        dialog.m_strStart = "1000";
        dialog.m_strEnd = "100F";
        dialog.show();
        // A preset range leaves only the destination to type.
        EXPECT_TRUE(holdsFocus(dialog, dialog.MoveBox()));
        dialog.StartBox()->setEditText(c.start);
        dialog.EndBox()->setEditText(c.end);
        dialog.MoveBox()->setEditText(c.destination);
        (c.focus == Focus::Start ? dialog.EndBox() : dialog.StartBox())->setFocus();
        dialog.accept();
        expectRefusal(c.refusal);
        if (c.focus == Focus::None) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // Constants are enough, as the first row is the only accepted one.
            EXPECT_EQ(dialog.m_dwStart, 0x1000u);
            EXPECT_EQ(dialog.m_dwEnd, 0x100Fu);
            EXPECT_EQ(dialog.m_dwMove, 0x1100u);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        QWidget* field = c.focus == Focus::Start ? dialog.StartBox()
                         : c.focus == Focus::End ? dialog.EndBox()
                                                 : dialog.MoveBox();
        EXPECT_TRUE(holdsFocus(dialog, field));
    }
}

TEST_P(MemoryDialogsTest, AJapaneseSystemAddsShiftJisAndJisStrings) {
    {
        // Limited to this block, so that the English setting ends before the Japanese guard below
        // is made.
        const SystemLanguageGuard english("en_US.UTF-8");
        CMemSetDlg dialog(2, 2, 16, 1, 0x1000);
        dialog.show();
        // Stops the test if the count is wrong, because the item text is read next.
        ASSERT_EQ(dialog.CodeBox()->count(), 1);
        EXPECT_EQ(dialog.CodeBox()->itemText(0), QString("ASCII"));
    }
    const SystemLanguageGuard japanese("ja_JP.UTF-8");
    // "あい" is 82 A0 82 A2 in Shift-JIS; JIS keeps the Shift-JIS bytes for
    // the write to convert.
    struct CodeCase {
        int item;
        const char* text;
        const char* refusal;
        // The code handed over is the item index plus one: ASCII 1, SJIS 2, JIS 3. A refused row
        // never reaches the comparison, so its 0 is not used.
        int code;
        std::string bytes;
    };
    // The typed texts are UTF-8 bytes. E3 81 82 is one character and becomes the two bytes 82 A0.
    // The last row is a character that Shift-JIS cannot express, so the dialog refuses it instead
    // of storing a substitute.
    const CodeCase cases[] = {
        {0, "AB", "", 1, "AB"},
        {1, "\xE3\x81\x82\xE3\x81\x84", "", 2, "\x82\xA0\x82\xA2"},
        {2, "\xE3\x81\x82", "", 3, "\x82\xA0"},
        // No Shift-JIS form.
        {1, "\xF0\x9F\x98\x80", "current 2201", 0, ""},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.item);
        // A first argument of 2 opens the dialog in string mode, the same number m_nMode hands
        // back; the cases above pass 1 and start in value mode.
        CMemSetDlg dialog(2, 2, 16, 1, 0x1000);
        dialog.SetErrors(recordingErrors());
        dialog.show();
        ASSERT_EQ(dialog.CodeBox()->count(), 3);
        EXPECT_EQ(dialog.CodeBox()->itemText(1), QString("SJIS"));
        EXPECT_EQ(dialog.CodeBox()->itemText(2), QString("JIS"));
        // String mode: the code is offered, the length is not.
        EXPECT_TRUE(dialog.StringButton()->isChecked());
        EXPECT_TRUE(dialog.CodeBox()->isEnabled());
        EXPECT_FALSE(dialog.LengthBox()->isEnabled());
        dialog.CodeBox()->setCurrentIndex(c.item);
        dialog.DataEdit()->setText(QString::fromUtf8(c.text));
        // Item 1 appears in two rows, so the code is compared as well and the picture shows the
        // accepted one.
        if (c.item == 1 && c.code == 2) saveShot(dialog, "memory-set-dialog-sjis.png");
        dialog.accept();
        const std::string refusal = takeRefusal();
        EXPECT_TRUE(refusal.starts_with(c.refusal)) << refusal;
        if (*c.refusal) {
            EXPECT_TRUE(holdsFocus(dialog, dialog.DataEdit()));
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nMode, 2);
        EXPECT_EQ(dialog.m_nCode, c.code);
        EXPECT_EQ(dialog.m_strBytes, c.bytes);
    }
}

TEST_P(MemoryDialogsTest, DisplayAreaOffersSourceOnlyWithSourceLines) {
    struct ButtonCase {
        // A pointer to the accessor lets one loop run the same steps for both buttons.
        QPushButton* (CDispAreaDlg::*button)() const;
        int result;
    };
    for (const ButtonCase& c : {ButtonCase{&CDispAreaDlg::PcButton, CDispAreaDlg::kPc},
                                ButtonCase{&CDispAreaDlg::AddressButton, CDispAreaDlg::kAddress}}) {
        // Each case needs its own dialog, since the click closes it with that button's result.
        CDispAreaDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString("Disp Area"));
        // No program is loaded yet, so there are no source lines to go to. This part has to run
        // before the load below.
        EXPECT_FALSE(dialog.SourceButton()->isEnabled());
        EXPECT_TRUE((dialog.*c.button)()->isEnabled());
        (dialog.*c.button)()->click();
        EXPECT_EQ(dialog.result(), c.result);
    }
    // Building the program needs a compiler with 32-bit support. Without it the test fails here,
    // since the Source button could not become enabled.
    if (!loadBuiltProgram({{"prog.c", "int counter;\nint main(void) { return counter; }\n"}}))
        FAIL() << "no gcc -m32";
    // Made after the load, so that its Source button reflects the program's line information.
    CDispAreaDlg dialog;
    dialog.show();
    ASSERT_TRUE(dialog.SourceButton()->isEnabled());
    saveShot(dialog, "disp-area-dialog.png");
    dialog.SourceButton()->click();
    EXPECT_EQ(dialog.result(), CDispAreaDlg::kSource);
}

// The TEST_P cases above run once for each link listed here, and linkName supplies the suffix of
// the test names. Adding a link repeats the whole suite over it.
INSTANTIATE_TEST_SUITE_P(Links, MemoryDialogsTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

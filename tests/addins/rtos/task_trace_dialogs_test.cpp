// The task trace window's three dialogs offscreen, against the stored
// settings and a target's unit table on qelvarsim: what the RTOS
// Information dialog opens with and writes, the colour buttons and resets,
// and the whole-field checks of the value dialog; photographed.
#include "addins/rtos/tasktrace/task_trace_dialogs.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/profile/profile_functions.h"
#include "rtos_fixture.h"
#include "tests/addins/rtos/task_trace_cycles.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

// Stands in for the colour chooser: it records the colour each call starts from and returns the
// prepared answer. The answer isn't used up by a call, so it holds until the test changes it; an
// empty one acts as a cancelled chooser.
class ColourAnswer final : public host::PromptPort {
public:
    std::optional<std::uint32_t> chooseColor(std::uint32_t start) override {
        started.push_back(start);
        return answer;
    }
    std::optional<std::uint32_t> answer;
    std::vector<std::uint32_t> started;
};

class TaskTraceDialogTest : public RtosTargetTest {
protected:
    void SetUp() override {
        RtosTargetTest::SetUp();
        // A return from the base SetUp doesn't stop this one, so a skipped or failed setup has to
        // be caught here before folder_ is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Settings go to a file in the test's own folder, so the dialogs neither read nor change
        // any other profile.
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
    }
    void TearDown() override {
        // The application object outlives the test, so the port has to be taken out or the next
        // test would still get this one's answers.
        vqbApp().SetPromptPort(nullptr);
        RtosTargetTest::TearDown();
    }
    void grab(QWidget* widget, const std::string& name) {
        widget->adjustSize();
        RtosTargetTest::grab(widget, name);
    }
    // The default text tells a missing key, "(none)", from one stored with an empty value, "".
    static std::string key(const char* name) { return AfxGetProfileString("RTOS Information", name, "(none)"); }
};

TEST_P(TaskTraceDialogTest, RtosInformationOpensWithWhatIsStoredAndWritesWholeSizes) {
    struct Opening {
        const char* address;
        const char* size;
        const char* entry;
        const char* shownAddress;
        const char* shownSize;
        const char* shownEntry;
    };
    // The defaults appear only when all three keys are missing; a single stored key is enough to
    // leave the other fields empty. The size text is matched with its case: "2B" selects Word, but
    // "1b" selects nothing.
    const Opening openings[] = {
        {nullptr, nullptr, nullptr, "__RUNtsk", "Byte", "[__D_TCB_ENT+(%TaskID-1)*@4].l & 0xffffff"},
        {"pid", nullptr, nullptr, "pid", "", ""},  // only the address: no defaults, no size
        {"pid", "1b", "[x]", "pid", "", "[x]"},
        {"tsk", "2B", "[x]", "tsk", "Word", "[x]"},
        {"tsk", "4B", "", "tsk", "Lword", ""},
    };
    for (const Opening& o : openings) {
        storeRtosInformation(o.address, o.size, o.entry);
        CRtosInfoDlg dialog;
        EXPECT_EQ(dialog.AddressBox()->currentText().toStdString(), o.shownAddress) << o.shownAddress;
        EXPECT_EQ(dialog.SizeList()->currentText().toStdString(), o.shownSize) << o.shownAddress;
        EXPECT_EQ(dialog.EntryField()->text().toStdString(), o.shownEntry) << o.shownAddress;
        EXPECT_EQ(dialog.SizeList()->count(), 3);  // Byte, Word, Lword of this target
    }

    struct Accept {
        const char* address;
        int sizeItem;
        bool accepted;
        const char* storedSize;
    };
    // The size item is an index into Byte, Word, Lword, so 1 is stored as "2B" and 2 as "4B". With
    // -1 nothing is selected: the dialog is still accepted, but no size key is written. Only the
    // empty address is refused.
    for (const Accept& a : {Accept{"", 1, false, "(none)"}, Accept{"__RUNtsk", 1, true, "2B"},
                            Accept{"__RUNtsk", 2, true, "4B"}, Accept{"__RUNtsk", -1, true, "(none)"}}) {
        // Emptying the section in each round makes "(none)" proof that this round wrote nothing,
        // rather than a leftover from the round before.
        storeRtosInformation(nullptr, nullptr, nullptr);
        CRtosInfoDlg dialog;
        // Refusals go into the fixture's recorder, which is cleared for each round so that
        // expectRefusal() sees this dialog's alone.
        dialog.m_Errors = recordingErrors();
        refusals_.clear();
        dialog.show();
        dialog.AddressBox()->setEditText(QString::fromLatin1(a.address));
        dialog.SizeList()->setCurrentIndex(a.sizeItem);
        dialog.EntryField()->setText(QStringLiteral("[e]"));
        dialog.accept();
        // An accepted dialog hides itself, while a refused one stays open for correction and is
        // closed by reject() below.
        EXPECT_EQ(dialog.isVisible(), !a.accepted) << a.address << a.sizeItem;
        EXPECT_EQ(key("PID::AddSize"), a.storedSize) << a.sizeItem;
        if (a.accepted) {
            expectRefusal("");
            EXPECT_EQ(key("TaskEntry::Str"), "[e]");
        } else {
            expectRefusal("beep");
            EXPECT_EQ(key("PID::AddName"), "(none)");
            dialog.reject();
        }
    }

    // "default" puts the three defaults back.
    storeRtosInformation("mine", "2B", "[m]");
    // The section holds other values when the dialog opens, so the defaults seen after the click
    // come from the button and not from the opening rule for missing keys.
    CRtosInfoDlg dialog;
    dialog.show();
    dialog.DefaultButton()->click();
    EXPECT_EQ(dialog.AddressBox()->currentText(), QStringLiteral("__RUNtsk"));
    EXPECT_EQ(dialog.SizeList()->currentText(), QStringLiteral("Byte"));
    EXPECT_EQ(dialog.EntryField()->text(), QStringLiteral("[__D_TCB_ENT+(%TaskID-1)*@4].l & 0xffffff"));
    grab(&dialog, "os-trace-rtos-info.png");
    dialog.accept();
    EXPECT_EQ(key("PID::AddName"), "__RUNtsk");
    EXPECT_EQ(key("PID::AddSize"), "1B");
}

TEST_P(TaskTraceDialogTest, ColoursComeFromTheChooserAndResetByGroup) {
    auto answer = std::make_shared<ColourAnswer>();
    // The port must be in place before a colour button is clicked, since the click asks it for the
    // colour.
    vqbApp().SetPromptPort(answer);
    CTaskTraceColorDlg dialog;
    dialog.m_Colors = {0x111111, 0x222222, 0x333333, 0x444444, 0x555555};
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.Swatch(kColorIndicator)->palette().color(QPalette::Window), QColor(0x44, 0x44, 0x44));
    answer->answer = 0x00FF8000;  // blue 0xFF, green 0x80, red 0
    dialog.findChild<QPushButton*>(QStringLiteral("4073"))->click();
    EXPECT_EQ(answer->started, std::vector<std::uint32_t>{0x444444});
    EXPECT_EQ(dialog.m_Colors[kColorIndicator], 0x00FF8000u);
    // The stored colour keeps red in its low byte, whereas QColor takes red first: 0x00FF8000
    // becomes (0, 0x80, 0xFF). The grey 0x444444 checked earlier reads the same in both orders and
    // couldn't show a swap.
    EXPECT_EQ(dialog.Swatch(kColorIndicator)->palette().color(QPalette::Window), QColor(0, 0x80, 0xFF));
    answer->answer.reset();  // cancelled: unchanged
    dialog.findChild<QPushButton*>(QStringLiteral("4061"))->click();
    EXPECT_EQ(dialog.m_Colors[kColorRun], 0x111111u);
    grab(&dialog, "os-trace-color-dialog.png");

    struct Reset {
        const char* button;
        TaskTraceColors after;
    };
    // Both resets act on the same dialog, so their effects add up. The first changes entry 0 alone
    // and keeps the chosen 0x00FF8000; the second replaces the other four.
    for (const Reset& r : {Reset{"4114", {0x000000, 0x222222, 0x333333, 0x00FF8000, 0x555555}},
                           Reset{"4119", {0x000000, 0x0000FF, 0x0000FF, 0xFF0000, 0xC080FF}}}) {
        dialog.findChild<QPushButton*>(QString::fromLatin1(r.button))->click();
        EXPECT_EQ(dialog.m_Colors, r.after) << r.button;
    }
}

TEST_P(TaskTraceDialogTest, ValueFieldsAreCheckedWholeInOrder) {
    struct Case {
        std::array<const char*, 7> texts;
        int rejected;  // -1: accepted
    };
    // Fields 0 to 4 take whole numbers and accept 0, while 5 and 6 take fractions and must be
    // above 0. "5x" is refused although it starts with a digit, because the whole text has to be a
    // number. The rejected value is the index of the offending field.
    const Case cases[] = {
        {{"0x10", "0", "0", "0", "0", "1.5", "1.5"}, -1},
        {{"1", "-1", "0", "0", "0", "1.5", "1.5"}, 1},
        {{"1", "2", "3", "4", "5x", "1.5", "1.5"}, 4},
        {{"1", "2", "3", "4", "5", "0", "1.5"}, 5},
        {{"1", "2", "3", "4", "5", "2", "-1"}, 6},
    };
    for (const Case& c : cases) {
        CTaskTraceValueDlg dialog;
        // The values are filled in before show(), and the field then displays 1.5 with six
        // decimals.
        dialog.m_Values = {1, 2, 3, 4, 5, 1.5, 1.5};
        dialog.show();
        EXPECT_EQ(dialog.Field(6)->text(), QStringLiteral("1.500000"));
        for (int i = 0; i < 7; ++i) dialog.Field(i)->setText(QString::fromLatin1(c.texts[static_cast<std::size_t>(i)]));
        dialog.accept();
        if (c.rejected < 0) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The text "0x10" is read as hexadecimal, hence 16.
            EXPECT_EQ(dialog.m_Values.hours, 16);
        } else {
            EXPECT_TRUE(dialog.isVisible()) << c.rejected;
            // The refused field has its entire text selected, so typing replaces it at once.
            EXPECT_EQ(dialog.Field(c.rejected)->selectedText(), QString::fromLatin1(c.texts[static_cast<std::size_t>(c.rejected)]));
            if (c.rejected == 1) grab(&dialog, "os-trace-value-dialog.png");
        }
    }
}

// The fixture is parameterised by link, and this list runs each dialog test once, over TCP.
INSTANTIATE_TEST_SUITE_P(Links, TaskTraceDialogTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test

// The Debug menu's Go, Step and Over option dialogs over a connected target
// and a gcc-built program: what each accepts, the dialogs driven offscreen,
// and the menu commands running the target with their answers.
#include "frame_target_fixture.h"
#include "qt_input.h"

#include "host/frame/commands/command_table.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/rundialogs/go_option_dlg.h"
#include "host/frame/rundialogs/run_count_dlg.h"
#include "host/frame/rundialogs/run_option_checks.h"
#include "host/frame/rundialogs/src_select_dlg.h"
#include "host/frame/app/vqb_core_app.h"

#include "core/api/in1.h"
#include "core/api/load.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace qel::host::test {
namespace {

// Line 3 and line 7 have code; line 1 has none.
constexpr const char* kProgram = R"(int counter;
void bump(void) {
    counter++;
}

int main(void) {
    bump();
    return 0;
}
)";

// Fixture for the option dialogs. The checks and the dialogs are both handed recordingErrors(), so
// what either refuses ends up as text in refusals_, where a test can compare it.
class RunDialogsTest : public ProgramTargetTest {
protected:
    void SetUp() override {
        // The base set-up can skip the test, but a skip only returns from that function. The skip
        // is therefore looked at again here before the core is used.
        ProgramTargetTest::SetUp();
        // The full expression grammar, as start-up turns it on.
        if (!IsSkipped()) coreFunctions().EXP_Init();
    }

    // The name "prog.c" given here is the one lineAddress() and goLine() look lines up under.
    // Tests must load before they use either.
    bool loadTheProgram() { return loadBuiltProgram({{"prog.c", kProgram}}); }
    RunOptionChecks checks() { return RunOptionChecks(coreFunctions(), recordingErrors()); }
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. When the
    // lookup fails the test is marked failed and goes on with whatever address holds, which starts
    // as 0.
    std::uint32_t lineAddress(std::uint32_t line) {
        std::uint32_t address = 0;
        EXPECT_EQ(LOAD_LineToAddr("prog.c", line, &address), 1) << line;
        return address;
    }
};

TEST_P(RunDialogsTest, CountsAreDecimalAndAtLeastOne) {
    ASSERT_TRUE(connect({}));
    struct Case {
        const char* text;
        std::optional<std::int32_t> count;
        const char* refusal;
    };
    // "10" must give ten, so counts are not read as hexadecimal the way addresses are. 4294967293
    // is 2^32 - 3, the same 32 bits as -3, and is refused like it. Text that gives no value at
    // all, "(" or nothing, is refused by another route than the out-of-range error 2203.
    const Case cases[] = {
        {"5", 5, ""},
        {"1", 1, ""},
        {"10", 10, ""},
        {"0", std::nullopt, "error 2203 value 1"},
        // Negative counts, however written.
        {"-3", std::nullopt, "error 2203 value 1"},
        {"0-3", std::nullopt, "error 2203 value 1"},
        {"4294967293", std::nullopt, "error 2203 value 1"},
        {"(", std::nullopt, "current"},
        {"", std::nullopt, "current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list belongs to the fixture and grows with each refusal, so it is emptied for every
        // case.
        refusals_.clear();
        EXPECT_EQ(checks().runCount(c.text), c.count);
        expectRefusal(c.refusal);
    }
}

TEST_P(RunDialogsTest, StartAddressesComeFromAnExpressionOrASourceLine) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";
    // Address text without a prefix is hexadecimal: "1000" is 0x1000, not 1000.
    EXPECT_EQ(checks().goAddress("1000"), 0x1000u);
    // A function's name is its first line's address.
    EXPECT_EQ(checks().goAddress("bump"), lineAddress(2));
    // The line as the dialog presets it, zero-filled, is still decimal.
    EXPECT_EQ(checks().goLine("prog.c", "00007"), lineAddress(7));
    EXPECT_EQ(checks().goLine("prog.c", "3"), lineAddress(3));
    EXPECT_TRUE(refusals_.empty());

    // Each pair is a file and a text. An empty file sends the text to goAddress(), any other to
    // goLine(). Read as hexadecimal, "1000000" is 0x1000000, one more than six digits can hold.
    const std::pair<std::string, std::string> refused[] = {
        {"", "1000000"},  // beyond the address space
        {"", "no_such_name"},
        {"prog.c", "1"},  // a line without code
        {"prog.c", "("},
        {"other.c", "3"},
    };
    for (const auto& [file, text] : refused) {
        SCOPED_TRACE(file + ":" + text);
        refusals_.clear();
        const auto address = file.empty() ? checks().goAddress(text) : checks().goLine(file, text);
        EXPECT_FALSE(address.has_value());
        expectRefusal("current");
        // The number after "current" must not be 0, so a refusal has to leave a reason that can be
        // shown.
        EXPECT_NE(refusals_.at(0), "current 0");
    }
}

TEST_P(RunDialogsTest, GoDialogOpensAtTheProgramCounterAndItsLine) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";
    // The program counter has to be set first, since both the preset and the dialog's opening
    // fields are derived from it.
    ASSERT_EQ(IN1_Put_PC(lineAddress(3)), 1);
    const GoPreset preset = checks().goPreset();
    EXPECT_EQ(preset.address, lineAddress(3));
    EXPECT_EQ(preset.addressText.size(), 6u);
    // Shown as this system names it.
    EXPECT_EQ(preset.file, (folder_.path() / "prog.c").string());
    // The line is filled with zeros to five digits, the form that goLine() must read back as
    // decimal.
    EXPECT_EQ(preset.lineText, "00003");
    EXPECT_TRUE(preset.sourceLines);

    CGoOptionDlg dialog;
    dialog.SetErrors(recordingErrors());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Go"));
    EXPECT_EQ(dialog.AddressBox()->currentText().toStdString(), preset.addressText);
    EXPECT_EQ(dialog.LineEdit()->text(), QString("00003"));
    EXPECT_EQ(dialog.Mode(), CGoOptionDlg::kAddressMode);
    EXPECT_FALSE(dialog.FileEdit()->isEnabled());
    EXPECT_FALSE(dialog.ReferButton()->isEnabled());

    // Changing the mode swaps which fields can be edited: file, line and "Refer..." come on as the
    // address box goes off.
    dialog.FileButton()->click();
    EXPECT_EQ(dialog.Mode(), CGoOptionDlg::kFileMode);
    EXPECT_TRUE(dialog.FileEdit()->isEnabled());
    EXPECT_TRUE(dialog.LineEdit()->isEnabled());
    EXPECT_FALSE(dialog.LineEdit()->isReadOnly());
    EXPECT_FALSE(dialog.AddressBox()->isEnabled());
    EXPECT_TRUE(dialog.ReferButton()->isEnabled());

    // "Refer..." puts the chosen source file into the field.
    dialog.FileEdit()->clear();
    bool listed = false;
    // The answer is queued before the click, because the click opens a modal dialog and does not
    // return until that is closed. The timer fires inside the dialog's own event loop, so
    // capturing listed by reference holds.
    QTimer::singleShot(0, [&] {
        auto* select = qobject_cast<CSrcSelectDlg*>(QApplication::activeModalWidget());
        if (!select) return;
        // The program was built from one source file, so the list has one entry.
        listed = select->List()->count() == 1;
        select->List()->setCurrentRow(0);
        select->accept();
    });
    dialog.ReferButton()->click();
    EXPECT_TRUE(listed);
    EXPECT_EQ(dialog.FileEdit()->text().toStdString(), (folder_.path() / "prog.c").string());

    // A line without code keeps the dialog open.
    dialog.LineEdit()->setText("1");
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    // Nothing has cleared the list in this test, so a size of 1 also shows that opening the
    // dialog, changing its mode and choosing a file refused nothing.
    ASSERT_EQ(refusals_.size(), 1u);
    EXPECT_TRUE(refusals_[0].starts_with("current")) << refusals_[0];
    dialog.LineEdit()->setText("7");
    dialog.grab().save(QString::fromStdString(artifact("go-option-dialog.png").string()));
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Address(), lineAddress(7));
}

TEST_P(RunDialogsTest, WithoutSourceLinesOnlyAnAddressCanBeGiven) {
    ASSERT_TRUE(connect({}));
    forgetProgram();
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    CGoOptionDlg dialog;
    dialog.SetErrors(recordingErrors());
    dialog.show();
    EXPECT_FALSE(dialog.FileButton()->isEnabled());
    EXPECT_TRUE(dialog.FileEdit()->text().isEmpty());
    // Asking for the file mode in code is turned down as well, and without a message: refusals_ is
    // still empty at the end.
    dialog.SetMode(CGoOptionDlg::kFileMode);
    EXPECT_EQ(dialog.Mode(), CGoOptionDlg::kAddressMode);
    EXPECT_EQ(dialog.AddressBox()->currentText(), QString("001000"));
    dialog.grab().save(QString::fromStdString(artifact("go-option-dialog-address.png").string()));
    dialog.AddressBox()->setEditText("2000");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Address(), 0x2000u);
    EXPECT_TRUE(refusals_.empty());
}

TEST_P(RunDialogsTest, CountDialogsRefuseZeroAndGiveTheCount) {
    ASSERT_TRUE(connect({}));
    CStepOptionDlg step;
    EXPECT_EQ(step.windowTitle(), QString("Step"));
    EXPECT_EQ(COverOptionDlg().windowTitle(), QString("Over"));
    step.SetErrors(recordingErrors());
    step.show();
    // Unlike the Go dialog, this one opens with no preset.
    EXPECT_TRUE(step.CountEdit()->text().isEmpty());
    step.CountEdit()->setText("0");
    step.OkButton()->click();
    EXPECT_TRUE(step.isVisible());
    EXPECT_EQ(refusals_, (std::vector<std::string>{"error 2203 value 1"}));
    step.CountEdit()->setText("5");
    step.grab().save(QString::fromStdString(artifact("step-option-dialog.png").string()));
    step.OkButton()->click();
    EXPECT_EQ(step.result(), QDialog::Accepted);
    EXPECT_EQ(step.Count(), 5);
}

TEST_P(RunDialogsTest, DebugMenuRunsTheTargetWithWhatTheDialogsAnswer) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    // With source stepping off, the counts below are machine instructions.
    vqbApp().SetSourceStepping(0);
    CMainFrame frame;
    frame.show();
    QAction* stepOption = frame.action(kCmdStepOption);
    QAction* overOption = frame.action(kCmdOverOption);
    QAction* goOption = frame.action(kCmdGoOption);
    ASSERT_NE(stepOption, nullptr);
    ASSERT_NE(overOption, nullptr);
    ASSERT_NE(goOption, nullptr);
    EXPECT_EQ(stepOption->text(), QString("Step &Option..."));
    // Triggering a disabled QAction does nothing, so the enabled states are brought up to date
    // first.
    frame.updateCommands();
    ASSERT_TRUE(stepOption->isEnabled());

    // Three instructions: JSR, NOP, RTS.
    answerNext<CStepOptionDlg>([](CRunCountDlg& d) { d.CountEdit()->setText("3"); }, true);
    stepOption->trigger();
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x1004u);

    // Cancel steps nowhere.
    answerNext<COverOptionDlg>([](CRunCountDlg& d) { d.CountEdit()->setText("2"); }, false);
    overOption->trigger();
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x1004u);

    // Over the call: INC, JMP, then JSR as one step.
    answerNext<COverOptionDlg>([](CRunCountDlg& d) { d.CountEdit()->setText("3"); }, true);
    overOption->trigger();
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    // One round of the loop ends at the JSR's return address again. Stepping into the call would
    // have left the program counter in the subroutine.
    EXPECT_EQ(pc, 0x1004u);

    // Go from an address to the break point.
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    answerNext<CGoOptionDlg>([](CGoOptionDlg& d) { d.AddressBox()->setEditText("1000"); }, true);
    goOption->trigger();
    // Step and Over are done when trigger() returns, but Go leaves the target running, so the stop
    // has to be waited for before the program counter is read.
    ASSERT_TRUE(waitStopped());
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x2000u);
    IN1_Reset_BP_Tbl(0, 0xFFFFFFFF);
}

// The TEST_P bodies run once for each link listed here. Adding a link repeats them all over it.
INSTANTIATE_TEST_SUITE_P(Links, RunDialogsTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

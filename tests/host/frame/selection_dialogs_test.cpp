// The source view's selection dialogs over qelvarsim and a gcc-built program
// of two files: what the program offers, what each choice gives back, the
// refusals that keep a dialog open, and the dialogs driven offscreen.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/controls/vq_source_tree_ctl.h"
#include "host/frame/rundialogs/func_select_dlg.h"
#include "host/frame/rundialogs/function_choices.h"
#include "host/frame/rundialogs/overloading_dlg.h"
#include "host/frame/rundialogs/pass_count_dlg.h"
#include "host/frame/rundialogs/run_option_checks.h"
#include "host/frame/rundialogs/source_select_dlg.h"

#include "core/api/load.h"
#include "core/symbols/function_piece_texts.h"
#include "tests/support/firmware_program.h"
#include "tests/support/split_function_source.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace qel::host::test {
namespace {

using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;

constexpr const char* kSelectionMainFile = R"(int counter;
void bump(void);

int main(void) {
    bump();
    return counter;
}
)";
constexpr const char* kBump = R"(extern int counter;
void bump(void) {
    counter++;
}
)";

class SelectionDialogsTest : public ProgramTargetTest {
protected:
    // A skip in the base SetUp only returns from that function, so this one still runs on and has
    // to ask IsSkipped itself before it calls into the core.
    void SetUp() override {
        ProgramTargetTest::SetUp();
        if (!IsSkipped()) coreFunctions().EXP_Init();
    }
    // False means that the build or load failed. It is returned rather than asserted so that each
    // test can end itself with FAIL, which stops only the function it stands in.
    bool loadTheProgram() { return loadBuiltProgram({{"main.c", kSelectionMainFile}, {"bump.c", kBump}}); }
    std::string native(const char* name) const { return (folder_.path() / name).string(); }
    // A failed lookup is recorded but does not stop the test: the caller then goes on comparing
    // with 0, and the name in the message tells which symbol was missing.
    std::uint32_t symbol(const char* name) const {
        std::uint32_t value = 0;
        EXPECT_EQ(LOAD_SymToVal(0, name, &value), 1) << name;
        return value;
    }
};

TEST_P(SelectionDialogsTest, UnitsSourcesFunctionsAndWhatEachChoiceGives) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";
    const FunctionChoices choices(coreFunctions());
    const auto entries = choices.objectSources();
    // A source row is the indent followed by the file's full path. The same text is the key for
    // findEntry, so the indent has to be part of it.
    const std::string bumpEntry = kSourceIndent + native("bump.c");
    EXPECT_THAT(entries, Contains(Field(&ObjectSourceEntry::text, bumpEntry)));
    // The bare file name is enough to get the row text with the full path.
    EXPECT_EQ(choices.sourceEntryText("bump.c"), bumpEntry);
    for (const auto& entry : entries) EXPECT_EQ(entry.text.find('\\'), std::string::npos) << entry.text;

    const int source = FunctionChoices::findEntry(entries, bumpEntry, -1);
    // At least 1, not 0, because the row above the file is used next and source - 1 has to be a
    // valid index.
    ASSERT_GE(source, 1);
    EXPECT_EQ(FunctionChoices::findEntry(entries, kSourceIndent + native("other.c"), source), -1);
    // The unit's row stands directly above its file here. The check on the source flag proves it
    // before the row is used as a unit.
    const int unit = source - 1;
    ASSERT_FALSE(entries[static_cast<std::size_t>(unit)].source);
    const auto functions = choices.functions(entries[static_cast<std::size_t>(source)].unit);
    // An assertion rather than an expectation, since functions[0] is read below and its address is
    // passed to choose.
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_THAT(functions[0].signature, HasSubstr("bump"));

    // A compile unit without a function leaves the dialog open.
    EXPECT_FALSE(choices.choose(entries, unit, nullptr).has_value());
    // Index -1 stands for no row selected and gives no choice either.
    EXPECT_FALSE(choices.choose(entries, -1, nullptr).has_value());
    const auto file = choices.choose(entries, source, nullptr);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->fileName, native("bump.c"));
    EXPECT_EQ(file->line, 1);
    EXPECT_TRUE(file->functionName.empty());
    // The same unit row that gave nothing without a function now gives a result. Address, line and
    // file all come from the function.
    const auto function = choices.choose(entries, unit, &functions[0]);
    ASSERT_TRUE(function.has_value());
    EXPECT_EQ(function->address, symbol("bump"));
    EXPECT_EQ(function->line, 2);
    EXPECT_EQ(function->fileName, native("bump.c"));

    // A known name gives its address range, which starts at the symbol and is not empty. An
    // unknown name gives an empty list, not an error.
    const auto overloads = choices.overloads("bump");
    ASSERT_EQ(overloads.size(), 1u);
    EXPECT_EQ(overloads[0].low, symbol("bump"));
    EXPECT_GT(overloads[0].high, overloads[0].low);
    EXPECT_TRUE(choices.overloads("nothing_called_so").empty());
}

TEST_P(SelectionDialogsTest, PassCountsRunFromOneTo255) {
    ASSERT_TRUE(connect({}));
    const RunOptionChecks checks(coreFunctions(), recordingErrors());
    // An accepted text has a count and an empty refusal. A refused one has no count and a piece of
    // the message to look for.
    struct Case {
        const char* text;
        std::optional<std::uint32_t> count;
        const char* refusal;
    };
    // The limits are tried from both sides: 1 and 255 are taken, 0 and 256 are refused. A negative
    // number gets the same error as one out of range, while an unknown name is refused with
    // another text.
    for (const Case& c : {Case{"1", 1u, ""}, Case{"255", 255u, ""}, Case{"0", std::nullopt, "error 2201"},
                          Case{"256", std::nullopt, "error 2201"}, Case{"-1", std::nullopt, "error 2201"},
                          Case{"nothing_called_so", std::nullopt, "current"}}) {
        // Refusals gather over the cases, so without this a message from an earlier case could be
        // taken for this one's.
        refusals_.clear();
        EXPECT_EQ(checks.passCount(c.text), c.count) << c.text;
        expectRefusal(c.refusal);
    }

    CPassCountDlg dialog;
    // The dialog reports to the same recorder as the checks above, so its refusals can be read
    // from refusals_.
    dialog.SetErrors(recordingErrors());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Count"));
    refusals_.clear();
    dialog.CountEdit()->setText("256");
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    expectRefusal("error 2201");
    // The dialog that has just refused 256 is used again without reopening, which shows that a
    // refusal leaves it ready for another entry.
    dialog.CountEdit()->setText("12");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Count(), 12u);
}

// A function gcc makes two pieces of at -O2: the lists tell the pieces
// apart by the addresses gdb gives for the function's locations, and the
// dialogs, driven as a person does, give the piece chosen.
TEST_P(SelectionDialogsTest, ThePiecesOfAFunctionGccSplitAreToldApartByTheirAddresses) {
    ASSERT_TRUE(connect({}));
    // The split depends on the optimiser, so this program is built with -O2 instead of the default
    // options.
    if (!loadBuiltProgram({{"flash.c", qel::test::kSplitFunctionSource}}, "-O2")) FAIL() << "gcc -m32 cannot build here";
    // The addresses come from gdb and not from the code under test, so the lists are held against
    // an independent reading of the same file.
    const auto gdb = qel::test::gdbFunctionLocations(folder_.path() / "prog.elf", "flash_erase");
    ASSERT_TRUE(gdb) << gdb.error;
    std::vector<std::string> expected;
    for (const std::uint32_t at : gdb.addresses) expected.push_back(core::functionPieceText("flash_erase", at));
    // Both expected[0] and expected[1] are used below, so a build that left the function whole has
    // to stop the test here.
    ASSERT_EQ(expected.size(), 2u) << "gcc made no second piece";

    const FunctionChoices choices(coreFunctions());
    const auto entries = choices.objectSources();
    const int source = FunctionChoices::findEntry(entries, kSourceIndent + native("flash.c"), -1);
    ASSERT_GE(source, 1);
    std::vector<std::string> listed;
    for (const auto& f : choices.functions(entries[static_cast<std::size_t>(source)].unit)) listed.push_back(f.text);
    // The unit lists other functions as well, so only the presence of these four is asked. The
    // overloads of one name must be exactly the two pieces, in whatever order.
    EXPECT_THAT(listed, ::testing::IsSupersetOf({expected[0], expected[1], std::string("erase_one"), std::string("erase_two")}));
    std::vector<std::string> overloads;
    for (const auto& o : choices.overloads("flash_erase")) overloads.push_back(o.text);
    EXPECT_THAT(overloads, ::testing::UnorderedElementsAreArray(expected));

    // The function dialog: the second piece clicked, OK gives its address.
    CFuncSelectDlg dialog;
    dialog.SetFileName(QString::fromStdString(native("flash.c")));
    dialog.show();
    QListWidget* list = dialog.FunctionList();
    // An exact match is needed because both pieces' texts belong to the same function name. One
    // row must be found, as rows[0] is clicked next.
    const auto rows = list->findItems(QString::fromStdString(expected[1]), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << "no row " << expected[1];
    EXPECT_TRUE(list->findItems("flash_erase", Qt::MatchExactly).isEmpty()) << "a row that tells no piece";
    // Qt delivers mouse events of a scrolling list to its viewport, and visualItemRect is in
    // viewport coordinates. The list widget itself would be the wrong target.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
    dialog.grab().save(QString::fromStdString(artifact("func-select-pieces.png").string()));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The address is turned back into a piece text, so the check fails if the dialog gives the
    // address of the other piece.
    EXPECT_EQ(core::functionPieceText("flash_erase", dialog.Address()), expected[1]);

    // The overloading dialog asks which piece is meant.
    COverloadingDlg which("flash_erase");
    which.show();
    QStringList shown;
    for (int i = 0; i < which.List()->count(); ++i) shown << which.List()->item(i)->text();
    std::vector<std::string> shownTexts;
    for (const QString& t : shown) shownTexts.push_back(t.toStdString());
    EXPECT_THAT(shownTexts, ::testing::UnorderedElementsAreArray(expected));
}

TEST_P(SelectionDialogsTest, DialogsOpenOnTheCallersChoice) {
    ASSERT_TRUE(connect({}));
    if (!loadTheProgram()) FAIL() << "gcc -m32 cannot build here";

    // The function dialog opens on the caller's file with its functions.
    CFuncSelectDlg functions;
    functions.SetFileName(QString::fromStdString(native("bump.c")));
    functions.show();
    ASSERT_NE(functions.ObjectList()->currentItem(), nullptr);
    EXPECT_EQ(functions.ObjectList()->currentItem()->text().toStdString(), kSourceIndent + native("bump.c"));
    // bump.c holds one function, so row 0 can only be bump. The row is then made current
    // explicitly before accepting.
    ASSERT_EQ(functions.FunctionList()->count(), 1);
    functions.FunctionList()->setCurrentRow(0);
    functions.grab().save(QString::fromStdString(artifact("func-select-dialog.png").string()));
    functions.accept();
    EXPECT_EQ(functions.result(), QDialog::Accepted);
    EXPECT_EQ(functions.Address(), symbol("bump"));
    EXPECT_EQ(functions.Line(), 2);
    // A file the program does not have leaves no row current and the function list empty, instead
    // of falling back to some other unit.
    CFuncSelectDlg unknown;
    unknown.SetFileName("/nowhere/else.c");
    EXPECT_EQ(unknown.ObjectList()->currentRow(), -1);
    EXPECT_EQ(unknown.FunctionList()->count(), 0);

    // No function of the name: nothing to choose, OK refused.
    COverloadingDlg none("nothing_called_so");
    none.show();
    EXPECT_EQ(none.List()->count(), 0);
    // accept() is called directly, past the OK button, so the refusal has to sit in the dialog's
    // own accept. GetFuncAddr then returns 0, as nothing was chosen.
    none.accept();
    EXPECT_TRUE(none.isVisible());
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    EXPECT_EQ(none.GetFuncAddr(start, end), 0);
    // A single match is already current when the dialog is built, so it can be accepted without
    // being shown or clicked.
    COverloadingDlg one("bump");
    EXPECT_EQ(one.List()->currentRow(), 0);
    one.accept();
    EXPECT_EQ(one.GetFuncAddr(start, end), 1);
    EXPECT_EQ(start, symbol("bump"));

    // The source dialog opens on the given unit and file.
    CSourceSelectDlg sources;
    const auto entries = FunctionChoices(coreFunctions()).objectSources();
    const int bump = FunctionChoices::findEntry(entries, kSourceIndent + native("bump.c"), -1);
    // Row 0 would do here, unlike above, because only the entry's own unit is read and not the row
    // before it.
    ASSERT_GE(bump, 0);
    sources.CompileUnitId(entries[static_cast<std::size_t>(bump)].unit);
    // This dialog is given the bare file name and its tree shows the bare name, while the function
    // dialog works with the full path.
    sources.SourceFileName("bump.c");
    sources.show();
    ASSERT_NE(sources.Tree()->currentItem(), nullptr);
    EXPECT_EQ(sources.Tree()->currentItem()->text(0), QString("bump.c"));
    EXPECT_TRUE(sources.OkButton()->isEnabled());
    EXPECT_TRUE(sources.OneFileButton()->isChecked());
    // A compile unit is no file.
    sources.Tree()->setCurrentItem(sources.Tree()->currentItem()->parent());
    EXPECT_FALSE(sources.OkButton()->isEnabled());
    sources.grab().save(QString::fromStdString(artifact("source-select-dialog.png").string()));
    // The unit row is still the current one and had OK disabled. With all files chosen the tree no
    // longer counts, so OK comes back.
    sources.AllFilesButton()->click();
    EXPECT_FALSE(sources.Tree()->isEnabled());
    EXPECT_TRUE(sources.OkButton()->isEnabled());
    sources.OkButton()->click();
    EXPECT_EQ(sources.IsSelectedAllFiles(), 1);
    EXPECT_EQ(sources.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Links, SelectionDialogsTest, ::testing::Values(qel::test::Link::Tcp),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

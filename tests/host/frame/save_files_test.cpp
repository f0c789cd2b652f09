// File > Upload and File > Save Disasm over a connected target: the range
// checks, real S-record and HEX files read back by the core's own loader,
// listings of real target memory, and the dialogs driven offscreen.
#include "frame_target_fixture.h"

#include "host/frame/commands/save_file_commands.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/cancel_dlg.h"
#include "host/frame/savefiles/save_dialog_memory.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/savefiles/disasm_listing.h"
#include "host/frame/savefiles/save_file_jobs.h"
#include "host/frame/savefiles/upload_dlg.h"
#include "tests/host/program_fixture.h"
#include "tests/support/file_write_limits.h"
#include "tests/host/gui/loop_watchdog.h"

#include "core/api/asm.h"
#include "core/api/load.h"
#include "core/api/in1.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

namespace qel::host::test {
namespace {

// Gives an empty string for a file that cannot be opened as well as for an empty one, so callers
// that care check that the file exists or that the text is not empty.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline that ends a line is dropped and adds no empty line after it: "a\nb\n" gives two
// lines, an empty text none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Presses the dialog's Save button, as the user confirms the file name.
void confirm(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // A failed ASSERT here leaves only this helper; the calling test records the failure and goes
    // on.
    ASSERT_NE(buttons, nullptr);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(save, nullptr);
    // click() runs the dialog's handling before it returns, so callers can check the result on
    // their next line. It does nothing on a greyed button, which is why the upload test waits for
    // the button first.
    save->click();
}

// Types `name` over the dialog's file name field, as the person does.
void typeName(QFileDialog& dialog, const std::string& name) {
    // This is the object name Qt gives the field in its own file dialog; a native system dialog
    // has no such child.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(QString::fromStdString(name));
}

// Takes a child of the field as well as the field itself, since a compound widget may hold the
// focus in an inner one. focusWidget() answers for the window even when that window is not the
// active one, as can happen offscreen.
bool focusIn(QWidget& dialog, QWidget* field) {
    QWidget* focus = dialog.focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
}

// A progress that the user cancels at its `cancelAt`-th question.
class CountingProgress final : public ListingProgress {
public:
    // With `cancelAt` 0 nothing is ever cancelled, because the count is already 1 when the first
    // answer is given.
    CountingProgress(int cancelAt, std::vector<std::uint32_t>& asked) : cancelAt_(cancelAt), asked_(asked) {}
    bool cancelled(std::uint32_t done) override {
        asked_.push_back(done);
        // True at exactly that question and false again after it, so a job that went on asking
        // after a cancel would go on listing and show up in the line count.
        return static_cast<int>(asked_.size()) == cancelAt_;
    }

private:
    int cancelAt_;
    // Refers to the fixture's vector, because the job owns the progress and may destroy it before
    // the test looks at what was asked.
    std::vector<std::uint32_t>& asked_;
};

// Collects what the jobs report through their ports. The vectors grow through the whole test, so a
// test that runs several jobs clears them in between or expects the sum.
class SaveFilesTest : public FrameTargetTest {
protected:
    // The callbacks hold `this`, so the ports must not be used after the fixture is gone. Calling
    // it without an argument gives a progress that never cancels.
    SaveFilePorts ports(int cancelAt = 0) {
        SaveFilePorts p;
        p.errors = recordingErrors();
        p.openProgress = [this, cancelAt](std::uint32_t total) -> std::unique_ptr<ListingProgress> {
            totals_.push_back(total);
            return std::make_unique<CountingProgress>(cancelAt, asked_);
        };
        p.enableDialog = [this](bool on) { enabled_.push_back(on); };
        return p;
    }
    std::filesystem::path file(const std::string& name) const { return folder_.path() / name; }

    // One entry for each progress opened, so an empty vector means that the job failed before it
    // got that far.
    std::vector<std::uint32_t> totals_;
    // The `done` value of each question, in order: how far into the range the listing was.
    std::vector<std::uint32_t> asked_;
    // A job that takes the dialog off and gives it back leaves false, then true.
    std::vector<bool> enabled_;
};

TEST_P(SaveFilesTest, RangesAreCheckedInEachDialogsOrder) {
    ASSERT_TRUE(connect({}));
    struct Case {
        const char* start;
        const char* end;
        RangeOrder order;
        bool accepted;
        RangeField focus;
        const char* refusal;
    };
    // Addresses are hexadecimal and FFFFFF is the highest accepted, so 1000000 is one too far. The
    // end belongs to the range: FFFFFF to FFFFFF is a valid range of one byte. For 1000 to FFF
    // both orders give error 6610, but only the upload names a field to correct, the start.
    const Case cases[] = {
        {"1000", "FFF", RangeOrder::Listing, false, RangeField::None, "error 6610"},
        {"1000", "FFF", RangeOrder::Upload, false, RangeField::Start, "error 6610"},
        {"1000000", "1000010", RangeOrder::Listing, false, RangeField::Start, "error 6601"},
        {"1000000", "1000010", RangeOrder::Upload, false, RangeField::Start, "error 6601"},
        {"1000", "1000000", RangeOrder::Listing, false, RangeField::End, "error 6601"},
        {"1000", "1000000", RangeOrder::Upload, false, RangeField::End, "error 6601"},
        // The listing checks the start before it reads the end; the upload
        // reads both first.
        {"1000000", "(", RangeOrder::Listing, false, RangeField::Start, "error 6601"},
        {"1000000", "(", RangeOrder::Upload, false, RangeField::End, "current"},
        {"(", "10", RangeOrder::Listing, false, RangeField::Start, "current"},
        {"10", "(", RangeOrder::Listing, false, RangeField::End, "current"},
        {"1000", "10FF", RangeOrder::Listing, true, RangeField::None, ""},
        {"FFFFFF", "FFFFFF", RangeOrder::Upload, true, RangeField::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end + (c.order == RangeOrder::Upload ? " upload" : " listing"));
        // Refusals pile up in the fixture; without this a case would be judged by those of the
        // cases before it.
        refusals_.clear();
        const RangeCheck range = AddressRangeCheck(coreFunctions(), recordingErrors()).check(c.start, c.end, c.order);
        EXPECT_EQ(range.accepted, c.accepted);
        EXPECT_EQ(range.focus, c.focus);
        expectRefusal(c.refusal);
    }
}

TEST_P(SaveFilesTest, UploadWritesFilesTheCoreReadsBackInTheFormatOfTheExtension) {
    ASSERT_TRUE(connect({}));
    // Seventeen bytes for 3000 to 3010 with both ends included: 0x3010 - 0x3000 + 1 = 17. An end
    // taken as exclusive would lose the closing 0x5A.
    const std::vector<std::uint8_t> bytes{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                          0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F, 0x5A};
    poke(0x3000, bytes);
    struct Case {
        const char* name;
        const char* extension;
        char firstCharacter;
        // Handed to LOAD_File when the file is read back, so it has to match the format that the
        // extension chose.
        std::int32_t fileType;
    };
    for (const Case& c : {Case{"range.mot", "mot", 'S', 1}, Case{"range.hex", "hex", ':', 0}}) {
        SCOPED_TRACE(c.name);
        const auto path = file(c.name);
        const SaveOutcome outcome = UploadJob(coreFunctions(), ports()).confirm(path, "3000", "3010", c.extension);
        ASSERT_TRUE(outcome.close);
        EXPECT_EQ(outcome.start, 0x3000u);
        EXPECT_EQ(outcome.end, 0x3010u);
        // The dialog is disabled for the work and enabled again after it, once each.
        EXPECT_EQ(enabled_, (std::vector<bool>{false, true}));
        enabled_.clear();
        const std::string text = readText(path);
        // Stops the test here if nothing was written, since the next check reads the first
        // character.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0], c.firstCharacter);
        // Wiped, then downloaded from the file as a memory image.
        poke(0x3000, std::vector<std::uint8_t>(bytes.size(), 0));
        ASSERT_EQ(LOAD_File(path.c_str(), "", 6, c.fileType, -1, nullptr, 0, "", "Qelvar"), 1);
        // The same addresses were zeroed just before, so a match shows that the bytes came out of
        // the file, the last one included.
        EXPECT_EQ(peek(0x3000, static_cast<std::uint32_t>(bytes.size())), bytes);
    }
    EXPECT_TRUE(refusals_.empty());
}

TEST_P(SaveFilesTest, UploadStaysOpenForAnExtensionOfNeitherFormatAndForAFailedWrite) {
    ASSERT_TRUE(connect({}));
    // Silently: the user picks another type.
    const SaveOutcome other = UploadJob(coreFunctions(), ports()).confirm(file("range.txt"), "3000", "300F", "txt");
    EXPECT_FALSE(other.close);
    EXPECT_TRUE(refusals_.empty());
    EXPECT_FALSE(std::filesystem::exists(file("range.txt")));
    // The extension is matched by case: "mot" has a format, "MOT" has none.
    EXPECT_FALSE(uploadFormatFor(coreFunctions(), "MOT").has_value());

    // The extension is a good one here, so the job gets as far as the write and fails on the
    // missing folder.
    const auto unwritable = folder_.path() / "no-such-folder" / "range.mot";
    const SaveOutcome failed = UploadJob(coreFunctions(), ports()).confirm(unwritable, "3000", "300F", "mot");
    EXPECT_FALSE(failed.close);
    ASSERT_EQ(refusals_.size(), 1u);
    EXPECT_TRUE(refusals_[0].starts_with("current")) << refusals_[0];
    // One pair for two jobs: the unknown extension was turned down before the dialog was touched,
    // and the failed write still enabled the dialog again.
    EXPECT_EQ(enabled_, (std::vector<bool>{false, true}));
}

TEST_P(SaveFilesTest, SaveDisasmListsEachInstructionOfTheRange) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    const auto path = file("loop.txt");
    const SaveOutcome outcome = SaveDisasmJob(coreFunctions(), ports()).confirm(path, "1000", "1007", std::nullopt);
    ASSERT_TRUE(outcome.close);
    const std::vector<std::string> lines = linesOf(readText(path));
    // Has to stop the test on a mismatch, because lines[0] and lines[2] are read below.
    ASSERT_EQ(lines.size(), 3u) << readText(path);
    // The disassembler's own listing lines, without their trailing blanks.
    std::uint32_t address = 0x1000;
    for (const std::string& line : lines) {
        char* expected = nullptr;
        // Moves `address` on to the next instruction through the pointer, so the loop walks the
        // range in step with the lines and never sets the address itself.
        ASSERT_EQ(ASM_MakeUnLasm(&address, &expected), 1);
        // linesOf() took the newline off, while listingLine() returns the line with it.
        EXPECT_EQ(line + "\n", listingLine(expected));
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.back(), ' ');
    }
    EXPECT_TRUE(lines[0].starts_with("001000")) << lines[0];
    EXPECT_TRUE(lines[2].starts_with("001006")) << lines[2];
    // The total is end minus start, 1007 - 1000 = 7, not the eight bytes that the range covers.
    EXPECT_EQ(totals_, (std::vector<std::uint32_t>{7}));
    // Asked once before each line, with the offset of its instruction: the three start at 1000,
    // 1004 and 1006, so they are 4, 2 and 2 bytes apart up to the end at 1007.
    EXPECT_EQ(asked_, (std::vector<std::uint32_t>{0, 4, 6}));
    EXPECT_EQ(enabled_, (std::vector<bool>{false, true}));
}

TEST_P(SaveFilesTest, ListingEndsWhereTheDisassemblerRefuses) {
    ASSERT_TRUE(connect({}));
    // This target lists nothing from 010000 up.
    poke(0xFFFC, {0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0xDE});
    const auto path = file("edge.txt");
    // The listing stops there with the disassembler's error, and the dialog
    // stays open; the lines before stay in the file.
    EXPECT_FALSE(SaveDisasmJob(coreFunctions(), ports()).confirm(path, "FFFC", "10003", std::nullopt).close);
    ASSERT_EQ(refusals_.size(), 1u);
    EXPECT_TRUE(refusals_[0].starts_with("current")) << refusals_[0];
    const std::vector<std::string> lines = linesOf(readText(path));
    // Each DE byte makes a line of its own, which gives FFFC, FFFD, FFFE and FFFF before the
    // refusal at 010000.
    ASSERT_EQ(lines.size(), 4u) << readText(path);
    EXPECT_TRUE(lines.back().starts_with("00FFFF")) << lines.back();
}

TEST_P(SaveFilesTest, LongInstructionsGetTheColumnedListingWhichStopsAtTheTopWithoutWrapping) {
    ASSERT_TRUE(connect({}));
    // The same core, on a processor whose instructions outgrow the listing
    // line's code column.
    CoreFunctions core = coreFunctions();
    // Only number 270 gets a different answer; every other number still goes to the real function,
    // so the job otherwise sees the connected processor.
    core.IN1_Get_mcu_info = [](std::int32_t number) { return number == 270 ? 16 : IN1_Get_mcu_info(number); };
    // Fills the last four addresses, with DF in the very last so that the final line can be told
    // from the others.
    poke(0xFFFFFC, {0xDE, 0xDE, 0xDE, 0xDF});
    // Bait for a wrap: an address that ran on from FFFFFF to 0 would find a byte here to list and
    // give a fifth line.
    poke(0, {0xDE});
    const auto path = file("top.txt");
    ASSERT_TRUE(SaveDisasmJob(core, ports()).confirm(path, "FFFFFC", "FFFFFF", std::nullopt).close);
    const std::vector<std::string> lines = linesOf(readText(path));
    ASSERT_EQ(lines.size(), 4u) << readText(path);
    for (const std::string& line : lines) EXPECT_NE(line.back(), ' ');
    // Here the code bytes follow the address after three blanks.
    EXPECT_TRUE(lines.front().starts_with("FFFFFC   DE")) << lines.front();
    EXPECT_TRUE(lines.back().starts_with("FFFFFF   DF")) << lines.back();
}

TEST_P(SaveFilesTest, CancelKeepsTheLinesWrittenAndClosesAsAfterSuccess) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    const auto path = file("cancelled.txt");
    // Cancelled when asked before the third line.
    const SaveOutcome outcome = SaveDisasmJob(coreFunctions(), ports(3)).confirm(path, "1000", "1FFF", std::nullopt);
    EXPECT_TRUE(outcome.close);
    EXPECT_EQ(linesOf(readText(path)).size(), 2u);
    EXPECT_EQ(enabled_, (std::vector<bool>{false, true}));
}

TEST_P(SaveFilesTest, AListingThatCannotBeWrittenSaysWhyAndKeepsTheDialogOpen) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    struct Case {
        std::string path;
        bool fullDisk;
        const char* reason;
        bool progressOpened;
    };
    // The two cases fail at different points. With the folder missing the file never opens, and no
    // progress is shown. With the size limit the file opens and the progress with it, and then the
    // writing fails.
    const Case cases[] = {
        {(folder_.path() / "no-such-folder" / "x.txt").string(), false, "No such file or directory", false},
        {file("full.txt").string(), true, "File too large", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        refusals_.clear();
        totals_.clear();
        // Held in an optional so that the limit exists only for the case that asks for it.
        std::optional<qel::test::FileSizeLimit> full;
        if (c.fullDisk) full.emplace(1);
        const SaveOutcome outcome = SaveDisasmJob(coreFunctions(), ports()).confirm(c.path, "1000", "1007", std::nullopt);
        // Lifted before the checks, so that nothing they write can run into the limit.
        full.reset();
        EXPECT_FALSE(outcome.close);
        EXPECT_EQ(refusals_, (std::vector<std::string>{"current 210"}));
        // The refusal carries only the number 210; the path and the system's reason are in the
        // core's current error text, so they are looked for there.
        const std::string text = coreFunctions().ERR_GetErrstr(0);
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(totals_.empty(), !c.progressOpened);
    }
}

TEST_P(SaveFilesTest, AnAddressTextTooLongIsRefusedWholeNotCut) {
    ASSERT_TRUE(connect({}));
    // Cut to 254 characters this would read as a valid address.
    const std::string start = std::string(254, '0') + "1000";
    for (const RangeOrder order : {RangeOrder::Listing, RangeOrder::Upload}) {
        refusals_.clear();
        const RangeCheck range = AddressRangeCheck(coreFunctions(), recordingErrors()).check(start, "1007", order);
        EXPECT_FALSE(range.accepted);
        EXPECT_EQ(range.focus, RangeField::Start);
        EXPECT_EQ(refusals_, (std::vector<std::string>{"current 1801"}));
    }
    refusals_.clear();
    // 250 zeros and "1000" make 254 characters, which still pass. Leading zeros are therefore no
    // reason to refuse; the length is.
    EXPECT_TRUE(AddressRangeCheck(coreFunctions(), recordingErrors())
                    .check(std::string(250, '0') + "1000", "1007", RangeOrder::Listing)
                    .accepted);
}

TEST_P(SaveFilesTest, TheListingWithModeFlagsGivesTheUsersObjectScopeBack) {
    ASSERT_TRUE(connect({}));
    const std::string elf = buildProgram(
        folder_.path(), {{"main.c", "int main(void) {\n    return 0;\n}\n"},
                         {"other.c", "int other_value;\nint other(void) {\n    return other_value;\n}\n"}});
    if (elf.empty()) FAIL() << "gcc -m32 cannot build here";
    ASSERT_TRUE(loadProgram(self_, elf));
    // Written after the program is loaded, so the listing finds the loop at 1000 whatever the load
    // put into memory.
    writeLoopProgram();
    // An object chosen on purpose, so that a listing which left the scope changed would be noticed
    // afterwards.
    ASSERT_EQ(LOAD_SetObjScope("other.c"), 1);
    // Each line takes the scope of its address, here none.
    const auto path = file("flags.txt");
    // Passing mode flags, where the other listings pass nullopt, is what selects the listing under
    // test.
    ASSERT_TRUE(SaveDisasmJob(coreFunctions(), ports()).confirm(path, "1000", "1007", ModeFlags{1, 0}).close);
    EXPECT_EQ(linesOf(readText(path)).size(), 3u);
    ASSERT_NE(LOAD_GetNowObj(), nullptr);
    EXPECT_STREQ(LOAD_GetNowObj(), "other.c");
    LOAD_Inval();
    LOAD_Init();
}

// The dialogs themselves, offscreen. The upload dialog, run as the main
// window runs it: a refused range keeps it on the screen with the field to
// correct; an accepted one takes it off the screen while the file is
// written; a write that fails says so and brings it back as it was left.
// Each name is typed into the name field: the dialog's selectFile() leaves
// a shown dialog's field alone while it has the focus, and the Save button
// would stay greyed.
TEST_P(SaveFilesTest, UploadDialogWritesOnConfirmStaysOpenOnARefusalAndRemembersItsChoice) {
    ASSERT_TRUE(connect({}));
    poke(0x3000, {1, 2, 3, 4});
    // The choices are kept per kind of dialog, outside any dialog object. They are reset here and
    // again at the end, so this test neither starts from an earlier one's choices nor leaves its
    // own behind.
    saveDialogMemory(SaveDialogKind::Upload) = {};
    {
        CUploadDlg dialog;
        dialog.SetErrors(recordingErrors());
        dialog.setDirectory(QString::fromStdString(folder_.path().string()));
        const auto unwritable = folder_.path() / "no-such-folder" / "four.mot";
        // Counts the stages passed: 0 fills in a reversed range, 1 confirms it, 2 confirms the
        // file that cannot be written, 3 looks at the dialog that came back and picks HEX, 4
        // confirms for good. It ends at 5.
        int step = 0;
        // The Save button takes the name typed once the dialog has looked at
        // it: pressed once it is usable.
        const auto saveUsable = [&dialog] {
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            return save && save->isEnabled();
        };
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            // While the file is being written the dialog is hidden and ticks pass without effect,
            // so the next step waits until the dialog is back.
            if (!dialog.isVisible()) return;
            switch (step) {
                case 0:
                    EXPECT_EQ(dialog.windowTitle(), QString("Upload"));
                    EXPECT_EQ(dialog.StartBox()->currentText(), QString("000000"));
                    EXPECT_EQ(dialog.defaultSuffix(), QString("mot"));
                    // Start above end: the dialog stays with the start field focused.
                    dialog.StartBox()->setEditText("3003");
                    dialog.EndBox()->setEditText("3000");
                    typeName(dialog, "four.mot");
                    ++step;
                    return;
                case 1:
                    // Leaves `step` as it is, so the next tick tries again.
                    if (!saveUsable()) return;
                    confirm(dialog);
                    // The refusal is handled inside the click, so the dialog, the focus and the
                    // recorded error can all be checked at once.
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_EQ(refusals_, (std::vector<std::string>{"error 6610"}));
                    EXPECT_TRUE(focusIn(dialog, dialog.StartBox()));
                    EXPECT_FALSE(std::filesystem::exists(file("four.mot")));
                    dialog.grab().save(QString::fromStdString(artifact("upload-dialog.png").string()));
                    // A file that cannot be written: the dialog goes while
                    // the target is read and comes back, as it was left.
                    dialog.StartBox()->setEditText("3000");
                    dialog.EndBox()->setEditText("3003");
                    typeName(dialog, unwritable.string());
                    ++step;
                    return;
                case 2:
                    if (!saveUsable()) return;
                    confirm(dialog);
                    ++step;
                    return;
                case 3:
                    // The refused range and the failed write, one refusal each.
                    EXPECT_EQ(refusals_.size(), 2u);
                    if (refusals_.size() == 2) EXPECT_TRUE(refusals_[1].starts_with("current")) << refusals_[1];
                    // Still as typed, "3000" and not "003000": the dialog that comes back is the
                    // same one, not one filled again from the remembered choice.
                    EXPECT_EQ(dialog.StartBox()->currentText(), QString("3000"));
                    EXPECT_EQ(dialog.EndBox()->currentText(), QString("3003"));
                    // The HEX type: its extension decides the format.
                    dialog.selectNameFilter(dialog.nameFilters().value(1));
                    // selectNameFilter() only sets the type. The signal belongs to a person's
                    // pick, so the test sends it itself to let the dialog change its suffix.
                    emit dialog.filterSelected(dialog.nameFilters().value(1));
                    EXPECT_EQ(dialog.defaultSuffix(), QString("hex"));
                    // Typed over the name the dialog came back with.
                    typeName(dialog, (folder_.path() / "four").string());
                    ++step;
                    return;
                case 4:
                    if (!saveUsable()) return;
                    confirm(dialog);
                    ++step;
                    return;
                default:
                    // Reached only if the dialog is visible again after the last confirmation. It
                    // is rejected so that exec() returns and the test can end.
                    ADD_FAILURE() << "the dialog came back after a write that worked";
                    dialog.reject();
            }
        });
        // A step whose sign never comes would leave the dialog open for
        // ever: the process is ended a minute on, naming what never came,
        // rather than at the test's time limit saying nothing.
        const qel::host::test::LoopWatchdog bound(std::chrono::minutes(1),
                                                  "the Upload dialog's five steps, each on its sign, and its Accept", 1);
        // Started before exec(), which blocks: the timer runs in the dialog's own event loop.
        person.start(10);
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        person.stop();
        // Rules out an exec() that was accepted before every stage had its turn.
        EXPECT_EQ(step, 5);
        EXPECT_FALSE(dialog.isVisible());
    }
    ASSERT_TRUE(std::filesystem::exists(file("four.hex")));
    EXPECT_EQ(readText(file("four.hex"))[0], ':');

    // The next opening shows what was chosen.
    CUploadDlg again;
    // A new dialog shows the remembered addresses with six digits, whatever was typed: "3000"
    // comes back as "003000".
    EXPECT_EQ(again.StartBox()->currentText(), QString("003000"));
    EXPECT_EQ(again.EndBox()->currentText(), QString("003003"));
    EXPECT_EQ(again.selectedNameFilter(), again.nameFilters().value(1));
    EXPECT_EQ(again.defaultSuffix(), QString("hex"));
    EXPECT_EQ(std::filesystem::path(again.directory().absolutePath().toStdString()), folder_.path());
    EXPECT_EQ(again.selectedFiles().value(0).toStdString(), file("four.hex").string());
    again.show();
    again.grab().save(QString::fromStdString(artifact("upload-dialog-reopened.png").string()));
    saveDialogMemory(SaveDialogKind::Upload) = {};
}

TEST_P(SaveFilesTest, SaveDisasmDialogsListOnConfirm) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    saveDialogMemory(SaveDialogKind::DisasmWithFlags) = {};
    {
        CSaveDisasmFlagDlg dialog;
        dialog.SetErrors(recordingErrors());
        dialog.setDirectory(QString::fromStdString(folder_.path().string()));
        // Shown with show() rather than exec(), so the test keeps control and can press Save
        // directly.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString("Save Disasm"));
        EXPECT_EQ(dialog.MBox()->itemText(0), QString("0 : Word"));
        EXPECT_EQ(dialog.XBox()->itemText(1), QString("1 : Byte"));
        EXPECT_EQ(dialog.defaultSuffix(), QString("txt"));
        dialog.StartBox()->setEditText("1000");
        // One past FFFFFF, so the range is refused with error 6601 and the end field gets the
        // focus.
        dialog.EndBox()->setEditText("1000000");
        dialog.XBox()->setCurrentIndex(1);
        dialog.selectFile("loop");
        confirm(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(focusIn(dialog, dialog.EndBox()));
        dialog.grab().save(QString::fromStdString(artifact("save-disasm-flag-dialog.png").string()));
        // Only the end is corrected. The start, the flag and the file name must have outlived the
        // refusal for the second confirmation to work.
        dialog.EndBox()->setEditText("1007");
        confirm(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(refusals_, (std::vector<std::string>{"error 6601"}));
    // The name was given as "loop"; the default suffix made it loop.txt.
    EXPECT_EQ(linesOf(readText(file("loop.txt"))).size(), 3u);
    CSaveDisasmFlagDlg again;
    EXPECT_EQ(again.EndBox()->currentText(), QString("001007"));
    EXPECT_EQ(again.XBox()->currentIndex(), 1);
    saveDialogMemory(SaveDialogKind::DisasmWithFlags) = {};

    // The plain dialog's progress is real: Cancel pressed as the listing
    // starts keeps what was written and closes the dialog.
    saveDialogMemory(SaveDialogKind::Disasm) = {};
    CSaveDisasmDlg plain;
    plain.SetErrors(recordingErrors());
    plain.setDirectory(QString::fromStdString(folder_.path().string()));
    plain.show();
    plain.StartBox()->setEditText("0");
    plain.EndBox()->setEditText("FFFF");
    plain.selectFile("long.asm");
    bool sawProgress = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Acts on the fifth tick alone, so Cancel is pressed once at most. If no progress is on
        // the screen by then, `sawProgress` stays false and the test fails.
        if (++ticks != 5) return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<CCancelDlg*>(widget); progress && progress->isVisible()) {
                sawProgress = progress->windowTitle() == "Save Disasm";
                progress->CancelButton()->click();
            }
    });
    // With interval 0 the timer fires whenever events are processed. No event loop runs between
    // here and confirm(), so the ticks come from the one that the listing keeps going.
    ticker.start(0);
    confirm(plain);
    ticker.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    const auto written = linesOf(readText(file("long.asm")));
    // At least two lines must have outlived the cancel; the upper bound is one line for each
    // address from 0 to FFFF.
    EXPECT_GE(written.size(), 2u);
    EXPECT_LT(written.size(), 0x10000u);
    saveDialogMemory(SaveDialogKind::Disasm) = {};
}

TEST_P(SaveFilesTest, AnExistingFileIsReplacedOnlyAfterTheUserAgrees) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // dialog meets the file.
    std::ofstream(file("kept.txt")) << "earlier\n";
    saveDialogMemory(SaveDialogKind::Disasm) = {};
    CSaveDisasmDlg dialog;
    dialog.SetErrors(recordingErrors());
    dialog.setDirectory(QString::fromStdString(folder_.path().string()));
    dialog.show();
    dialog.StartBox()->setEditText("1000");
    dialog.EndBox()->setEditText("1007");
    dialog.selectFile("kept.txt");
    const auto answer = [](QMessageBox::StandardButton button) {
        // Has to be armed before confirm(), because the question blocks inside the click; the
        // timer then fires in the question's own event loop. If no question is open it does
        // nothing, and the checks that follow show the difference.
        QTimer::singleShot(0, [button] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                question->button(button)->click();
        });
    };
    answer(QMessageBox::No);
    confirm(dialog);
    EXPECT_TRUE(dialog.isVisible());
    // After No the old text must be whole, so the file may not be opened for writing before the
    // answer.
    EXPECT_EQ(readText(file("kept.txt")), "earlier\n");
    answer(QMessageBox::Yes);
    confirm(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Three lines and not four: the old "earlier" line was replaced, not added to.
    EXPECT_EQ(linesOf(readText(file("kept.txt"))).size(), 3u);
    // Answering No is the user's choice and is not reported as an error.
    EXPECT_TRUE(refusals_.empty());
    saveDialogMemory(SaveDialogKind::Disasm) = {};
}

TEST_P(SaveFilesTest, TheFileMenuOpensEachDialog) {
    ASSERT_TRUE(connect({}));
    CMainFrame frame;
    frame.show();
    // Brings the enabled state of the actions up to date with the connected target before it is
    // checked below.
    frame.updateCommands();
    struct Case {
        std::uint32_t id;
        const char* text;
        const char* dialogClass;
    };
    // This target's processor has no mode flags: the plain Save Disasm.
    const Case cases[] = {{kCmdUpload, "&Upload", "CUploadDlg"},
                          {kCmdSaveDisasm, "&Save Disasm...", "CSaveDisasmDlg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QAction* action = frame.action(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString(c.text));
        ASSERT_TRUE(action->isEnabled());
        QString opened;
        // Set up before trigger(), which does not return until the modal dialog is closed. If none
        // opens, `opened` stays empty and the comparison below fails.
        QTimer::singleShot(0, [&opened] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            // The name of the dialog's actual class, which tells the plain Save Disasm dialog from
            // the one with flags.
            opened = dialog->metaObject()->className();
            static_cast<QDialog*>(dialog)->reject();
        });
        action->trigger();
        EXPECT_EQ(opened, QString(c.dialogClass));
    }
}

// The TEST_P bodies run only through this instantiation, here once each, over the Tcp link.
INSTANTIATE_TEST_SUITE_P(Links, SaveFilesTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test

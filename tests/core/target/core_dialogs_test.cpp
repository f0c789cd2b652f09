/*
 * Tests the progress dialogs that the core opens while it loads or downloads, along with the rule
 * that splits a progress text into a percentage and the words to show. A dialog is created,
 * redrawn with new text or a file position, and destroyed through its handle. A recorder takes the
 * place of the real UI and keeps what each dialog was given, while a fake pump delivers queued
 * messages during a redraw, which is how a press of Cancel arrives in the middle of the work.
 */
#include "core/api/qdb.h"
#include "core/target/core_dialogs.h"
#include "core/target/core_frame.h"
#include "core/target/progress_text.h"
#include "fake_pump.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using qel::core::interpretProgressText;
using qel::test::FakePump;

// Only a number followed by a percent sign gives a bar. The value is capped at 100 but the text is
// not, so "250 %" fills the bar and still reads 250. A number before another word is dropped,
// while a number alone is shown as text.
TEST(ProgressText, NumberPercentDrawsABarAnotherWordIsShownAlone) {
    struct Case {
        const char* text;
        std::optional<int> percent;
        const char* shown;
    } cases[] = {
        {"   50 %", 50, "50 %"},
        {"100 %", 100, "100 %"},
        {"250 %", 100, "250 %"},  // the bar never runs past its area
        {"12 blocks", std::nullopt, "blocks"},
        {"Wait...", std::nullopt, "Wait..."},
        {"42", std::nullopt, "42"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto shown = interpretProgressText(c.text);
        EXPECT_EQ(shown.percent, c.percent) << c.text;
        EXPECT_EQ(shown.text, c.shown) << c.text;
    }
}

class CoreDialogsTest : public ::testing::Test {
protected:
    CoreDialogsTest() : ui(std::make_shared<qel::ui::RecordingUiServices>()) {
        qel::ui::installUiServices(ui);
    }
    ~CoreDialogsTest() override { qel::ui::installUiServices(nullptr); }

    // A missing record fails the test here and gives back an empty one, so later checks don't read
    // an optional without a value.
    qel::ui::ProgressRecord dialog(std::size_t index) const {
        const auto record = ui->progress(index);
        EXPECT_TRUE(record.has_value());
        return record.value_or(qel::ui::ProgressRecord{});
    }

    std::shared_ptr<qel::ui::RecordingUiServices> ui;
    FakePump pump;
};

// The callback is a plain function without arguments, so the count has to be a global, and the
// test that uses it sets it to 0 first.
int cancelCalls = 0;
void countCancel() { ++cancelCalls; }

TEST_F(CoreDialogsTest, RedrawCutsTheTextAndSkipsAnUnchangedOne) {
    // The 36 is the longest text this dialog shows; null in place of a callback makes it one that
    // can't be cancelled.
    const auto handle = qdbCreateGenericDialog(nullptr, "Upload Motorola File", "Wait...", 36,
                                               nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(ui->progressCount(), 1u);
    EXPECT_EQ(dialog(0).title, "Upload Motorola File");
    EXPECT_EQ(dialog(0).text, "Wait...");
    EXPECT_FALSE(dialog(0).cancellable);

    const std::string forty = "abcdefghij" "abcdefghij" "abcdefghij" "abcdefghij";
    qdbRedrawGenericDialog(forty.c_str(), 0);
    // The texts differ only after character 36, so once cut they are equal and the second redraw
    // adds nothing to the record.
    qdbRedrawGenericDialog((forty.substr(0, 36) + "zzzz").c_str(), 0);  // same first 36
    ASSERT_EQ(dialog(0).texts.size(), 1u);
    EXPECT_EQ(dialog(0).texts[0], forty.substr(0, 36));
    qdbRedrawGenericDialog("   50 %", 0);
    EXPECT_EQ(dialog(0).percents, std::vector<int>{50});
    EXPECT_EQ(dialog(0).texts.back(), "50 %");

    EXPECT_EQ(qdbDestroyGenericDialog(handle), 1);
    EXPECT_FALSE(dialog(0).open);
    // A handle is good for one destroy; the second call returns 0 and does no harm.
    EXPECT_EQ(qdbDestroyGenericDialog(handle), 0);
}

TEST_F(CoreDialogsTest, CancelPressedWhileMessagesArePumpedCallsTheCallbackOnce) {
    cancelCalls = 0;
    const auto handle = qdbCreateGenericDialog(nullptr, "Download", "Wait...", 255, countCancel);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(dialog(0).cancellable);
    qdbRedrawGenericDialog("10 %", 0);
    EXPECT_EQ(cancelCalls, 0);
    // The person presses Cancel while a redraw pumps messages.
    pump.post([&] { ui->cancelProgress(); });
    qdbRedrawGenericDialog("20 %", 0);
    qdbRedrawGenericDialog("30 %", 0);
    EXPECT_EQ(cancelCalls, 1);
    EXPECT_EQ(qdbDestroyGenericDialog(handle), 1);
}

TEST_F(CoreDialogsTest, TheCoresOwnCancelCallbackSetsTheDialogCancelFlag) {
    auto& dialogs = qel::core::coreFrame().dialogs();
    // The cancel flag belongs to the core frame, which outlives the test, so it is cleared before
    // and after.
    dialogs.clearCancel();
    const auto handle =
        qdbCreateGenericDialog(nullptr, "Load", "Wait...", 40, qel::core::dialogCancelCallback);
    ASSERT_NE(handle, nullptr);
    qdbRedrawGenericDialog("1 %", 0);
    EXPECT_FALSE(dialogs.cancelRequested());
    ui->cancelProgress();
    qdbRedrawGenericDialog("2 %", 0);
    EXPECT_TRUE(dialogs.cancelRequested());
    EXPECT_EQ(qdbDestroyGenericDialog(handle), 1);
    dialogs.clearCancel();
}

// The question comes before any dialog is made, so Cancel gives a null handle and leaves no
// progress record behind.
TEST_F(CoreDialogsTest, DecliningTheFirmwareQuestionOpensNothing) {
    ui->queueAnswer(qel::ui::Answer::Cancel);
    EXPECT_EQ(qdbCreateMonitorDialog(nullptr), nullptr);
    const auto boxes = ui->callsOf(qel::ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "We should download new firmware.");
    EXPECT_EQ(boxes[0].title, "Warning");
    EXPECT_EQ(boxes[0].buttons, qel::ui::Buttons::OkCancel);
    EXPECT_EQ(ui->progressCount(), 0u);
}

TEST_F(CoreDialogsTest, FirmwareProgressFollowsTheFilePositionAndAnEmptyFileIsDone) {
    const auto handle = qdbCreateMonitorDialog(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dialog(0).title, "Monitor Downloading");
    EXPECT_EQ(dialog(0).text, "Now downloading new Monitor firmware.");
    EXPECT_FALSE(dialog(0).cancellable);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The percentage is position over size: 50 of 200 bytes gives 25, and 200 of 200 gives 100.
    std::fputs(std::string(200, 'S').c_str(), file);
    std::fseek(file, 50, SEEK_SET);
    qdbMonitorRedraw(file);
    EXPECT_EQ(std::ftell(file), 50);  // measuring keeps the position
    std::fseek(file, 200, SEEK_SET);
    qdbMonitorRedraw(file);
    EXPECT_EQ(dialog(0).percents, (std::vector<int>{25, 100}));
    std::fclose(file);

    // A null file is accepted, here between two files and again before the dialog is destroyed.
    qdbMonitorRedraw(nullptr);
    std::FILE* empty = std::tmpfile();
    ASSERT_NE(empty, nullptr);
    // With a size of 0 there is nothing to divide by, so an empty file counts as complete.
    qdbMonitorRedraw(empty);
    EXPECT_EQ(dialog(0).texts.back(), "");  // still 100 %: the area is cleared
    std::fclose(empty);
    qdbMonitorRedraw(nullptr);
    EXPECT_EQ(qdbDestroyGenericDialog(handle), 1);
}

}  // namespace

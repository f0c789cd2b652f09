#include "core/api/qdb.h"
#include "core/target/core_dialogs.h"
#include "core/target/core_frame.h"
#include "core/target/progress_text.h"
#include "fake_pump.h"
#include "recording_ui.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using qel::core::interpretProgressText;
using qel::test::FakePump;
using qel::test::ScopedRecordingUi;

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
    ScopedRecordingUi ui;
    FakePump pump;
};

int cancelCalls = 0;
void countCancel() { ++cancelCalls; }

TEST_F(CoreDialogsTest, RedrawCutsTheTextAndSkipsAnUnchangedOne) {
    const auto dialog = qdbCreateGenericDialog(nullptr, "Upload Motorola File", "Wait...", 36,
                                               nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(ui->progress.size(), 1u);
    const auto& record = *ui->progress[0];
    EXPECT_EQ(record.title, "Upload Motorola File");
    EXPECT_EQ(record.message, "Wait...");
    EXPECT_FALSE(record.cancellable);

    const std::string forty = "abcdefghij" "abcdefghij" "abcdefghij" "abcdefghij";
    qdbRedrawGenericDialog(forty.c_str(), 0);
    qdbRedrawGenericDialog((forty.substr(0, 36) + "zzzz").c_str(), 0);  // same first 36
    ASSERT_EQ(record.texts.size(), 1u);
    EXPECT_EQ(record.texts[0], forty.substr(0, 36));
    qdbRedrawGenericDialog("   50 %", 0);
    EXPECT_EQ(record.percents, std::vector<int>{50});
    EXPECT_EQ(record.texts.back(), "50 %");

    EXPECT_EQ(qdbDestroyGenericDialog(dialog), 1);
    EXPECT_FALSE(record.open);
    EXPECT_EQ(qdbDestroyGenericDialog(dialog), 0);
}

TEST_F(CoreDialogsTest, CancelPressedWhileMessagesArePumpedCallsTheCallbackOnce) {
    cancelCalls = 0;
    const auto dialog = qdbCreateGenericDialog(nullptr, "Download", "Wait...", 255, countCancel);
    ASSERT_NE(dialog, nullptr);
    auto& record = *ui->progress[0];
    EXPECT_TRUE(record.cancellable);
    qdbRedrawGenericDialog("10 %", 0);
    EXPECT_EQ(cancelCalls, 0);
    pump.post([&] { record.cancelPressed = true; });
    qdbRedrawGenericDialog("20 %", 0);
    qdbRedrawGenericDialog("30 %", 0);
    EXPECT_EQ(cancelCalls, 1);
    EXPECT_EQ(qdbDestroyGenericDialog(dialog), 1);
}

TEST_F(CoreDialogsTest, TheCoresOwnCancelCallbackSetsTheDialogCancelFlag) {
    auto& dialogs = qel::core::coreFrame().dialogs();
    dialogs.clearCancel();
    const auto dialog =
        qdbCreateGenericDialog(nullptr, "Load", "Wait...", 40, qel::core::dialogCancelCallback);
    ASSERT_NE(dialog, nullptr);
    qdbRedrawGenericDialog("1 %", 0);
    EXPECT_FALSE(dialogs.cancelRequested());
    ui->progress[0]->cancelPressed = true;
    qdbRedrawGenericDialog("2 %", 0);
    EXPECT_TRUE(dialogs.cancelRequested());
    EXPECT_EQ(qdbDestroyGenericDialog(dialog), 1);
    dialogs.clearCancel();
}

TEST_F(CoreDialogsTest, DecliningTheFirmwareQuestionOpensNothing) {
    ui->answers.push_back(qel::ui::Answer::Cancel);
    EXPECT_EQ(qdbCreateMonitorDialog(nullptr), nullptr);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, "We should download new firmware.");
    EXPECT_EQ(ui->boxes[0].title, "Warning");
    EXPECT_TRUE(ui->progress.empty());
}

TEST_F(CoreDialogsTest, FirmwareProgressFollowsTheFilePositionAndAnEmptyFileIsDone) {
    const auto dialog = qdbCreateMonitorDialog(nullptr);
    ASSERT_NE(dialog, nullptr);
    auto& record = *ui->progress[0];
    EXPECT_EQ(record.title, "Monitor Downloading");
    EXPECT_EQ(record.message, "Now downloading new Monitor firmware.");

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs(std::string(200, 'S').c_str(), file);
    std::fseek(file, 50, SEEK_SET);
    qdbMonitorRedraw(file);
    EXPECT_EQ(std::ftell(file), 50);  // measuring keeps the position
    std::fseek(file, 200, SEEK_SET);
    qdbMonitorRedraw(file);
    EXPECT_EQ(record.percents, (std::vector<int>{25, 100}));
    std::fclose(file);

    qdbMonitorRedraw(nullptr);
    std::FILE* empty = std::tmpfile();
    ASSERT_NE(empty, nullptr);
    qdbMonitorRedraw(empty);
    EXPECT_EQ(record.texts.back(), "");  // still 100 %: the area is cleared
    std::fclose(empty);
    qdbMonitorRedraw(nullptr);
    EXPECT_EQ(qdbDestroyGenericDialog(dialog), 1);
}

}  // namespace

/*
 * Checks a recorder that takes the place of the user interface: it answers dialogs from a queue,
 * logs the calls made to it and keeps a record of each progress dialog. Message boxes and
 * questions draw on the same queue and fall back to a default answer when it is empty. A cancel is
 * given through the recorder and seen by the dialog when it is polled. The installed services are
 * shared by the whole process, so the tests that replace them finish with a null install.
 */
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel::ui {
namespace {

using Kind = UiCall::Kind;

TEST(RecordingUiServices, EmptyQueueTakesTheDialogsDefaultButton) {
    struct Case {
        Buttons buttons;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Ok},
        {Buttons::YesNo, Answer::Yes},
        {Buttons::YesNoCancel, Answer::Yes},
    };
    // One recorder serves all the cases, so an answer given by default must leave nothing behind
    // that changes the next one.
    RecordingUiServices ui;
    for (const Case& c : cases) {
        EXPECT_EQ(ui.messageBox("text", "title", c.buttons, Icon::Warning), c.expected);
    }
    // A question has no button set; with nothing queued it counts as Yes.
    EXPECT_TRUE(ui.ask("Proceed?", "Q"));
}

TEST(RecordingUiServices, QueuedAnswersAreUsedInOrderAndEveryCallIsRecorded) {
    RecordingUiServices ui;
    ui.queueAnswer(Answer::Cancel);
    ui.queueAnswer(Answer::No);
    ui.queueAnswer(Answer::Yes);
    EXPECT_EQ(ui.messageBox("We should download new firmware.", "Warning", Buttons::OkCancel,
                            Icon::Warning),
              Answer::Cancel);
    // The queued No comes back as false, the second answer taken from the queue that the message
    // box began.
    EXPECT_FALSE(ui.ask("Reload?", "Program"));
    ui.beep();
    // Three answers were queued and two dialogs took one each; the beep took none.
    EXPECT_EQ(ui.answersLeft(), 1u);
    EXPECT_TRUE(ui.ask("Save?", "Exit"));
    EXPECT_EQ(ui.answersLeft(), 0u);

    const auto& calls = ui.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Kind::MessageBox);
    EXPECT_EQ(calls[0].text, "We should download new firmware.");
    EXPECT_EQ(calls[0].title, "Warning");
    EXPECT_EQ(calls[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(calls[0].icon, Icon::Warning);
    EXPECT_EQ(calls[0].answer, Answer::Cancel);
    EXPECT_EQ(calls[1].kind, Kind::Ask);
    EXPECT_EQ(calls[1].text, "Reload?");
    EXPECT_EQ(calls[2].kind, Kind::Beep);
    // The beep has its own place in the log, so the second question is entry 3, not 2.
    EXPECT_EQ(calls[3].answer, Answer::Yes);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(ui.callsOf(Kind::Ask).size(), 2u);
}

TEST(RecordingUiServices, ProgressRecordsTextsPercentsAndClosing) {
    RecordingUiServices ui;
    {
        auto dialog = ui.openProgress("Upload Motorola File", "Wait...", true);
        dialog->setText("50 %");
        dialog->setPercent(50);
        dialog->setPercent(100);
        EXPECT_FALSE(dialog->cancelled());
        ASSERT_TRUE(ui.progress(0));
        EXPECT_TRUE(ui.progress(0)->open);
    }
    // The record is read after the dialog was destroyed: closing clears its open flag but keeps
    // the rest.
    const auto record = ui.progress(0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "Upload Motorola File");
    // The opening message stays in text; what setText gives goes to texts, which therefore starts
    // without "Wait...".
    EXPECT_EQ(record->text, "Wait...");
    EXPECT_EQ(record->texts, std::vector<std::string>{"50 %"});
    EXPECT_EQ(record->percents, (std::vector<int>{50, 100}));
    // Counts calls of cancelled(), of which the block above made one.
    EXPECT_EQ(record->polls, 1);
    EXPECT_FALSE(record->open);
    EXPECT_FALSE(ui.progress(1));
    EXPECT_EQ(ui.calls().back().kind, Kind::CloseProgress);
}

TEST(RecordingUiServices, CancelShowsAfterTheGivenNumberOfPollsAndStays) {
    RecordingUiServices ui;
    auto dialog = ui.openProgress("t", "m", true);
    // The number is how many polls still answer false: with 2, the third is the first to answer
    // true.
    ui.cancelProgress(2);
    EXPECT_FALSE(dialog->cancelled());
    EXPECT_FALSE(dialog->cancelled());
    EXPECT_TRUE(dialog->cancelled());
    EXPECT_TRUE(dialog->cancelled());
}

TEST(RecordingUiServices, CancelWithNoDialogOpenWaitsForTheNextOne) {
    RecordingUiServices ui;
    ui.cancelProgress();
    auto first = ui.openProgress("t", "m", true);
    EXPECT_TRUE(first->cancelled());
    // It was used up by the first dialog.
    auto second = ui.openProgress("t", "m", true);
    EXPECT_FALSE(second->cancelled());
}

TEST(RecordingUiServices, CancelGoesToTheNewestOpenDialog) {
    RecordingUiServices ui;
    auto outer = ui.openProgress("outer", "m", true);
    {
        // Opened last but closed before the cancel, so the cancel must pass over it and reach the
        // older dialog, which is still open.
        auto closed = ui.openProgress("closed", "m", true);
    }
    ui.cancelProgress();
    EXPECT_TRUE(outer->cancelled());
}

TEST(RecordingUiServices, DialogWithoutCancelButtonCannotBeCancelled) {
    RecordingUiServices ui;
    ui.cancelProgress();
    auto dialog = ui.openProgress("Monitor Downloading", "Now downloading new Monitor firmware.",
                                  false);
    // Given once before the dialog opened and once while it is open, so neither the waiting nor
    // the direct way may reach it.
    ui.cancelProgress();
    EXPECT_FALSE(dialog->cancelled());
}

TEST(RecordingUiServices, DialogMayOutliveTheRecorder) {
    std::unique_ptr<ProgressDialog> dialog;
    {
        RecordingUiServices ui;
        dialog = ui.openProgress("t", "m", true);
        ui.cancelProgress();
    }
    // The recorder is destroyed by now, so the dialog must not reach back into it; the cancel
    // given earlier must still be seen.
    dialog->setText("still fine");
    EXPECT_TRUE(dialog->cancelled());
    // Destroyed explicitly so that closing, too, is shown to work without the recorder.
    dialog.reset();
}

TEST(RecordingUiServices, HelpIsLoggedAndCtrlIsHeldOnlyWhenTheTestSaysSo) {
    RecordingUiServices ui;
    EXPECT_FALSE(ui.controlKeyHeld());
    ui.setControlKeyHeld(true);
    EXPECT_TRUE(ui.controlKeyHeld());
    ui.showHelp(2600);
    const auto help = ui.callsOf(Kind::Help);
    ASSERT_EQ(help.size(), 1u);
    // The log entry for help carries the topic number in percent.
    EXPECT_EQ(help[0].percent, 2600);
    // Without a keyboard, Ctrl is never held, and help opens nothing.
    installUiServices(nullptr);
    EXPECT_FALSE(uiServices().controlKeyHeld());
    uiServices().showHelp(2600);
}

TEST(RecordingUiServices, ServesAsTheInstalledServices) {
    // Ownership is shared, so the test can still read the recorder after it is uninstalled.
    auto recorder = std::make_shared<RecordingUiServices>();
    installUiServices(recorder);
    recorder->queueAnswer(Answer::No);
    EXPECT_EQ(uiServices().messageBox("m", "t", Buttons::YesNo, Icon::Question), Answer::No);
    uiServices().beep();
    installUiServices(nullptr);
    EXPECT_EQ(recorder->beeps(), 1);
}

}  // namespace
}  // namespace qel::ui

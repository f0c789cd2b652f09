// The script window on screen, driven by keys and the mouse, over the
// interpreter with recorded commands.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/pump/qt_message_pump.h"
#include "host/srcwin/command_data_dlg.h"
#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_pause_dlg.h"
#include "host/srcwin/stop_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "tests/host/host_fixture.h"
#include "tests/host/qt_application_fixture.h"
#include "tests/support/file_contents.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QDialogButtonBox>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The window's file and font dialogs, answered from queues.
class QueuedScriptPrompt final : public PromptPort {
public:
    // Open and save requests draw on the same queue, so a test lists its file names in the order
    // in which its commands will ask for them.
    std::optional<std::string> openFile(const FileDialogRequest& request) override { return next(request); }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        // Kept for each save request, so that a test can check whether the window wanted the user
        // warned about replacing a file.
        overwriteAsked.push_back(request.confirmOverwrite);
        return next(request);
    }
    // The font passed in is ignored. While font is unset the answer is empty, as for a dialog that
    // gives no choice.
    std::optional<FontChoice> chooseFont(const FontDescription&) override { return font; }

    std::deque<std::string> files;
    std::vector<std::string> titles;
    std::vector<bool> overwriteAsked;
    std::optional<FontChoice> font;

private:
    std::optional<std::string> next(const FileDialogRequest& request) {
        // The title is noted before the queue is looked at, so titles also counts requests that
        // get no answer.
        titles.push_back(request.title);
        if (files.empty()) return std::nullopt;
        std::string file = files.front();
        files.pop_front();
        return file;
    }
};

using qel::test::fileContents;

// Runs a real CScrWnd over the fixture's interpreter, so that commands end up in record_ and
// message boxes in ui_. The window's own model holds the console, the listing and the history, and
// the tests reach them through frame_->Model(). Modal dialogs and script runs hold up the calling
// line, so tests that must act in the middle of one queue a timer beforehand.
class ScriptWindowQtTest : public ScriptWindowTest {
protected:
    void SetUp() override {
        ScriptWindowTest::SetUp();
        ensureQApplication();
        // The window's model has a console of its own, which takes the place of the one made by
        // the base fixture.
        console_.reset();
        // Set before the window opens, so that files saved under default names stay in the test's
        // own folder.
        AfxWriteProfileString("Other", "DefaultSavePath", folder_.path().c_str(), nullptr);
        openWindow();
    }
    // The window alone, or in the area as the main window shows it.
    void openWindow(QMdiArea* area = nullptr) {
        // The interpreter and the view are handed over before OnCreate, and OnInitialUpdate
        // follows it. The view is created with new and not deleted here; history_ is just a
        // borrowed pointer that is replaced at each opening and must not be used after frame_ is
        // reset.
        frame_ = std::make_unique<CScrWnd>();
        if (area) area->addSubWindow(frame_.get());
        frame_->UseInterpreter(*interpreter_);
        history_ = new CHisCmdView;
        frame_->SetView(history_);
        frame_->resize(640, 420);
        ASSERT_EQ(frame_->OnCreate(), 0);
        history_->OnInitialUpdate();
        frame_->show();
    }
    void TearDown() override {
        // The window goes before the base fixture takes down what it was opened over. The prompt
        // is then taken out of vqbApp(), which is shared beyond this test.
        frame_.reset();
        vqbApp().SetPromptPort(nullptr);
        ScriptWindowTest::TearDown();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }
    // The field is cleared first because a failed command leaves its text there. The keys go
    // straight to the edit, so the line is entered whatever widget has the focus, and a command
    // that runs at once is done when this returns.
    void type(const QString& text) {
        CommandEditCtrl* edit = frame_->CommandEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<CScrWnd> frame_;
    CHisCmdView* history_ = nullptr;
};

// A failed command stays in the field, selected for retyping, but does not enter the history; a
// successful one empties the field and can be fetched back with Up.
TEST_F(ScriptWindowQtTest, TypedCommandsErrorsAndHistoryBrowsing) {
    ASSERT_TRUE(frame_->OutputView());
    ASSERT_EQ(frame_->Splitter()->count(), 2);
    type("fail now");
    CommandEditCtrl* edit = frame_->CommandEdit();
    EXPECT_EQ(edit->selectedText(), QString("fail now"));
    const auto& lines = frame_->Model().console().lines();
    ASSERT_GE(lines.size(), 3u);
    // Counted from the end, the output holds the echoed command, its error and a fresh prompt.
    // Counting that way leaves open what was shown before.
    EXPECT_EQ(lines[lines.size() - 3], ">fail now");
    EXPECT_EQ(lines[lines.size() - 2].rfind("ERROR 2600: ", 0), 0u);
    EXPECT_EQ(lines.back(), ">");

    type("go");
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_THAT(frame_->Model().history().entries(), ElementsAre("go"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), QString("go"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(edit->text().isEmpty());

    // With the console busy the Return is refused, so "again" is missing from the recorded
    // commands.
    frame_->Model().console().setBusy(true);
    type("again");
    EXPECT_THAT(record_->commands, ElementsAre("fail now", "go"));
    frame_->Model().console().setBusy(false);
}

// A target GUI library without the command interpreter: the typed line
// gets the binder's message, and the window stays as it was.
TEST_F(ScriptWindowQtTest, ALineWithoutTheInterpreterGetsOnlyTheBindersMessage) {
    record_->missingInterpreter = true;
    const std::size_t linesBefore = frame_->Model().console().lines().size();
    type("go");
    EXPECT_THAT(messages(), ElementsAre("Can not get the address of the function CMD_parse."));
    EXPECT_TRUE(record_->commands.empty());
    EXPECT_FALSE(frame_->Model().console().busy());
    // The same number of lines means that the typed line was not even echoed and no new prompt was
    // written.
    EXPECT_EQ(frame_->Model().console().lines().size(), linesBefore);
    EXPECT_EQ(frame_->findChild<CStopDlg*>(), nullptr);

    // The same line typed again now runs, which shows that the failed attempt left no state that
    // blocks later commands.
    record_->missingInterpreter = false;
    type("go");
    EXPECT_THAT(record_->commands, ElementsAre("go"));
}

TEST_F(ScriptWindowQtTest, ListingMarkStopsTheRunAndTheWindowIsDrawn) {
    writeFile("scene.scr", "cmd 1\ncmd 2\ncmd 3\ncmd 4\n");
    type("before");
    ASSERT_EQ(frame_->Model().open("scene.scr"), 1);
    // The script was opened through the model and not by a window command, so the view is
    // refreshed before the click relies on its rows.
    frame_->Refresh();
    const int height = history_->fontMetrics().lineSpacing();
    // Rows are one line spacing high, so 2 * height + height / 2 is the middle of the third row,
    // index 2. That is "cmd 3", clear of both row edges.
    QTest::mouseDClick(history_->viewport(), Qt::LeftButton, {}, QPoint(10, 2 * height + height / 2));
    EXPECT_EQ(frame_->Model().listing().markedLine(), 2);
    frame_->OnCommand(script_command::kStep);
    saveScreenshot(*frame_, "script-window.png");
    frame_->OnCommand(script_command::kRun);
    // The step runs "cmd 1" and the run goes on with "cmd 2", stopping before the marked "cmd 3".
    // The mark is used up by the stop, and the current line stays at index 2.
    EXPECT_THAT(record_->commands, ElementsAre("before", "cmd 1", "cmd 2"));
    EXPECT_EQ(frame_->Model().listing().markedLine(), -1);
    EXPECT_EQ(frame_->Model().console().currentLine(), 2);
}

TEST_F(ScriptWindowQtTest, FileCommandsAskThroughThePromptAndTheWindowKeepsItsSettings) {
    auto prompt = std::make_shared<QueuedScriptPrompt>();
    vqbApp().SetPromptPort(prompt);
    writeFile("scene.scr", "cmd 1\ncmd 2\n");
    const auto in = [&](const char* name) { return (folder_.path() / name).string(); };
    // One answer for each request in turn: the script, the log, the same log again, the saved view
    // and the record. Names without an extension get .log, .viw or .scr according to the command.
    prompt->files = {in("scene.scr"), in("session"), in("session.log"), in("view"), in("rec")};

    frame_->OnCommand(script_command::kOpen);
    EXPECT_TRUE(frame_->Model().listingMode());
    EXPECT_EQ(frame_->Model().listing().lines().front(), "cmd 1");
    frame_->OnCommand(script_command::kClose);

    frame_->OnCommand(script_command::kLogOn);
    EXPECT_EQ(frame_->Model().console().currentLog(), in("session.log"));
    // The same log again is refused.
    frame_->OnCommand(script_command::kLogOn);
    // "session" had become session.log, so the second answer names the log already open. It is
    // refused with 2005 and the count stays at one.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_THAT(messages()[0], HasSubstr("2005"));
    EXPECT_EQ(frame_->Model().console().logCount(), 1u);

    type("go");
    frame_->OnCommand(script_command::kViewSave);
    EXPECT_THAT(fileContents(in("view.viw")), HasSubstr(">go\n"));
    frame_->OnCommand(script_command::kRecordOn);
    type("again");
    frame_->OnCommand(script_command::kRecordOff);
    EXPECT_EQ(fileContents(in("rec.scr")), "again\n");
    // The record replayed gives the same commands again.
    const std::size_t before = record_->commands.size();
    // The count is taken before the replay because "again" was already run once when typed; the
    // replay must add exactly one command.
    ASSERT_EQ(frame_->Model().open(in("rec.scr")), 1);
    frame_->OnCommand(script_command::kRun);
    ASSERT_EQ(record_->commands.size(), before + 1);
    EXPECT_EQ(record_->commands.back(), "again");
    EXPECT_THAT(fileContents(in("session.log")), HasSubstr(">again"));
    EXPECT_EQ(prompt->titles, (std::vector<std::string>{"Open ScriptFile", "Open LogFile", "Open LogFile",
                                                        "Save ViewBuffer", "Open RecordFile"}));
    // Files that are appended to are never asked about as if replaced.
    EXPECT_THAT(prompt->overwriteAsked, ::testing::Each(false));

    FontChoice courier;
    std::snprintf(courier.font.faceName, sizeof courier.font.faceName, "%s", "Courier");
    courier.font.height = -14;
    prompt->font = courier;
    frame_->OnCommand(script_command::kFont);
    EXPECT_STREQ(frame_->ViewFont().faceName, "Courier");

    // The output row's height is kept for the next window.
    frame_->close();
    // The stored text holds two numbers, the row's height and its minimum. The window object
    // outlives close(), so its output view can still be measured against the first of them.
    int ideal = 0;
    int minimum = 0;
    const std::string split = AfxGetProfileString("ScriptWindow", "ScriptWindowSplitWidth", "");
    ASSERT_EQ(std::sscanf(split.c_str(), "%d,%d", &ideal, &minimum), 2) << split;
    EXPECT_EQ(ideal, frame_->OutputView()->height());
}

// Each tool button pressed as a person presses it runs its command; after
// every press each button is enabled exactly when its menu item is.
TEST_F(ScriptWindowQtTest, ToolButtonsRunTheirCommandsAndFollowTheMenusStates) {
    auto prompt = std::make_shared<QueuedScriptPrompt>();
    vqbApp().SetPromptPort(prompt);
    writeFile("scene.scr", "cmd 1\ncmd 2\n");
    const auto in = [&](const char* name) { return (folder_.path() / name).string(); };
    // Answers for the buttons that ask for a file, in the order pressed: Open, Log On, Record On,
    // Save and the second Open, which needs the script once more.
    prompt->files = {in("scene.scr"), in("session.log"), in("rec"), in("view"), in("scene.scr")};
    // Finds the widget behind the action with this label, so that the test can press it with the
    // mouse. An unknown label gives null.
    const auto button = [this](const QString& label) -> QToolButton* {
        for (QAction* action : frame_->ToolBar()->actions())
            if (action->text() == label) return qobject_cast<QToolButton*>(frame_->ToolBar()->widgetForAction(action));
        return nullptr;
    };
    // Compares the tool bar with the window's menus by command number, which both keep in their
    // actions' data. Labels are not compared, as they may differ between the two.
    const auto expectStatesAsTheMenus = [&](const char* after) {
        std::map<std::uint32_t, bool> menu;
        for (QAction* popup : CScrWnd::WindowMenu()->actions().front()->menu()->actions()) {
            if (!popup->menu()) continue;
            // The items' states are brought up to date when a menu is about to show. The menus are
            // never opened here, so the signal is sent by hand; without it the comparison could
            // use old states.
            emit popup->menu()->aboutToShow();
            for (QAction* item : popup->menu()->actions()) menu[item->data().toUInt()] = item->isEnabled();
        }
        for (QAction* action : frame_->ToolBar()->actions()) {
            if (action->isSeparator()) continue;
            // Checked first because menu[...] would silently add a missing command as disabled. A
            // failed ASSERT leaves just this lambda, and the calling test goes on.
            ASSERT_TRUE(menu.contains(action->data().toUInt())) << action->text().toStdString();
            EXPECT_EQ(action->isEnabled(), menu[action->data().toUInt()])
                << action->text().toStdString() << " after " << after;
        }
    };
    struct Press {
        const char* label;
        std::function<bool()> done;
        // Listed in the tool bar's order, since the comparison below is between whole vectors and
        // not sets.
        std::vector<const char*> enabled;  // the buttons enabled afterwards
    };
    // One continuous session: each row starts from the state the row before it left. Step runs
    // "cmd 1" of the two lines and Run the other, which also closes the script; that is why Run,
    // Step and Close are missing from the buttons enabled after it.
    const std::vector<Press> presses{
        {"Open", [&] { return frame_->Model().listingMode(); },
         {"Run", "Step", "Open", "Close", "Log On", "Save", "Clear", "Record On"}},
        {"Step", [&] { return record_->commands == std::vector<std::string>{"cmd 1"}; },
         {"Run", "Step", "Open", "Close", "Log On", "Save", "Clear", "Record On"}},
        {"Run", [&] { return record_->commands.size() == 2 && !frame_->Model().console().scriptOpen(); },
         {"Open", "Log On", "Save", "Clear", "Record On"}},
        {"Log On", [&] { return frame_->Model().console().currentLog() == in("session.log"); },
         {"Open", "Log On", "Log Off", "Save", "Clear", "Record On"}},
        {"Log Off", [&] { return frame_->Model().console().logCount() == 0; },
         {"Open", "Log On", "Save", "Clear", "Record On"}},
        {"Record On", [&] { return frame_->Model().recording(); }, {"Open", "Log On", "Save", "Clear", "Record Off"}},
        {"Record Off", [&] { return !frame_->Model().recording(); }, {"Open", "Log On", "Save", "Clear", "Record On"}},
        {"Save", [&] { return std::filesystem::exists(in("view.viw")); }, {"Open", "Log On", "Save", "Clear", "Record On"}},
        // The cleared output holds the prompt alone.
        {"Clear", [&] { return frame_->Model().console().lines().size() == 1; },
         {"Open", "Log On", "Save", "Clear", "Record On"}},
        {"Open", [&] { return frame_->Model().listingMode(); },
         {"Run", "Step", "Open", "Close", "Log On", "Save", "Clear", "Record On"}},
        {"Close", [&] { return !frame_->Model().console().scriptOpen(); },
         {"Open", "Log On", "Save", "Clear", "Record On"}},
    };
    expectStatesAsTheMenus("opening");
    for (const Press& press : presses) {
        QToolButton* pressed = button(QString::fromLatin1(press.label));
        ASSERT_NE(pressed, nullptr) << press.label;
        // A disabled button would swallow the click, and the failure would then look like a
        // command that did nothing.
        ASSERT_TRUE(pressed->isEnabled()) << press.label;
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_TRUE(press.done()) << press.label;
        std::vector<std::string> enabled;
        for (QAction* action : frame_->ToolBar()->actions())
            if (!action->isSeparator() && action->isEnabled()) enabled.push_back(action->text().toStdString());
        EXPECT_EQ(enabled, std::vector<std::string>(press.enabled.begin(), press.enabled.end())) << press.label;
        expectStatesAsTheMenus(press.label);
    }
    saveScreenshot(*frame_, "script-window-tool-bar.png");

    // While a run goes on, nothing of the bar can be pressed.
    writeFile("loop.scr", "while (1)\ncmd tick\nendw\n");
    ASSERT_EQ(frame_->Model().open("loop.scr"), 1);
    frame_->Refresh();
    QtMessagePump pump;
    // Filled with a marker so that the test fails if the timer below never fires. An empty list
    // can then come just from the callback having looked at the bar.
    std::vector<std::string> enabledWhileBusy{"none seen"};
    // Queued before the click, because the click does not return until the run is over. The
    // callback is called from within the run, when the pump handles events.
    QTimer::singleShot(0, [&] {
        enabledWhileBusy.clear();
        for (QAction* action : frame_->ToolBar()->actions())
            if (!action->isSeparator() && action->isEnabled()) enabledWhileBusy.push_back(action->text().toStdString());
        // The script loops on while (1), so this press is what lets the mouse click below return.
        if (CStopDlg* stop = frame_->StopDialog()) stop->StopButton()->click();
    });
    QTest::mouseClick(button("Run"), Qt::LeftButton);
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(enabledWhileBusy.empty()) << enabledWhileBusy.front();
    EXPECT_TRUE(button("Run")->isEnabled());
}

TEST_F(ScriptWindowQtTest, StopDialogEndsAnEndlessLoopAfterItsStep) {
    writeFile("loop.scr", "while (1)\ncmd tick\nendw\n");
    ASSERT_EQ(frame_->Model().open("loop.scr"), 1);
    // Lets queued events through while the script runs; the timer's callback needs that to reach
    // the stop button in the middle of the loop.
    QtMessagePump pump;
    bool shown = false;
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        // The dialog can be looked at just from inside the run; by the time OnCommand returns,
        // StopDialog() gives null again. The results are therefore kept in locals and checked
        // afterwards.
        CStopDlg* stop = frame_->StopDialog();
        shown = stop && stop->isVisible() && stop->windowTitle() == "Running...";
        if (stop) stop->StopButton()->click();
        pressed = frame_->Model().console().stopButtonPressed();
        // The button does not close the dialog; its owner does.
        if (stop) shown = shown && stop->isVisible();
    });
    // Does not return before the loop has ended, so the timer has to be queued ahead of it.
    frame_->OnCommand(script_command::kRun);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(pressed);
    // The press is kept while the window lives.
    EXPECT_TRUE(frame_->Model().console().stopButtonPressed());
    EXPECT_FALSE(frame_->Model().console().busy());
    EXPECT_EQ(frame_->StopDialog(), nullptr);
    // The press came before the first step: that step was the last.
    EXPECT_LE(record_->commands.size(), 1u);
    EXPECT_TRUE(frame_->CommandEdit()->isVisible());
}

// runForeign puts the window into its busy state around a line that the callback carries out in
// place of the interpreter. The callback sees the window as it is during the line, and the checks
// after it see the window restored.
TEST_F(ScriptWindowQtTest, ALineAnotherLibraryRunsShowsItsOwnStopDialogAndEmptiesTheCommandField) {
    CommandEditCtrl* edit = frame_->CommandEdit();
    // Leaves text in the field and moves the focus away, so that the emptied field and the
    // returned focus below are changes made by the foreign line.
    QTest::keyClicks(edit, "half typed");
    frame_->OutputView()->setFocus();
    bool busy = false;
    bool stopShown = false;
    const int result = frame_->Model().console().runForeign("db 0", [&](std::string& line) {
        busy = frame_->Model().console().busy();
        // Searches all stop dialogs under the window, because StopDialog() need not give the one
        // belonging to a foreign line.
        for (CStopDlg* stop : frame_->findChildren<CStopDlg*>()) stopShown = stopShown || stop->isVisible();
        saveScreenshot(*frame_, "script-window-foreign-line.png");
        EXPECT_EQ(line, "db 0");
        // A result of 0 together with an error set makes the line a failed one; its message must
        // then appear in the output like that of a typed command.
        ERR_SetErrMsg(2601);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(stopShown);
    EXPECT_FALSE(frame_->Model().console().busy());
    EXPECT_TRUE(frame_->findChildren<CStopDlg*>().isEmpty());
    EXPECT_EQ(frame_->StopDialog(), nullptr);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(frame_->focusWidget(), edit);
    const auto& lines = frame_->Model().console().lines();
    ASSERT_GE(lines.size(), 3u);
    // The same layout as after a typed command that failed: the echo with its prompt, the error
    // and a new prompt.
    EXPECT_EQ(lines[lines.size() - 3], ">db 0");
    EXPECT_EQ(lines[lines.size() - 2].rfind("ERROR 2601: ", 0), 0u) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), ">");
}

TEST_F(ScriptWindowQtTest, DataLinesAreTypedOverTheLastRowAndEscapeLeavesTheDialog) {
    bool placed = false;
    bool stayed = false;
    // Typing "data" opens a modal dialog and waits in it, so the answer has to be queued first. If
    // another widget or none is modal, the callback returns early and placed stays false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CCommandDataDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // The dialog starts at the window's left edge and is exactly as wide. mapToGlobal is
        // needed because the two are compared in screen coordinates.
        placed = dialog->geometry().left() == frame_->mapToGlobal(QPoint(0, 0)).x() &&
                 dialog->width() == frame_->width();
        // Escape would close an ordinary dialog. Here the script is waiting for its line, so the
        // dialog must still be visible until Return gives one.
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayed = dialog->isVisible();
        saveScreenshot(*dialog, "command-data-dialog.png");
        QTest::keyClicks(dialog->Edit(), "42");
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    type("data");
    EXPECT_TRUE(placed);
    EXPECT_TRUE(stayed);
    EXPECT_THAT(record_->dataLines, ElementsAre("42"));
    // The line answered in the dialog also appears in the output, besides reaching the command
    // that asked for it.
    EXPECT_THAT(frame_->Model().console().lines(), Contains("42"));
}

TEST_F(ScriptWindowQtTest, TabCyclesThroughTheViewsAndKeysScroll) {
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // focus checks below depend on this call.
    QApplication::setActiveWindow(frame_.get());
    // Sixty lines are more than a window 420 pixels high can show, which gives the vertical scroll
    // bar a range to move in.
    for (int i = 0; i < 60; ++i) frame_->Model().console().append("line " + std::to_string(i) + "\n");
    frame_->Refresh();
    CommandEditCtrl* edit = frame_->CommandEdit();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), frame_->OutputView());
    CDspCmdView* output = frame_->OutputView();
    // Taken before Page Up as the point of comparison. The exact distance of a page depends on the
    // font, so the test asks just for a smaller value.
    const int bottom = output->verticalScrollBar()->value();
    QTest::keyClick(output, Qt::Key_PageUp);
    EXPECT_LT(output->verticalScrollBar()->value(), bottom);
    QTest::keyClick(output, Qt::Key_Home);
    EXPECT_EQ(output->verticalScrollBar()->value(), 0);
    QTest::keyClick(output, Qt::Key_Right);
    // One press of Right moves the view by a single unit, from 0 to 1.
    EXPECT_EQ(output->horizontalScrollBar()->value(), 1);
    QTest::keyClick(output, Qt::Key_Tab);
    // The cycle runs from the command field to the output, then to the history and back to the
    // field.
    EXPECT_EQ(QApplication::focusWidget(), frame_->HistoryView());
    QTest::keyClick(frame_->HistoryView(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(ScriptWindowQtTest, UpdateHintsRunTheConfiguredScriptAndTakeTheDisplayFont) {
    writeFile("configured.scr", "cmd one\ncmd two\n");
    // The core reads the setting from the settings file it is given.
    AfxWriteProfileString("OTHER", "ScriptRunFile", (folder_.path() / "configured.scr").c_str(), nullptr);
    coreFunctions().ENV_SetInitFile(profile_.c_str());
    // Hint 1312 runs the configured script to its end before it returns, so its commands can be
    // checked straight away. Afterwards the window is neither busy nor showing the listing.
    history_->OnUpdate(nullptr, 1312, nullptr);
    EXPECT_THAT(record_->commands, ElementsAre("cmd one", "cmd two"));
    EXPECT_FALSE(frame_->Model().console().busy());
    EXPECT_FALSE(frame_->Model().listingMode());

    FontChoice courier;
    std::snprintf(courier.font.faceName, sizeof courier.font.faceName, "%s", "Courier");
    auto prompt = std::make_shared<QueuedScriptPrompt>();
    prompt->font = courier;
    vqbApp().SetPromptPort(prompt);
    // Gives the window a font of its own first; without it the check after hint 1200 could pass
    // although nothing had been replaced.
    frame_->OnCommand(script_command::kFont);
    ASSERT_STREQ(frame_->ViewFont().faceName, "Courier");
    // The display font replaces the window's own.
    history_->OnUpdate(nullptr, 1200, nullptr);
    EXPECT_STRNE(frame_->ViewFont().faceName, "Courier");
    coreFunctions().ENV_SetInitFile("");
}

TEST_F(ScriptWindowQtTest, PauseAndSleepShowAtTheWindowsCornerAndSleepCountsDown) {
    QPoint pausedAt;
    QString message;
    // SCRI_Pause waits in a modal dialog, so the callback reads its place and text and then
    // accepts it, which lets the call return.
    QTimer::singleShot(0, [&] {
        auto* pause = qobject_cast<CScriptPauseDlg*>(QApplication::activeModalWidget());
        if (!pause) return;
        pausedAt = pause->pos();
        message = pause->findChild<QLineEdit*>()->text();
        saveScreenshot(*pause, "script-pause-dialog.png");
        pause->accept();
    });
    SCRI_Pause("Check the board");
    EXPECT_EQ(message, QString("Check the board"));
    const QPoint corner = frame_->mapToGlobal(QPoint(0, 0));
    // Across, up to 8 pixels right of the window's corner are allowed; downwards just the lower
    // bound is checked, as the dialog may stand below other parts of the window.
    EXPECT_GE(pausedAt.x(), corner.x());
    EXPECT_LE(pausedAt.x(), corner.x() + 8);
    EXPECT_GE(pausedAt.y(), corner.y());

    // Counted down to 0, it ends by itself.
    frame_->SetSleepTick(1);
    QStringList shown;
    // Reads the title and the number as soon as events are handled, before the count has moved on
    // from 3. The dialog is left alone, so SCRI_Sleep(3) returns by itself.
    QTimer::singleShot(0, [&] {
        if (auto* sleep = qobject_cast<CScriptSleepDlg*>(QApplication::activeModalWidget()))
            shown << sleep->windowTitle() << sleep->RemainingLabel()->text();
    });
    SCRI_Sleep(3);
    EXPECT_EQ(shown, (QStringList{"Sleep", "3"}));
    // A count without end stops at Cancel.
    int left = 0;
    // Waits 20 milliseconds so that some ticks pass first. A count starting at -1 goes further
    // down and never meets 0, so the press on Cancel is what ends it.
    QTimer::singleShot(20, [&] {
        auto* sleep = qobject_cast<CScriptSleepDlg*>(QApplication::activeModalWidget());
        if (!sleep) return;
        left = sleep->Remaining();
        sleep->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    SCRI_Sleep(-1);
    // A value below -1 shows that the count was still running when it was read.
    EXPECT_LT(left, -1);
}

TEST_F(ScriptWindowQtTest, ADroppedScriptOpensWithoutRunningAndTheEditMenuActsOnTheEdit) {
    writeFile("dropped.scr", "cmd dropped\n");
    // The drop goes to the handler directly, with a path as the file manager would give it. The
    // script is just opened and listed, and no command is recorded.
    frame_->DropFilesInChildWnd({QString::fromStdString((folder_.path() / "dropped.scr").string())});
    EXPECT_TRUE(frame_->Model().listingMode());
    EXPECT_TRUE(record_->commands.empty());

    CommandEditCtrl* edit = frame_->CommandEdit();
    edit->setText("sb 400");
    // Cut needs a selection: its menu item is expected to be enabled and then to take the whole
    // text.
    edit->selectAll();
    QAction* cut = nullptr;
    for (QAction* popup : CScrWnd::WindowMenu()->actions().front()->menu()->actions()) {
        if (!popup->menu() || popup->text() != "&Edit") continue;
        // Sent before the items are read, so that Cut has the state that fits the selection just
        // made.
        emit popup->menu()->aboutToShow();
        for (QAction* item : popup->menu()->actions())
            if (item->data().toUInt() == CScrWnd::kCmdEditCut) cut = item;
    }
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->isEnabled());
    cut->trigger();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QString("sb 400"));
    // Pastes what the cut put on the clipboard, so the same text returning shows both commands
    // working on the command field.
    frame_->OnCommand(CScrWnd::kCmdEditPaste);
    EXPECT_EQ(edit->text(), QString("sb 400"));

    // The window's tool bar goes and comes back.
    ASSERT_NE(frame_->ToolBar(), nullptr);
    // The bar may start shown or hidden, so the test compares with the state before the command
    // and not with a fixed one.
    const bool shown = frame_->ToolBar()->isVisible();
    frame_->OnCommand(CVqbCoreWnd::kCmdViewToolBar);
    EXPECT_NE(frame_->ToolBar()->isVisible(), shown);
}

TEST_F(ScriptWindowQtTest, AStoredSplitTakesNoMoreThanTheWindowHas) {
    // The split is read when a window opens, so the one from SetUp is dropped and the new value
    // stored before the next is made.
    frame_.reset();
    AfxWriteProfileString("ScriptWindow", "ScriptWindowSplitWidth", "99999,99999", nullptr);
    openWindow();
    // Both stored numbers are far larger than the window. The minimum must be cut down to what the
    // window has, or the row below with the command field would be pushed out of sight.
    EXPECT_LE(frame_->OutputView()->minimumHeight(), frame_->height());
    EXPECT_TRUE(frame_->CommandEdit()->isVisible());
}

// The output row's height comes back as it was saved however often the
// window opens and closes untouched: closed while the program runs, or
// closed by a quit and opened again at the next start.
TEST_F(ScriptWindowQtTest, ASavedSplitComesBackAsSavedAtEveryOpening) {
    const auto stored = [](const char* section, const char* key) { return AfxGetProfileString(section, key, ""); };
    struct Closing {
        const char* name;
        bool quit;
    };
    // Declared in the test and so destroyed before TearDown. A window shown in it becomes its
    // child, which is why frame_ has to be reset before the test ends.
    QMdiArea area;
    area.resize(720, 520);
    area.show();
    for (const Closing& closing : {Closing{"closed", false}, Closing{"quit and reopened at the next start", true}}) {
        SCOPED_TRACE(closing.name);
        frame_.reset();
        // A height of 202 with a minimum of 0. Each kind of closing starts from the same value,
        // whatever the round before it left.
        AfxWriteProfileString("ScriptWindow", "ScriptWindowSplitWidth", "202,0", nullptr);
        // Four openings in a row, because an error of a pixel or two at each would add up while a
        // single opening might hide it.
        for (int opening = 0; opening < 4; ++opening) {
            // Just a window opened after a quit counts as resumed. The first opening of that round
            // has no quit before it and starts like an ordinary one.
            const int resumed = closing.quit && opening > 0 ? 1 : 0;
            vqbApp().SetInitial(resumed);
            vqbApp().SetResume(resumed);
            openWindow(&area);
            // The height is final when the layout events have been handled; measured earlier, it
            // could be that of an unfinished layout.
            QApplication::processEvents();
            EXPECT_EQ(frame_->OutputView()->height(), 202) << "opening " << opening;
            vqbApp().SetInitial(0);
            // Set just around close(), since the window looks at it while closing: a quit also
            // stores the split under "Resume", for the window to find at the next start.
            vqbApp().SetQuitFlag(closing.quit ? 1 : 0);
            frame_->close();
            vqbApp().SetQuitFlag(0);
            frame_.reset();
            EXPECT_EQ(stored("ScriptWindow", "ScriptWindowSplitWidth"), "202,0") << "opening " << opening;
            if (closing.quit) {
                // Both entries must hold the same text, as a resumed window and one opened afresh
                // are expected to get the same height.
                EXPECT_EQ(stored("Resume", "ScriptWindow1SplitWidth"), "202,0") << "opening " << opening;
            }
        }
    }
    vqbApp().SetResume(0);

    // A height the user drags the bar to is saved and comes back as set.
    openWindow(&area);
    QApplication::processEvents();
    // A splitter's handle 0 is always hidden; handle 1 is the bar between the output row and the
    // row below it.
    QWidget* bar = frame_->Splitter()->handle(1);
    const QPoint grip = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    // The bar is dragged 40 pixels down from its middle, which makes the row above it taller.
    QTest::mouseMove(bar, grip + QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(0, 40));
    const int chosen = frame_->OutputView()->height();
    // Asks for more than 202 and not for exactly 242, since the splitter may keep the bar within
    // the limits of its rows. The height really reached is used from here on.
    EXPECT_GT(chosen, 202);
    frame_->close();
    frame_.reset();
    // Just the first number follows the drag; the minimum stays at 0.
    EXPECT_EQ(stored("ScriptWindow", "ScriptWindowSplitWidth"), std::to_string(chosen) + ",0");
    openWindow(&area);
    QApplication::processEvents();
    EXPECT_EQ(frame_->OutputView()->height(), chosen);
    saveScreenshot(area, "script-window-split-restored.png");
    // The window has to go before area does: area would otherwise delete it as its child, and
    // frame_ would then delete it a second time.
    frame_.reset();
}

}  // namespace
}  // namespace qel::host::test

// The script window's model over the interpreter with recorded commands:
// typed commands and their history, the listing and its mark, recording,
// saving the output and the commands' states.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/script_window_model.h"
#include "platform/window/target_turn.h"
#include "tests/host/host_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_write_limits.h"
#include "tests/support/scoped_environment.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
namespace c = script_command;

class ScriptWindowModelTest : public ScriptWindowTest {
protected:
    void SetUp() override {
        ScriptWindowTest::SetUp();
        console_.reset();
        model_ = std::make_unique<ScriptWindowModel>(*interpreter_);
    }
    void TearDown() override {
        model_.reset();
        ScriptWindowTest::TearDown();
    }
    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string shown() const {
        std::string all;
        for (const auto& line : model_->console().lines()) all += line + "\n";
        return all;
    }
    std::vector<int> states() const {
        std::vector<int> out;
        for (int id : {c::kOpen, c::kRun, c::kStop, c::kStep, c::kClose, c::kViewSave, c::kLogOn,
                       c::kLogOff, c::kRecordOn, c::kRecordOff, c::kViewClear, c::kFont})
            out.push_back(model_->commandEnabled(id) ? 1 : 0);
        return out;
    }

    std::unique_ptr<ScriptWindowModel> model_;
};

TEST_F(ScriptWindowModelTest, FailingCommandShowsItsErrorAndStaysOutOfTheHistory) {
    model_->console().prompt();
    EXPECT_EQ(model_->enter("fail now"), EnterResult::Failed);
    EXPECT_EQ(model_->enter("go"), EnterResult::Succeeded);
    EXPECT_EQ(model_->enter(""), EnterResult::Empty);
    EXPECT_THAT(model_->history().entries(), ElementsAre("go"));
    EXPECT_THAT(shown(), ::testing::MatchesRegex(">fail now\nERROR 2600: .*\n>go\n>\n"));
    EXPECT_EQ(model_->history().browseUp(), "go");
}

TEST_F(ScriptWindowModelTest, EnterWhileBusyOnlyBeeps) {
    model_->console().setBusy(true);
    EXPECT_EQ(model_->enter("go"), EnterResult::Refused);
    EXPECT_TRUE(record_->commands.empty());
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::Beep).size(), 1u);
}

// A line entered inside target work (the window is not the one working)
// would send into the exchange under way: it is refused with the
// running-target answer, runs nothing and stays out of the history; the
// open script cannot be run or stepped meanwhile.
TEST_F(ScriptWindowModelTest, ALineEnteredDuringTargetWorkIsRefused) {
    writeFile("a.scr", "cmd 1\n");
    model_->open("a.scr");
    model_->console().prompt();
    {
        const win::TargetTurn work;
        EXPECT_EQ(model_->enter("go"), EnterResult::Failed);
        EXPECT_FALSE(model_->commandEnabled(c::kRun));
        EXPECT_FALSE(model_->commandEnabled(c::kStep));
    }
    EXPECT_TRUE(record_->commands.empty());
    EXPECT_TRUE(model_->history().entries().empty());
    EXPECT_THAT(shown(), ::testing::MatchesRegex(
                             ">go\nERROR 16213: Can't execute that command, when the target program is running.\n*>\n"));
    // Once the work is over the same line runs.
    EXPECT_TRUE(model_->commandEnabled(c::kRun));
    EXPECT_EQ(model_->enter("go"), EnterResult::Succeeded);
    EXPECT_EQ(record_->commands.size(), 1u);
}

TEST_F(ScriptWindowModelTest, RunningAHistoryEntryMovesItToTheEnd) {
    for (const char* text : {"a", "b", "c"}) model_->enter(text);
    EXPECT_EQ(model_->runHistoryEntry(0), EnterResult::Succeeded);
    EXPECT_THAT(model_->history().entries(), ElementsAre("b", "c", "a"));
    AfxWriteProfileInt("ScriptWindow", "AddSameCommand", 1, nullptr);
    model_->runHistoryEntry(0);
    EXPECT_THAT(model_->history().entries(), ElementsAre("b", "c", "a", "b"));
    EXPECT_THAT(record_->commands, ElementsAre("a", "b", "c", "a", "b"));
}

TEST_F(ScriptWindowModelTest, HistoryFileLivesInTheSavePathAndKeepsFiftyWithoutACount) {
    AfxWriteProfileString("Other", "DefaultSavePath", folder_.path().c_str(), nullptr);
    for (int i = 0; i < 50; ++i) model_->enter("cmd " + std::to_string(i));
    ASSERT_EQ(model_->saveHistory(), 1);
    EXPECT_EQ(model_->historyFile(), folder_.path() / "ScrHist.lst");
    model_->history().load("/nonexistent", 1);
    model_->loadHistory();
    EXPECT_EQ(model_->history().size(), 50u);

    AfxWriteProfileString("ScriptWindow", "HistoryFile", "no-folder/h.lst", nullptr);
    EXPECT_EQ(model_->saveHistory(), 0);
    EXPECT_EQ(currentError(), 2007u);
}

// Without a save path the history goes beside the settings, each settings
// folder its own; a history left in the program's folder by an earlier
// version is read until the user's folder has one, and never written.
TEST_F(ScriptWindowModelTest, HistoryWithoutASavePathStaysWithItsSettings) {
    namespace fs = std::filesystem;
    const fs::path program = folder_.path() / "bin";
    const fs::path other = folder_.path() / "other";
    fs::create_directories(program);
    fs::create_directories(other);
    std::ofstream(program / "ScrHist.lst") << "old 1\nold 2\n";
    const auto shipped = qel::test::folderContents(program);
    const fs::path previous = vqbApp().ProgramFolder();
    vqbApp().SetProgramFolder(program);
    struct Case {
        fs::path profile;
        const char* command;
    };
    for (const Case& c : {Case{profile_, "mine"}, Case{other / "qelvar.ini", "theirs"}}) {
        SCOPED_TRACE(c.command);
        vqbApp().SetProfileFile(c.profile);
        model_->history().load("/nonexistent", 1);
        model_->loadHistory();
        EXPECT_THAT(model_->history().entries(), ElementsAre("old 1", "old 2"));
        model_->enter(c.command);
        ASSERT_EQ(model_->saveHistory(), 1);
        EXPECT_EQ(model_->historyFile(), c.profile.parent_path() / "ScrHist.lst");
        EXPECT_EQ(read(model_->historyFile()), "old 1\nold 2\n" + std::string(c.command) + "\n");
    }
    // Once the user's folder has its own, that one is read.
    vqbApp().SetProfileFile(profile_);
    model_->history().load("/nonexistent", 1);
    model_->loadHistory();
    EXPECT_THAT(model_->history().entries(), ElementsAre("old 1", "old 2", "mine"));
    vqbApp().SetProgramFolder(previous);
    EXPECT_EQ(qel::test::folderContents(program), shipped);
}

// Started with settings of its own ("-INITDIR"), a user still has the
// history an earlier version kept in the per-user settings folder; the
// history is saved beside the settings, and the old file stays as it was.
TEST_F(ScriptWindowModelTest, HistoryKeptInThePerUserFolderIsReadWithSettingsElsewhere) {
    namespace fs = std::filesystem;
    const fs::path config = folder_.path() / "config";
    const fs::path initDir = folder_.path() / "project";
    fs::create_directories(config / "qelvar");
    fs::create_directories(initDir);
    qel::test::ScopedEnvironment configHome("XDG_CONFIG_HOME", config.c_str());
    std::ofstream(config / "qelvar" / "ScrHist.lst") << "old 1\nold 2\n";
    vqbApp().SetProfileFile(initDir / "qelvar.ini");
    model_->history().load("/nonexistent", 1);
    model_->loadHistory();
    EXPECT_THAT(model_->history().entries(), ElementsAre("old 1", "old 2"));
    model_->enter("mine");
    ASSERT_EQ(model_->saveHistory(), 1);
    EXPECT_EQ(read(initDir / "ScrHist.lst"), "old 1\nold 2\nmine\n");
    EXPECT_EQ(read(config / "qelvar" / "ScrHist.lst"), "old 1\nold 2\n");
}

TEST_F(ScriptWindowModelTest, ListingFollowsNestedScriptsAndTheMarkStopsARun) {
    writeFile("inner.scr", "cmd inner\n");
    writeFile("outer.scr", "cmd 1\nopen inner.scr\ncmd 2\ncmd 3\ncmd 4\n");
    ASSERT_EQ(model_->open("outer.scr"), 1);
    EXPECT_TRUE(model_->listingMode());
    EXPECT_THAT(model_->listing().lines(),
                ElementsAre("cmd 1", "open inner.scr", "cmd 2", "cmd 3", "cmd 4", ""));
    EXPECT_EQ(model_->console().currentLine(), 0);
    ASSERT_TRUE(model_->toggleMark(3));

    model_->step();
    model_->step();
    EXPECT_THAT(model_->listing().lines(), ElementsAre("cmd inner", ""));
    model_->run();
    EXPECT_THAT(record_->commands, ElementsAre("cmd 1", "open inner.scr", "cmd inner", "cmd 2"));
    EXPECT_EQ(model_->console().currentLine(), 3);
    EXPECT_EQ(model_->listing().markedLine(), -1);
    EXPECT_EQ(model_->listing().path(), model_->console().shownScript());

    model_->run();
    EXPECT_FALSE(model_->listingMode());
    EXPECT_TRUE(model_->listing().lines().empty());
}

TEST_F(ScriptWindowModelTest, SecondDoubleClickRemovesTheMark) {
    writeFile("a.scr", "cmd 1\ncmd 2\n");
    ASSERT_EQ(model_->open("a.scr"), 1);
    EXPECT_FALSE(model_->toggleMark(7));
    EXPECT_TRUE(model_->toggleMark(1));
    EXPECT_TRUE(model_->toggleMark(0));
    EXPECT_EQ(model_->listing().markedLine(), -1);
    model_->run();
    EXPECT_THAT(record_->commands, ElementsAre("cmd 1", "cmd 2"));
}

TEST_F(ScriptWindowModelTest, LongListingLinesAreCutAndTabsExpanded) {
    writeFile("long.scr", std::string(5000, 'x') + "\n\tcmd\n");
    ASSERT_EQ(model_->open("long.scr"), 1);
    ASSERT_EQ(model_->listing().lines().size(), 3u);
    EXPECT_EQ(model_->listing().lines()[0].size(), 4095u);
    EXPECT_EQ(model_->listing().lines()[1], "        cmd");
}

// A FIFO named as a script or as the history file would hold the window up
// until someone wrote to it; each is refused with its name and the reason.
TEST_F(ScriptWindowModelTest, AFifoAsScriptOrHistoryIsRefusedByName) {
    const auto fifo = folder_.path() / "fifo.scr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(model_->open(fifo.string()), 0);
    EXPECT_EQ(currentError(), 2407u);
    EXPECT_FALSE(model_->listingMode());

    AfxWriteProfileString("Other", "DefaultSavePath", folder_.path().c_str(), nullptr);
    AfxWriteProfileString("ScriptWindow", "HistoryFile", "fifo.scr", nullptr);
    model_->loadHistory();
    EXPECT_EQ(currentError(), 601u);
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_THAT(boxes.back().text, ::testing::HasSubstr(fifo.string() + ": not a regular file"));

    // Nobody reads the FIFO: saving at the window's close must not wait for one.
    model_->enter("cmd 1");
    EXPECT_EQ(model_->saveHistory(), 0);
    EXPECT_EQ(currentError(), 2007u);
}

TEST_F(ScriptWindowModelTest, RecordFileReplaysTheHistory) {
    const auto record = folder_.path() / "rec";
    ASSERT_EQ(model_->recordOn(ScriptWindowModel::withExtension(record.string(), ".scr")), 1);
    for (const char* text : {"a", "fail b", "c"}) model_->enter(text);
    model_->recordOff();
    EXPECT_EQ(read(folder_.path() / "rec.scr"), "a\nc\n");

    record_->commands.clear();
    ASSERT_EQ(model_->open("rec.scr"), 1);
    model_->run();
    EXPECT_EQ(record_->commands, model_->history().entries());
    EXPECT_EQ(model_->recordOn("/nonexistent/x.scr"), 0);
    EXPECT_EQ(currentError(), 2000u);
}

TEST_F(ScriptWindowModelTest, ViewSaveAppendsTheOutput) {
    const auto view = folder_.path() / "out.viw";
    writeFile("out.viw", "before\n");
    model_->console().append("one\ntwo\n");
    ASSERT_EQ(model_->viewSave(view.string()), 1);
    EXPECT_EQ(read(view), "before\none\ntwo\n");

    // A writable file in a folder the user may not write takes the output where it is.
    namespace fs = std::filesystem;
    fs::permissions(folder_.path(), qel::test::kOpenFolder);
    const auto locked = folder_.path() / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "out.viw") << "before\n";
    fs::permissions(locked / "out.viw", qel::test::kWritableFile);
    fs::permissions(locked, qel::test::kReadOnlyFolder);
    {
        const qel::test::PermissionsApply unprivileged;
        ASSERT_TRUE(unprivileged);
        EXPECT_EQ(model_->viewSave((locked / "out.viw").string()), 1);
    }
    EXPECT_EQ(read(locked / "out.viw"), "before\none\ntwo\n");
    fs::permissions(locked, fs::perms::owner_all);

    EXPECT_EQ(model_->viewSave("/nonexistent/x.viw"), 0);
    EXPECT_EQ(currentError(), 2006u);
    model_->clearOutput();
    EXPECT_THAT(model_->console().lines(), ElementsAre(">"));
}

// Each file the window writes as the user works, on a full disk and in a
// folder removed after it was chosen: the error names the file and the
// reason, the window stops writing there, and what the file held stays.
TEST_F(ScriptWindowModelTest, FilesThatCannotBeWrittenAreNamedWithTheReason) {
    const auto gone = folder_.path() / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::remove(gone);
    struct Case {
        const char* what;
        std::function<int(const std::string&)> write;
        std::string path;
        std::uint32_t error;
        const char* reason;
    };
    const auto viewSave = [&](const std::string& path) { return model_->viewSave(path); };
    const auto record = [&](const std::string& path) {
        if (model_->recordOn(path) != 1) return 0;
        model_->enter("a");
        return model_->recording() ? 1 : 0;
    };
    const auto log = [&](const std::string& path) {
        if (model_->console().logOpen(path) != 1) return 0;
        model_->console().append("logged\n");
        return model_->console().logCount() == 1 ? 1 : 0;
    };
    const auto full = [&](const char* name) { return (folder_.path() / name).string(); };
    const Case cases[] = {
        {"view save, full disk", viewSave, full("full.viw"), 210, "File too large"},
        {"view save, removed folder", viewSave, (gone / "x.viw").string(), 2006, "No such file or directory"},
        {"record, full disk", record, full("full.scr"), 210, "File too large"},
        {"log, full disk", log, full("full.log"), 210, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = ui_->callsOf(ui::UiCall::Kind::MessageBox).size();
        model_->console().append("one\n");
        {
            // The disk is full after the first byte.
            const qel::test::FileSizeLimit fullDisk(1);
            EXPECT_EQ(c.write(c.path), 0);
        }
        EXPECT_EQ(currentError(), c.error);
        const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_THAT(boxes.back().text, ::testing::HasSubstr(c.path + ": " + c.reason));
    }
    EXPECT_FALSE(model_->recording());
    EXPECT_EQ(model_->console().logCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(ScriptWindowModelTest, CommandStatesFollowBusyScriptsLogsAndRecording) {
    //                                   open run stop step close save logon logoff recon recoff clear font
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}));
    writeFile("a.scr", "cmd 1\n");
    model_->open("a.scr");
    model_->console().append("x\n");
    model_->console().logOpen((folder_.path() / "l.log").string());
    model_->recordOn((folder_.path() / "r.scr").string());
    EXPECT_EQ(states(), (std::vector<int>{1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1}));
    model_->console().setBusy(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    model_->stop();
    EXPECT_FALSE(model_->console().busy());
}

TEST_F(ScriptWindowModelTest, ConfiguredScriptRunsToItsEndAndRestoresTheFlags) {
    writeFile("conf.scr", "cmd x\ncmd y\n");
    model_->console().setBusy(true);
    model_->onUpdate(1312, "conf.scr");
    EXPECT_THAT(record_->commands, ElementsAre("cmd x", "cmd y"));
    EXPECT_TRUE(model_->console().busy());
    EXPECT_FALSE(model_->console().inControl());
    for (int hint : {1001, 1002, 1200}) model_->onUpdate(hint, "conf.scr");
    EXPECT_EQ(record_->commands.size(), 2u);
}

}  // namespace
}  // namespace qel::host::test

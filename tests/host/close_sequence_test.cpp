// Closing the main window over a real profile with recorded answers: what
// refuses, what is asked, and what the profile keeps afterwards.
#include "host/frame/mainframe/close_sequence.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qel::host::test {
namespace {

// The whole close as the main window runs it when nothing runs below it.
bool closes(const ClosePorts& ports) {
    // A refusal ends the close here, before finishCloseSequence, which is why the refusal test
    // still finds the profile's old entries.
    if (!runCloseChecks(ports)) return false;
    finishCloseSequence(ports);
    return true;
}

// The ports' lambdas capture the fixture, so a test steers the close by setting step_, starting_
// or quit_ after SetUp and reads what ran, in order, from log_.
class CloseSequence : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installUiServices(ui_);
        // OldKey and the filled WindowID list are there to be cleared: whether they survive tells
        // a close that wrote the state from one that did not.
        std::ofstream(profile_) << "[Resume]\nFont=Mono,10\nOldKey=1\nWindowID=41251,\n[OTHER]\nCONF=1\n";
        ports_.profile = profile_;
        ports_.applicationName = "qelgui";
        ports_.saveToolBar = [this] { log_.push_back("tool bar"); };
        ports_.stepRunning = [this] { return step_; };
        ports_.starting = [this] { return starting_; };
        ports_.quitFlag = [this] { return quit_; };
        ports_.setQuitFlag = [this] { quit_ = true; };
        ports_.raiseExit = [this] { log_.push_back("1028"); };
        ports_.placement = [] {
            FramePlacement p;
            p.values = {44, 0, 1, -1, -1, -1, -1, 10, 810, 20, 620, 1, 0};
            return p;
        };
        ports_.toolBarStyle = [] { return ToolBarStyle{true, true, true, true}; };
        ports_.stopRunTimer = [this] { log_.push_back("timer"); };
        ports_.saveAliases = [this] { log_.push_back("aliases"); };
        ports_.releaseExpressions = [this] { log_.push_back("expressions"); };
    }
    void TearDown() override { ui::installUiServices(nullptr); }

    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) out.push_back(call.title + ": " + call.text);
        return out;
    }

    std::shared_ptr<ui::RecordingUiServices> ui_ = std::make_shared<ui::RecordingUiServices>();
    system::TemporaryFolder folder_{"qelvar-close-"};
    // Members are initialised in the order they are declared, so folder_ has to stay above
    // profile_, which takes its path.
    std::filesystem::path profile_ = folder_.path() / "qelvar.ini";
    ClosePorts ports_;
    std::vector<std::string> log_;
    bool step_ = false;
    bool starting_ = false;
    bool quit_ = false;
};

TEST_F(CloseSequence, AConfirmedCloseKeepsTheWindowStateAndEndsTheLibraries) {
    ui_->queueAnswer(ui::Answer::Ok);
    EXPECT_TRUE(closes(ports_));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Exit: Do you really want to exit?"});
    // The tool bar comes first because the checks keep it before anything can refuse; the other
    // four follow once the answer is in.
    EXPECT_EQ(log_, (std::vector<std::string>{"tool bar", "1028", "timer", "aliases", "expressions"}));
    EXPECT_TRUE(quit_);
    const settings::PrivateProfile profile(profile_);
    // Only the font, the window's entry and the emptied list remain.
    EXPECT_EQ(profile.keyNames("Resume"), (std::vector<std::string>{"Font", "qelguiWindow", "WindowID"}));
    EXPECT_EQ(profile.getString("Resume", "Font"), "Mono,10");
    EXPECT_EQ(profile.getString("Resume", "qelguiWindow"), "44,0,1,-1,-1,-1,-1,10,810,20,620,1,0");
    // The fallback "x" would come back for a missing key, so the empty result proves that WindowID
    // is present with nothing in it.
    EXPECT_EQ(profile.getString("Resume", "WindowID", "x"), "");
    EXPECT_EQ(profile.getInt("MainFrame", "FlatButton", -1), 1);
    EXPECT_EQ(profile.getInt("MainFrame", "ListButton", -1), 1);
}

TEST_F(CloseSequence, RefusalsStopWhereTheyHappen) {
    struct Case {
        const char* name;
        bool step;
        std::vector<ui::Answer> answers;
        std::vector<std::string> boxes;
    };
    // Answers are used up in the order of the questions: in the last case Ok goes to the exit
    // question, No to a.c and Cancel to b.c, so c.c is never asked about.
    const std::vector<Case> cases{
        {"a step runs", true, {}, {"Wait a moment.: Step execution, now."}},
        {"cancelled", false, {ui::Answer::Cancel}, {"Exit: Do you really want to exit?"}},
        {"cancel at the second changed file",
         false,
         {ui::Answer::Ok, ui::Answer::No, ui::Answer::Cancel},
         {"Exit: Do you really want to exit?", "Warning: \"/w/a.c\" has changed. Do you want to save it?",
          "Warning: \"/w/b.c\" has changed. Do you want to save it?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the profile afresh and installs the current ui_, so a case does not start from
        // what the one before it left; log_ is not part of SetUp and is cleared separately.
        SetUp();
        log_.clear();
        step_ = c.step;
        std::vector<std::string> saves;
        ports_.changedSources = [&] {
            std::vector<ChangedSource> list;
            for (const char* file : {"/w/a.c", "/w/b.c", "/w/c.c"})
                list.push_back({file, [&saves, file](bool save) { saves.push_back(std::string(file) + (save ? " yes" : " no")); }, {}});
            return list;
        };
        for (ui::Answer a : c.answers) ui_->queueAnswer(a);
        EXPECT_FALSE(closes(ports_));
        EXPECT_EQ(boxes(), c.boxes);
        // The tool bar was kept nonetheless; nothing after the refusal ran.
        EXPECT_EQ(log_, std::vector<std::string>{"tool bar"});
        EXPECT_FALSE(quit_);
        // Just the last case reaches the files. The No for a.c was passed on before b.c was asked
        // about, and the later Cancel does not take it back.
        if (c.answers.size() == 3) {
            EXPECT_EQ(saves, std::vector<std::string>{"/w/a.c no"});
        }
        EXPECT_EQ(settings::PrivateProfile(profile_).getString("Resume", "OldKey"), "1");
        // A new recorder drops the recorded boxes, so the next comparison sees its own questions
        // alone.
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }
}

TEST_F(CloseSequence, AChangedFileThatCannotBeSavedKeepsTheProgramOpen) {
    std::vector<std::string> saved;
    bool failing = true;
    // Both files are listed on every call, saved or not, and failing is read through a reference,
    // so the same port serves the failing and the working run.
    ports_.changedSources = [&] {
        std::vector<ChangedSource> list;
        for (const char* file : {"/w/a.c", "/w/b.c"})
            list.push_back({file, {}, [&saved, &failing, file] {
                                saved.push_back(file);
                                return !(failing && std::string(file) == "/w/b.c");
                            }});
        return list;
    };
    for (ui::Answer a : {ui::Answer::Ok, ui::Answer::Yes, ui::Answer::Yes}) ui_->queueAnswer(a);
    EXPECT_FALSE(closes(ports_));
    EXPECT_EQ(saved, (std::vector<std::string>{"/w/a.c", "/w/b.c"}));
    EXPECT_FALSE(quit_);
    // Once the save works, the closing goes on.
    failing = false;
    saved.clear();
    for (ui::Answer a : {ui::Answer::Ok, ui::Answer::No, ui::Answer::Yes}) ui_->queueAnswer(a);
    EXPECT_TRUE(closes(ports_));
    EXPECT_EQ(saved, std::vector<std::string>{"/w/b.c"});
}

// Both flags are set together, so this covers their combination: no question, with no answer
// queued, and a profile left as SetUp wrote it.
TEST_F(CloseSequence, AQuitOrAnUnconfirmedSettingAsksNothingAndStartUpWritesNothing) {
    quit_ = true;
    starting_ = true;
    EXPECT_TRUE(closes(ports_));
    EXPECT_TRUE(boxes().empty());
    const settings::PrivateProfile profile(profile_);
    EXPECT_EQ(profile.getString("Resume", "OldKey"), "1");
    EXPECT_EQ(profile.getString("Resume", "WindowID"), "41251,");
    EXPECT_FALSE(profile.find("MainFrame", "FlatButton"));
}

TEST(FramePlacement, SavedPlacementsParseStrictly) {
    const auto good = parseFramePlacement("44,0,3,-1,-1,-1,-1,10,810,20,620,1,0");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->showCommand(), kShowMaximized);
    EXPECT_EQ(good->right(), 810);
    EXPECT_FALSE(good->statusBarShown());
    EXPECT_EQ(formatFramePlacement(*good), "44,0,3,-1,-1,-1,-1,10,810,20,620,1,0");
    // In turn: nothing, too few values, a fourteenth value, a letter, an empty field, and a number
    // too large for 32 bits. Thirteen whole numbers are what passes.
    for (const char* bad : {"", "44,0,3", "44,0,3,-1,-1,-1,-1,10,810,20,620,1,0,5", "44,0,3,-1,-1,-1,-1,10,810,20,620,1,x",
                            "44,,3,-1,-1,-1,-1,10,810,20,620,1,0", "44,0,3,-1,-1,-1,-1,10,810,20,620,1,99999999999"}) {
        EXPECT_FALSE(parseFramePlacement(bad)) << bad;
    }
}

TEST(ToolBarStyleSetting, ListStyleOnlyWithLabels) {
    system::TemporaryFolder folder("qelvar-style-");
    const auto profile = folder.path() / "p.ini";
    struct Case {
        const char* text;
        bool flat, labels, right;
    };
    // An empty file gives the defaults, labels without list style. In the last case ListButton=1
    // has no effect because ButtonLabel=0 leaves no labels to put on the right.
    for (const Case& c : {Case{"", false, true, false},
                          Case{"[MainFrame]\nFlatButton=1\nButtonLabel=1\nListButton=1\n", true, true, true},
                          Case{"[MainFrame]\nButtonLabel=0\nListButton=1\n", false, false, false}}) {
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the next line reads this case's text in full.
        std::ofstream(profile) << c.text;
        const ToolBarStyle style = readToolBarStyle(profile);
        EXPECT_EQ(style.flat, c.flat) << c.text;
        EXPECT_EQ(style.labels, c.labels) << c.text;
        EXPECT_EQ(style.labelsRight, c.right) << c.text;
    }
}

}  // namespace
}  // namespace qel::host::test

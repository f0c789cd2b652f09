/*
 * Exercises the check that warns when a source file is newer than the loaded program, the count of
 * open source editors, and the search for a source file's real path. The time stamp tests work on
 * real files in a temporary folder, register one source through SRCLINE, name the program file and
 * then run the check, with a recorder or a prompt function answering for the user. Settings, error
 * state, source info and line tables are shared by the whole process, so the fixtures set them up
 * and put them back around each test.
 */
#include "core/api/env.h"
#include "core/api/srcinfo.h"
#include "core/symbols/source_info.h"
#include "core/symbols/source_info_settings.h"
#include "core/symbols/srcline.h"
#include "core/target/error_state.h"
#include "platform/settings/profile_buffers.h"
#include "platform/ui/recording_ui_services.h"
#include "temp_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::core {
namespace {

using test::storedForm;
using test::TempTree;

// Program and source both start with this time, so a test decides the outcome just by moving the
// source forward, by 1 or 60 seconds.
constexpr std::time_t kBuilt = 1'700'000'000;

// Prepares a program and one registered source of equal age with the warning switched on, which is
// the state in which the check passes without asking.
class TimeStampTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::installUiServices(recorder);
        // The warning's switch lives in the settings file, as it does for a user.
        ENV_SetInitFile(tree.path("qelvar.ini").c_str());
        writeCheckUpdateTargetProgram("1");
        errorState().clear();
        ASSERT_EQ(SRCLINE_Init(), 1);
        program = tree.file("out/prog.elf", kBuilt);
        source = tree.file("src/main.c", kBuilt);
        // The folder is registered with backslashes, as a program file carries it, so the check
        // has to turn it back into a native path before it can read the file's time.
        SRCLINE_AddSrcFile("main.c", storedForm(tree.path("src")).c_str());
        ASSERT_EQ(SRCLINE_Finish(), 1);
        // Load kind 0 is one of the two kinds that are checked, so tests that don't set another
        // kind do reach the comparison.
        SRCINFO_TimeStamp_SetLoadFileInfo(program.c_str(), 0, -1);
        SRCINFO_TimeStamp_SetCheckFlag();
    }
    // The setting is written back while the init file still names the temporary one, and the
    // prompt is removed because the lambdas set by tests must not outlive them.
    void TearDown() override {
        sourceInfo().setWarningPrompt(nullptr);
        ui::installUiServices(nullptr);
        writeCheckUpdateTargetProgram("1");
        ENV_SetInitFile("");
        SRCLINE_Clear();
    }

    TempTree tree;
    std::shared_ptr<ui::RecordingUiServices> recorder = std::make_shared<ui::RecordingUiServices>();

    // Filters the recorder down to message boxes, so an empty result means the user was not asked.
    std::vector<ui::UiCall> boxes() const { return recorder->callsOf(ui::UiCall::Kind::MessageBox); }
    std::string program;
    std::string source;
};

TEST_F(TimeStampTest, LoadTimeComesFromTheProgramFile) {
    EXPECT_EQ(sourceInfo().loadTime(), kBuilt);
    // A program file that can't be read gives -1 in place of a time, and the earlier load time is
    // not kept.
    SRCINFO_TimeStamp_SetLoadFileInfo(tree.path("out/absent.elf").c_str(), 0, -1);
    EXPECT_EQ(sourceInfo().loadTime(), -1);
}

TEST_F(TimeStampTest, SameSecondIsNotNewerOneSecondLaterIs) {
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(SRCINFO_TimeStamp_IsCheckFlag(), 0) << "a passed check is not repeated";

    // The comparison is strict: 1'700'000'000 against itself passes, 1'700'000'001 asks. The flag
    // is already 0 from the first check, yet the box still appears, so the check function does its
    // work whatever the flag says.
    TempTree::touch(source, kBuilt + 1);
    recorder->queueAnswer(ui::Answer::Yes);
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 1);
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Warning");
    EXPECT_EQ(shown[0].text, kTimeStampWarningMessage);
    EXPECT_EQ(shown[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(SRCINFO_TimeStamp_IsCheckFlag(), 0);
}

TEST_F(TimeStampTest, DecliningRefusesAndChecksAgainNextTime) {
    TempTree::touch(source, kBuilt + 60);
    // Answers are queued before the check runs, because the box is answered inside that call.
    recorder->queueAnswer(ui::Answer::No);
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 0);
    EXPECT_EQ(errorState().error(), kErrorSourceNewerDeclined);
    // A refusal leaves the flag from SetUp standing, whereas a pass or a Yes clears it.
    EXPECT_EQ(SRCINFO_TimeStamp_IsCheckFlag(), 1);
    EXPECT_EQ(readCheckUpdateTargetProgram(), 1) << "a plain message box never hides the warning";
}

TEST_F(TimeStampTest, SwitchedOffCheckLooksAtNothing) {
    TempTree::touch(source, kBuilt + 60);
    writeCheckUpdateTargetProgram("0");
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 1);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(SRCINFO_TimeStamp_IsCheckFlag(), 1) << "the flag is left as it was";
}

// The source is newer throughout. Kind 1 passes without a box, and changing only the kind to 2
// brings the question back.
TEST_F(TimeStampTest, OnlyProgramLoadKindsZeroAndTwoAreChecked) {
    TempTree::touch(source, kBuilt + 60);
    SRCINFO_TimeStamp_SetLoadFileInfo(program.c_str(), 1, -1);
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 1);
    EXPECT_TRUE(boxes().empty());
    SRCINFO_TimeStamp_SetLoadFileInfo(program.c_str(), 2, -1);
    recorder->queueAnswer(ui::Answer::No);
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 0);
}

TEST_F(TimeStampTest, NextHideWithNoWritesTheSettingAndStillRefuses) {
    TempTree::touch(source, kBuilt + 60);
    int prompts = 0;
    // A prompt set here takes the place of the message box and can also return the hide choice,
    // which a plain box has no way to express.
    sourceInfo().setWarningPrompt([&](WindowHandle, std::string_view, std::string_view) {
        ++prompts;
        return closeTimeStampWarning(ui::Answer::No, true);
    });
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 0);
    EXPECT_EQ(errorState().error(), kErrorSourceNewerDeclined);
    EXPECT_EQ(readCheckUpdateTargetProgram(), 0);
    char stored[8] = {};
    // Reads the ini file directly instead of through readCheckUpdateTargetProgram, which proves
    // that the choice reached the disk.
    settings::getPrivateProfileString("other", "checkupdatetargetprogram", "", stored, sizeof stored,
                            tree.path("qelvar.ini").c_str());
    EXPECT_STREQ(stored, "0") << "the choice outlives the session";
    // The source is still newer, but the switch is now off, so this run passes and the prompt
    // count stays at 1.
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 1);
    EXPECT_EQ(prompts, 1);
}

TEST_F(TimeStampTest, CancelNeverHides) {
    TempTree::touch(source, kBuilt + 60);
    // The tick is passed as true on purpose: Cancel has to drop it, so the run is refused but the
    // setting stays 1.
    sourceInfo().setWarningPrompt([](WindowHandle, std::string_view, std::string_view) {
        return closeTimeStampWarning(ui::Answer::Cancel, true);
    });
    EXPECT_EQ(SRCINFO_TimeStamp_CheckSrcFileTimeStamp(), 0);
    EXPECT_EQ(readCheckUpdateTargetProgram(), 1);
}

// Yes and No are returned as pressed and hide follows the tick. Cancel turns into No and discards
// the tick, so closing the box can't silence later warnings.
TEST(TimeStampWarning, ClosingRule) {
    struct Case {
        ui::Answer pressed;
        bool ticked;
        ui::Answer answer;
        bool hide;
    };
    const Case cases[] = {
        {ui::Answer::Yes, true, ui::Answer::Yes, true},
        {ui::Answer::Yes, false, ui::Answer::Yes, false},
        {ui::Answer::No, true, ui::Answer::No, true},
        {ui::Answer::Cancel, true, ui::Answer::No, false},
    };
    for (const Case& c : cases) {
        const auto reply = closeTimeStampWarning(c.pressed, c.ticked);
        EXPECT_EQ(reply.answer, c.answer);
        EXPECT_EQ(reply.hide, c.hide);
    }
}

// Runs are allowed only while the editor count is 0; otherwise the query returns 0 and also sets
// the error. The error state is cleared first because earlier tests share it.
TEST(SourceEditors, AnOpenEditorRefusesRuns) {
    errorState().clear();
    EXPECT_EQ(SRCINFO_Edit_GetNumOfEdit(), 0);
    EXPECT_EQ(SRCINFO_Edit_IsNotExistedEditMode(), 1);
    EXPECT_EQ(SRCINFO_Edit_IncrementNumOfEdit(), 1);
    EXPECT_EQ(SRCINFO_Edit_IsNotExistedEditMode(), 0);
    EXPECT_EQ(errorState().error(), kErrorSourceBeingEdited);
    SRCINFO_Edit_DecrementNumOfEdit();
    // One decrement more than there were increments: the count goes 1, 0, 0, so an unmatched close
    // can't make a later open editor look like none.
    SRCINFO_Edit_DecrementNumOfEdit();
    EXPECT_EQ(SRCINFO_Edit_GetNumOfEdit(), 0) << "never below zero";
    EXPECT_EQ(SRCINFO_Edit_IsNotExistedEditMode(), 1);
}

class SrcFileFullPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SRCLINE_Init(), 1);
        SRCINFO_TimeStamp_SetLoadFileInfo(tree.file("out/prog.elf").c_str(), 0, -1);
    }
    void TearDown() override { SRCLINE_Clear(); }

    std::string resolve(const char* name) {
        const char* path = nullptr;
        return SRCINFO_GetSrcFileFullPath(name, &path) ? path : "<none>";
    }

    TempTree tree;
};

// The load folder is out, so sub\b.c is found as out/sub/b.c. Nothing lies at gone\away\c.c below
// it, so that name is found by its last part, c.c, in lib, after the search path's first folder,
// which doesn't exist, has been passed over.
TEST_F(SrcFileFullPathTest, CandidatesFromLoadFolderAndSearchPath) {
    const std::string beside = tree.file("out/sub/b.c");
    const std::string inSearch = tree.file("lib/c.c");
    ASSERT_EQ(SRCLINE_SetSearchPath((tree.path("nothing") + ";" + tree.path("lib")).c_str()), 1);
    EXPECT_EQ(resolve("sub\\b.c"), beside);
    EXPECT_EQ(resolve("gone\\away\\c.c"), inSearch);
    EXPECT_EQ(resolve(storedForm(inSearch).c_str()), inSearch) << "a rooted name as it is";
    EXPECT_EQ(resolve(""), "<none>");
    EXPECT_EQ(resolve("missing.c"), "<none>");
}

}  // namespace
}  // namespace qel::core

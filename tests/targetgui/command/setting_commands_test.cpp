/*
 * Runs the commands that change settings or drive the session, such as radix, folder, timeouts,
 * shell commands, quitting and scripts, and checks their lasting effect as well as their output.
 * The effects are read where they land: in the stored profile, the current folder, files written
 * by shell commands, the application's quit flag or the console. A table of refused lines covers
 * wrong arguments. Answers to a question are queued before the command that asks it.
 */
#include "command_fixture.h"

#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "platform/window/message_ids.h"
#include "platform/window/message_pump.h"
#include "platform/window/window_registry.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace qel::test {
namespace {

class SettingCommandTest : public CommandTest {
protected:
    // The default "(none)" stands for a missing key, so a deleted timeout can be told from a
    // stored one.
    std::string profile(const char* key) {
        return AfxGetProfileString("OTHER", key, "(none)");
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits (bounded) for a file that a detached command writes.
    static bool appears(const std::filesystem::path& path) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Looks every 2 ms for at most 5 s. True means only that the file exists; its text may not
        // be written yet.
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

struct RefusedLine {
    const char* line;
    std::uint32_t error;
};

class RefusedLineTest : public CommandTest, public ::testing::WithParamInterface<RefusedLine> {};

// The output must be empty as well, so a refused line neither shows a setting nor asks a question.
TEST_P(RefusedLineTest, FailsWithItsError) {
    EXPECT_EQ(run(GetParam().line), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(takeOutput(), "");
}

// "1O" ends in the letter O, and "16x" begins with a valid number: text after the digits is
// refused, not ignored. A lone quote is refused at either end of the command.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedLineTest,
    ::testing::Values(RefusedLine{"radix 3", 2600}, RefusedLine{"radix 1O", 2600},
                      RefusedLine{"radix 16x", 2600}, RefusedLine{"radix 0x10", 2600},
                      RefusedLine{"radix 8,9", 2600}, RefusedLine{"_settimeout 1O", 2600},
                      RefusedLine{"_settimeout 10,x", 2600}, RefusedLine{"_settimeout 1,2,3", 2600},
                      RefusedLine{"cd a,b", 2600}, RefusedLine{"cd no_such_folder", 2613},
                      RefusedLine{"exec \"unclosed", 2600}, RefusedLine{"exec closed\"", 2600},
                      RefusedLine{"exec true,later", 2600}, RefusedLine{"exec", 2600},
                      RefusedLine{"version 1", 2600}, RefusedLine{"script", 2600},
                      RefusedLine{"script a,b", 2600}, RefusedLine{"exit 1", 2600},
                      RefusedLine{"logon a,b", 2600}, RefusedLine{"logoff x", 2600},
                      RefusedLine{"path a,b", 2600}, RefusedLine{"removepath x", 2600},
                      RefusedLine{"scope a,b", 2600}, RefusedLine{"quit now", 2600}));

TEST_F(SettingCommandTest, RadixShowsAndChangesTheDefault) {
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  16\n");
    EXPECT_EQ(run("radix 8"), 1);
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  8\n");
    // A refused value leaves the radix alone.
    EXPECT_EQ(run("radix 12"), 0);
    EXPECT_EQ(run("radix"), 1);
    EXPECT_EQ(takeOutput(), "RADIX:  8\n");
}

TEST_F(SettingCommandTest, CdChangesAndPrintsTheFolder) {
    std::filesystem::create_directories(folder_ / "sub");
    EXPECT_EQ(run("cd sub"), 1);
    EXPECT_EQ(std::filesystem::current_path(), folder_ / "sub");
    EXPECT_EQ(run("cd"), 1);
    const std::string expected = (folder_ / "sub").string() + "\n";
    // "cd sub" prints the new folder as well, so the same line stands twice.
    EXPECT_EQ(takeOutput(), expected + expected);
    // The overlong name gives the same error as the missing folder in the table above, and the
    // current folder stays.
    EXPECT_EQ(run("cd " + std::string(1024, 'd')), 0);
    EXPECT_EQ(error(), 2613u);
    EXPECT_EQ(std::filesystem::current_path(), folder_ / "sub");
}

TEST_F(SettingCommandTest, TimeoutsAreStoredOrDeleted) {
    EXPECT_EQ(run("_settimeout 10, 120"), 1);
    EXPECT_EQ(takeOutput(), "TimeOut: 10 [s]\nTimeOut (Download): 120 [s]\n");
    EXPECT_EQ(profile("TimeOut"), "10");
    EXPECT_EQ(profile("TimeOutOnDownload"), "120");
    // One argument changes only the first timeout, and the download timeout keeps its 120. For 3
    // the key is deleted, not stored, and the value is shown as Default.
    EXPECT_EQ(run("_settimeout 3"), 1);
    EXPECT_EQ(takeOutput(), "TimeOut: Default\nTimeOut (Download): 120 [s]\n");
    EXPECT_EQ(profile("TimeOut"), "(none)");
    EXPECT_EQ(run("_settimeout"), 1);
    EXPECT_EQ(takeOutput(), "TimeOut: Default\nTimeOut (Download): 120 [s]\n");
    // Here 0 deletes the download key in the same way.
    EXPECT_EQ(run("_settimeout 20,0"), 1);
    EXPECT_EQ(profile("TimeOutOnDownload"), "(none)");
}

TEST_F(SettingCommandTest, ExecStartsDetachedAndLeavesNoChild) {
    // The quotes keep the comma inside the command. Without them, as in "exec true,later", the
    // line is refused.
    EXPECT_EQ(run("exec \"echo a,b > made.txt\""), 1);
    ASSERT_TRUE(appears(folder_ / "made.txt"));
    // The command ran in a process that is not ours to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(SettingCommandTest, ExecWithDosWaitsForTheEnd) {
    // The sleep delays the file, so reading it straight after the run, without polling, works only
    // if the command was waited for.
    EXPECT_EQ(run("exec \"sleep 0.05; echo x,y > done.txt\", DOS"), 1);
    EXPECT_EQ(readFile(folder_ / "done.txt"), "x,y\n");
}

TEST_F(SettingCommandTest, ExecRefusesAnOverlongCommand) {
    EXPECT_EQ(run("exec " + std::string(1024, 'e')), 0);
    EXPECT_EQ(error(), 2600u);
    // The colon is the shell's command that does nothing. Its length of 1 + 1021 + 1 = 1023
    // characters is accepted, where 1024 are refused.
    EXPECT_EQ(run("exec :" + std::string(1021, ' ') + "x"), 1);
}

TEST_F(SettingCommandTest, QuitAnsweredYesSetsTheQuitFlag) {
    // "yes" does not count as consent and leaves the flag at 0. A single Y does, in either case
    // and with blanks or a line feed around it.
    ui_->queueDataLine("  yes");
    EXPECT_EQ(run("quit"), 1);
    EXPECT_EQ(vqbApp().GetQuitFlag(), 0);
    ui_->queueDataLine(" Y \n");
    EXPECT_EQ(run("quit"), 1);
    EXPECT_EQ(vqbApp().GetQuitFlag(), 1);
    // The question is 38 characters long; what follows it is not compared.
    EXPECT_EQ(takeOutput().substr(0, 38), "Do you really want to exit ? (y/n) -> ");
}

TEST_F(SettingCommandTest, QuitAsksTheMainWindowToClose) {
    int closes = 0;
    // The handler counts through a reference to closes, which is declared first so that it
    // outlives the window.
    auto frame = win::windowRegistry().registerWindow([&](const win::WindowMessage& m) {
        if (m.id == win::kCloseMessage) ++closes;
        return win::LResult{0};
    });
    vqbApp().SetMainWindow(frame.handle());
    ui_->queueDataLine("y");
    EXPECT_EQ(run("quit"), 1);
    // The request arrives as a window message, so the pump has to run before the count is read.
    win::messagePump().pumpPending();
    EXPECT_EQ(closes, 1);
    // The application must not keep the handle once frame goes out of scope.
    vqbApp().SetMainWindow(nullptr);
}

TEST_F(SettingCommandTest, PathWithoutProgramTables) {
    // The source tables exist once a program was loaded; before that the
    // core refuses the path and the command passes its error on.
    EXPECT_EQ(run("path /src/a;/src/b"), 0);
    EXPECT_NE(error(), 0u);
    // The refused path was not kept: the list is still shown as empty.
    EXPECT_EQ(run("path"), 1);
    EXPECT_EQ(takeOutput(), "SEARCH PATH:  \n");
}

TEST_F(SettingCommandTest, ScopeWithoutProgram) {
    // Asking for the scope succeeds without a program and prints nothing, while naming a file
    // fails.
    EXPECT_EQ(run("scope"), 1);
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(run("scope main.c"), 0);
    EXPECT_EQ(error(), 1560u);
}

TEST_F(SettingCommandTest, VersionPrintsTheProductVersion) {
    EXPECT_EQ(run("version"), 1);
    const std::string text = takeOutput();
    using Text = const char* (*)();
    // The expected text comes from the core library itself, so no version number has to be kept up
    // to date here.
    const auto product = reinterpret_cast<Text>(module::findEntryPoint(coreLibrary(), "IN1_Get_VQVersion"));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind(product(), 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

TEST_F(SettingCommandTest, ScriptAndLogCommandsDriveTheScriptWindow) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script command opens it.
    std::ofstream(folder_ / "s.scr") << "radix\n";
    EXPECT_EQ(run("script s.scr"), 1);
    EXPECT_TRUE(console_->scriptOpen());
    // exit closes what script opened, and logoff below removes what logon added, so each pair has
    // to run in this order.
    EXPECT_EQ(run("exit"), 1);
    EXPECT_FALSE(console_->scriptOpen());
    EXPECT_EQ(run("logon session"), 1);
    EXPECT_EQ(console_->logCount(), 1u);
    EXPECT_EQ(run("logoff"), 1);
    EXPECT_EQ(console_->logCount(), 0u);
}

}  // namespace
}  // namespace qel::test

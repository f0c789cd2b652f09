/*
 * Checks the stored lists of custom windows and script commands, from the parsing of one value to
 * the menu and the running of an entry, and the Make command kept in the same profile. ListsTest
 * gives the tests a profile in a temporary folder, recording UI services, and libraries handed to
 * the global vqbApp(). A test writes profile text, calls the model or a function, then reads back
 * the profile, the recorded messages and beeps, or a file written by the stub engine or the child
 * process. The application object and the environment variables are shared by the whole process,
 * so they are reset after use.
 */
#include "host/frame/errors/err_functions.h"
#include "host/frame/lists/command_list_model.h"
#include "host/frame/lists/custom_commands.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/loaded_library.h"
#include "tests/support/sim_process.h"
#include "tests/support/child_end.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace qel::host::lists::test {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string, so a record that was never written shows
// up as a failed comparison.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ListsTest : public ::testing::Test {
protected:
    // A library that fails to load ends SetUp at its assertion; the test body is then skipped, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(core_) << core_.error();
        ASSERT_TRUE(gui_) << gui_.error();
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
        profile_ = folder_.path() / "qelvar.ini";
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(profile_);
        ERR_Init();
    }
    void TearDown() override {
        // core_ and gui_ are destroyed with the fixture, after TearDown, so the global application
        // has to let go of their handles first.
        vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
        ui::installUiServices(nullptr);
    }

    // Opening the file truncates it, so each call replaces the whole profile, and the temporary
    // stream is closed by the end of the statement, before the code under test reads the file.
    void write(const std::string& text) const { std::ofstream(profile_) << text; }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }

    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    system::TemporaryFolder folder_{"qelvar-lists-"};
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
};

TEST(ListEntry, ValuesAreSplitAtTheirLastComma) {
    struct Case {
        const char* value;
        std::optional<ListEntry> entry;
    };
    // The sign stays in the shown text, and an empty path after the last comma still makes an
    // entry. Another sign, no comma at all, or an empty value makes none.
    const Case cases[] = {
        {"+ Trace, timing,/home/me/t.p", ListEntry{"+ Trace, timing", "/home/me/t.p"}},
        {"- Quiet,/q.p", ListEntry{"- Quiet", "/q.p"}},
        {"+ No path,", ListEntry{"+ No path", ""}},
        {"* Other,/x.p", std::nullopt},
        {"+ No comma", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseEntry(c.value), c.entry) << c.value;
    // The false becomes the "-" sign, which is stored but left out of title(). The comma in the
    // title does no harm, since the path follows the last one.
    const ListEntry made = makeEntry("Watch, all", "/w.p", false);
    EXPECT_EQ(made.stored(), "- Watch, all,/w.p");
    EXPECT_EQ(made.title(), "Watch, all");
    EXPECT_FALSE(made.inMenu());
}

TEST_F(ListsTest, ClosingReplacesTheWholeSection) {
    write("[Custom Window]\nWindow Cnt=5\n0=+ One,/1.p\n1=bad value\n2=- Two, too,/2.p\n3=+ Three,/3.p\n"
          "4=+ Four,/4.p\n");
    CommandListModel model(kCustomWindows, profile_);
    model.load();
    // Key 1 holds no valid entry and is dropped, so four of the five keys load and "Four" sits at
    // index 3.
    ASSERT_EQ(model.entries().size(), 4u);
    EXPECT_EQ(model.entries()[1].shown, "- Two, too");
    model.select(3);
    model.removeSelected();
    EXPECT_EQ(model.selection(), std::optional<std::size_t>(2)) << "the last item takes the place";
    ASSERT_TRUE(model.save());
    const settings::PrivateProfile profile(profile_);
    // The three entries left are numbered again from 0, which moves "Two, too" from key 2 to key
    // 1. Keys 3 and 4 of the longer list must be gone, not merely left out of the count.
    EXPECT_EQ(profile.getString("Custom Window", "Window Cnt"), "3");
    EXPECT_EQ(profile.getString("Custom Window", "1"), "- Two, too,/2.p");
    EXPECT_FALSE(profile.find("Custom Window", "3").has_value());
    EXPECT_FALSE(profile.find("Custom Window", "4").has_value());
}

TEST_F(ListsTest, SelectionDrivesTheButtonsAndMoves) {
    write("[Script Command]\nCount=3\n0=+ A,/a.scr\n1=- B,/b.scr\n2=+ C,/c.scr\n");
    CommandListModel model(kScriptCommands, profile_);
    model.load();
    // The argument tells whether a macro engine is there. It is true for the whole script list, so
    // Edit follows the selection alone, and Run stays off even with an engine.
    EXPECT_FALSE(model.buttons(true).edit);
    model.select(0);
    EXPECT_TRUE(model.buttons(true).edit);
    EXPECT_FALSE(model.buttons(true).run) << "script commands have no Run";
    model.moveSelected(-1);
    EXPECT_EQ(model.selection(), std::optional<std::size_t>(0));
    // "A" goes from 0 to 1 to 2, and the third move down finds it already last and changes
    // nothing. The order ends as B, C, A.
    model.moveSelected(1);
    model.moveSelected(1);
    EXPECT_EQ(model.selection(), std::optional<std::size_t>(2));
    model.moveSelected(1);
    EXPECT_EQ(model.entries()[2].shown, "+ A");
    EXPECT_EQ(model.entries()[0].shown, "- B") << "an entry read with - keeps it";

    CommandListModel windows(kCustomWindows, profile_);
    windows.load();
    EXPECT_TRUE(windows.entries().empty());
    // The entries are all alike, so this also shows that duplicates are accepted up to the limit.
    for (std::size_t i = 0; i < kMaxEntries; ++i) ASSERT_TRUE(windows.add(makeEntry("t", "/p", true)));
    EXPECT_FALSE(windows.add(makeEntry("t", "/p", true))) << "the 257th entry";
    windows.select(0);
    EXPECT_TRUE(windows.buttons(true).run);
    EXPECT_FALSE(windows.buttons(false).run) << "no macro engine";
}

TEST_F(ListsTest, TheMenuShowsPlusEntriesWithoutGapsAndAtMost256) {
    std::string text = "[Custom Window]\nWindow Cnt=300\n0=+ A,/a.p\n1=- B,/b.p\n2=+ C,/c.p\n";
    // The section really holds 300 entries, but only keys 0 to 255 are read, so X255 is the last
    // one shown.
    for (int i = 3; i < 300; ++i) text += std::to_string(i) + "=+ X" + std::to_string(i) + ",/x.p\n";
    write(text);
    const auto menu = customWindowMenu(profile_);
    ASSERT_EQ(menu.size(), 255u) << "256 keys read, one of them hidden";
    EXPECT_EQ(menu[0].title(), "A");
    EXPECT_EQ(menu[1].title(), "C");
    EXPECT_EQ(menu.back().title(), "X255");
}

TEST_F(ListsTest, AScriptCommandRunsTheFileAfterTheLastComma) {
    // No Count is stored, so the lookup goes by key alone. Key 1 lacks a sign, key 2 is empty and
    // key 7 is absent, and each of them gives no file.
    write("[Script Command]\n0=+ Load, then run,/s/run.scr\n1=plain,/x.scr\n2=\n");
    EXPECT_EQ(scriptCommandFile(profile_, 0), std::optional<std::string>("/s/run.scr"));
    EXPECT_EQ(scriptCommandFile(profile_, 1), std::nullopt);
    EXPECT_EQ(scriptCommandFile(profile_, 2), std::nullopt);
    EXPECT_EQ(scriptCommandFile(profile_, 7), std::nullopt);
}

TEST_F(ListsTest, CustomWindowsRunInTheMacroEngine) {
    qel::test::LoadedLibrary engine("libqelvar_stub_macro_engine.so");
    ASSERT_TRUE(engine) << engine.error();
    const auto record = folder_.path() / "macros";
    ::setenv("QELVAR_MACRO_RECORD", record.c_str(), 1);
    const auto macro = folder_.path() / "tool.p";
    std::ofstream(macro) << "main() {}\n";

    runCustomWindow(macro.string());  // no engine loaded: nothing
    vqbApp().SetModules(core_.get(), gui_.get(), nullptr, engine.get());
    runCustomWindow((folder_.path() / "missing.p").string());
    // One beep for both calls: the one without an engine is silent, the one with a missing file
    // beeps.
    EXPECT_EQ(ui_->beeps(), 1);
    runCustomWindow(macro.string());
    // The stub appends a line for each path it is given, so a single line shows that the two
    // earlier calls never reached it.
    EXPECT_EQ(readAll(record), macro.string() + "\n");
    ::unsetenv("QELVAR_MACRO_RECORD");
}

TEST_F(ListsTest, MakeRunsInItsFolderWithoutMovingOurs) {
    const auto out = folder_.path() / "recorded";
    ::setenv("QELVAR_RECORDER_OUT", out.c_str(), 1);
    const auto build = folder_.path() / "build dir";
    std::filesystem::create_directories(build);
    const std::string recorder = qel::test::binDir() + "/qelvar-test-recorder";
    // The space, the semicolon and $(all) would each mean something to a shell; here they must
    // reach the program as plain text, with only the quotes taken off.
    write("[TOOL]\nMAKE_DIR=" + build.string() + "\nMAKE_ARG=" + recorder + " -f \"my make;file\" $(all)\n");
    const auto before = std::filesystem::current_path();
    const auto child = runMake(profile_);
    ASSERT_TRUE(child.has_value()) << (messages().empty() ? "" : messages().back());
    const auto end = qel::test::waitForChild(*child, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    EXPECT_EQ(std::filesystem::current_path(), before);
    // Each line is a length, a colon and the text, so "my make;file" gives 12:my make;file and a
    // split argument would show. The first line is the folder the child ran in.
    const std::string expected = std::to_string(build.string().size()) + ":" + build.string() + "\n2:-f\n" +
                                 "12:my make;file\n6:$(all)\n";
    EXPECT_EQ(readAll(out), expected);
    ::unsetenv("QELVAR_RECORDER_OUT");
}

TEST_F(ListsTest, MakeReportsAMissingFolderOrProgram) {
    struct Case {
        std::string profile;
        std::string message;
    };
    // This folder exists, so it serves as a valid Make folder, and in the last case as a program
    // that is there but cannot be executed.
    const std::string folder = folder_.path().string();
    const Case cases[] = {
        {"[TOOL]\nMAKE_DIR=" + folder + "/absent\nMAKE_ARG=make\n", "Path not found (" + folder + "/absent)."},
        // Nothing set: the message names what to set, and where.
        {"[TOOL]\nMAKE_ARG=make\n",
         "Path not found (no Make folder is set: Environment > Customize > Tool Entry > Make Directory)."},
        {"[TOOL]\nMAKE_DIR=" + folder + "\n",
         "File not found (no Make command is set: Environment > Customize > Tool Entry > Make Command)."},
        {"[TOOL]\nMAKE_DIR=" + folder + "\nMAKE_ARG=/no/such/make -k\n", "File not found (/no/such/make -k)."},
        {"[TOOL]\nMAKE_DIR=" + folder + "\nMAKE_ARG=" + folder + "\n", "Can't execute."},
    };
    for (const auto& c : cases) {
        write(c.profile);
        // The recorder keeps the messages of earlier cases, so each case has to add exactly one.
        const auto before = messages().size();
        EXPECT_FALSE(runMake(profile_).has_value()) << c.profile;
        ASSERT_EQ(messages().size(), before + 1) << c.profile;
        EXPECT_NE(messages().back().find(c.message), std::string::npos) << messages().back();
    }
}

}  // namespace
}  // namespace qel::host::lists::test

// The application's own commands over the router: custom windows run in a
// real (stand-in) macro engine by their menu position, script commands open
// the script window and then their file, the Environment Init command binds
// the target GUI library's sheet, and the enable rules that go with them.
#include "host/frame/commands/application_commands.h"
#include "host/frame/commands/command_table.h"
#include "platform/module/module.h"
#include "platform/settings/private_profile.h"
#include "tests/host/startup_fixture.h"
#include "tests/support/loaded_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qel::host::test {
namespace {

// Gives the whole file as one string. A file that cannot be opened gives an empty string, so a
// macro that never ran shows up as a mismatch with the expected record and not as an error here.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lets a unique_ptr own a loaded module. The pointer skips its deleter when it is null, so a
// failed load never reaches freeModule.
struct ModuleCloser {
    void operator()(void* module) const { module::freeModule(module); }
};
using OwnedModule = std::unique_ptr<void, ModuleCloser>;

// Ports that write what the commands ask of the program into calls_, so a test can check the calls
// and their order. The lambdas capture the fixture and read its members when they are called, so a
// test can change gui_, stopped_ or the profile's text after the commands were built.
class ApplicationCommandsTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        profile_ = root_.path() / "qelvar.ini";
        record_ = root_.path() / "macros";
        ::setenv("QELVAR_MACRO_RECORD", record_.c_str(), 1);
        // Asked of the application at each call, so an engine given to SetModules later is seen
        // without building the commands again.
        ports_.macroEngine = [] { return vqbApp().GetYBEngineDllInstance(); };
        ports_.targetGui = [this] { return gui_; };
        ports_.profile = [this] { return profile_; };
        ports_.stopped = [this] { return stopped_; };
        // Answers true without running anything: a command that first runs another one goes on as
        // if that one had worked.
        ports_.runCommand = [this](std::uint32_t id) {
            calls_.push_back("command " + std::to_string(id));
            return true;
        };
        ports_.openScript = [this](const std::string& file) { calls_.push_back("script " + file); };
        ports_.customWindowList = [this] { calls_.push_back("list"); };
        // One call becomes one line, such as "menu [First] [Gone]"; an empty list leaves the bare
        // word "menu".
        ports_.customWindowsChanged = [this](const std::vector<lists::ListEntry>& shown) {
            std::string titles = "menu";
            for (const auto& entry : shown) titles += " [" + entry.title() + "]";
            calls_.push_back(titles);
        };
    }
    void TearDown() override {
        ::unsetenv("QELVAR_MACRO_RECORD");
        StartupTest::TearDown();
    }

    void write(const std::string& text) const { std::ofstream(profile_) << text; }

    std::filesystem::path profile_;
    std::filesystem::path record_;
    // Borrowed, not owned: the test that loads a library also frees it.
    ModuleHandle gui_ = nullptr;
    bool stopped_ = true;
    ApplicationPorts ports_;
    std::vector<std::string> calls_;
};

// A command's number counts the shown entries only. Entry 1 is marked "-" and takes no place, so
// the first command plus 1 runs entry 2, second.p.
TEST_F(ApplicationCommandsTest, CustomWindowsRunByTheirPlaceInTheMenu) {
    qel::test::LoadedLibrary engine("libqelvar_stub_macro_engine.so");
    ASSERT_TRUE(engine) << engine.error();
    const auto first = root_.path() / "first.p";
    const auto second = root_.path() / "second.p";
    std::ofstream(first) << "main() {}\n";
    std::ofstream(second) << "main() {}\n";
    // The title may hold commas itself: in entry 2 the path is what follows the last one. The file
    // gone.p is never created, yet its entry is still listed in the menu; the missing file matters
    // only when the command runs.
    write("[Custom Window]\nWindow Cnt=4\n0=+ First," + first.string() + "\n1=- Hidden,/none/hidden.p\n" +
          "2=+ Second, with a comma," + second.string() + "\n3=+ Gone," + (root_.path() / "gone.p").string() + "\n");
    ApplicationCommands commands(ports_);
    CommandRouter router;
    commands.addTo(router);

    // Without a macro engine nothing is shown and nothing runs.
    commands.BuildCustomWindowMenu();
    // The menu is still reported, as an empty list, so entries shown earlier would be taken away.
    EXPECT_EQ(calls_, (std::vector<std::string>{"menu"}));
    EXPECT_FALSE(router.enabled(kCmdFirstCustomWindow));

    vqbApp().SetModules(nullptr, nullptr, nullptr, engine.get());
    commands.BuildCustomWindowMenu();
    EXPECT_EQ(calls_.back(), "menu [First] [Second, with a comma] [Gone]");
    ASSERT_TRUE(router.run(kCmdFirstCustomWindow + 1));
    EXPECT_EQ(readAll(record_), second.string() + "\n");
    ASSERT_TRUE(router.run(kCmdFirstCustomWindow));
    // The record grows with each run, so the expected text holds both files in the order they were
    // run.
    EXPECT_EQ(readAll(record_), second.string() + "\n" + first.string() + "\n");
    // A file that cannot be read beeps; a command past the shown ones does
    // nothing.
    EXPECT_TRUE(router.run(kCmdFirstCustomWindow + 2));
    EXPECT_EQ(ui_->beeps(), 1);
    EXPECT_TRUE(router.run(kCmdFirstCustomWindow + 3));
    // The last number of the range is still handled, though only three windows are shown.
    EXPECT_TRUE(router.run(kCmdFirstCustomWindow + kCustomCommandCount - 1));
    EXPECT_FALSE(router.has(kCmdFirstCustomWindow + kCustomCommandCount + kCustomCommandCount));

    // The engine's own window.
    ASSERT_TRUE(router.run(kCmdMacroWindow));
    EXPECT_EQ(readAll(record_), second.string() + "\n" + first.string() + "\nwindow 40623\n");

    // The list's Option command rebuilds the menu whatever the dialog did.
    calls_.clear();
    // The list port only records its call, so the new menu can come only from the settings file
    // being read again.
    write("[Custom Window]\nWindow Cnt=1\n0=+ Only," + first.string() + "\n");
    ASSERT_TRUE(router.run(kCmdCustomWindowOption));
    EXPECT_EQ(calls_, (std::vector<std::string>{"list", "menu [Only]"}));
    EXPECT_EQ(commands.customWindowFiles(), (std::vector<std::string>{first.string()}));
}

// Unlike the custom windows, script commands are numbered by their index in the file: the unmarked
// entry 1 keeps its number and does nothing, and entry 2 still runs at 2. Number 200 lies past the
// count of 3 and does nothing either.
TEST_F(ApplicationCommandsTest, ScriptCommandsOpenTheScriptWindowThenTheirFile) {
    write("[Script Command]\nCount=3\n0=+ Build,/s/build.scr\n1=plain,/s/plain.scr\n2=+ Load, then run,/s/run.scr\n");
    ApplicationCommands commands(ports_);
    CommandRouter router;
    commands.addTo(router);
    struct Case {
        std::uint32_t k;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"command 41262", "script /s/build.scr"}},
        {1, {}},  // no mark: not a script command
        {2, {"command 41262", "script /s/run.scr"}},
        {200, {}},
    };
    for (const Case& c : cases) {
        calls_.clear();
        // Enabled whether or not the entry is there.
        EXPECT_TRUE(router.run(kCmdFirstScriptCommand + c.k)) << c.k;
        EXPECT_EQ(calls_, c.calls) << c.k;
    }
}

// Covers the Init command without a library, with a running target and with a stopped one, and
// Start Up while the target runs.
TEST_F(ApplicationCommandsTest, InitOpensTheTargetSheetOnlyWhileStoppedStartUpAlways) {
    ApplicationCommands commands(ports_);
    CommandRouter router;
    commands.addTo(router);
    // A target GUI library without the sheet: the binder says so.
    ASSERT_TRUE(router.run(kCmdEnvInit));
    // With gui_ still null the command counts as run, and the user gets one message naming the
    // function that could not be bound.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages().front().find("VqbOnEnvInit"), std::string::npos);

    const OwnedModule gui(module::loadModule(QEL_HOST_STUB_GUI_FULL));
    ASSERT_TRUE(gui);
    gui_ = gui.get();
    stopped_ = false;
    EXPECT_FALSE(router.enabled(kCmdEnvInit));
    EXPECT_FALSE(router.run(kCmdEnvInit));
    // Start Up only changes the settings file, which a running target does
    // not read.
    ports_.startUp = [this] { calls_.push_back("start up"); };
    // The startUp port was filled in after the first object was built, so a second one is built
    // from the completed ports. The target still counts as running here.
    ApplicationCommands withStartUp(ports_);
    CommandRouter startUpRouter;
    withStartUp.addTo(startUpRouter);
    EXPECT_TRUE(startUpRouter.run(kCmdEnvStartUp));
    EXPECT_EQ(calls_, (std::vector<std::string>{"start up"}));
    stopped_ = true;
    EXPECT_TRUE(router.run(kCmdEnvInit));
    // A single entry also proves that the refused run above never reached the library.
    EXPECT_EQ(stubLog(), (std::vector<std::string>{"VqbOnEnvInit"}));
    // The module is freed when the test's scope ends, before TearDown, so the fixture must not
    // keep its handle.
    gui_ = nullptr;
}

// Index and Contents both ask for the contents page. The active window's topic is fetched at each
// run, so the same command asks for 1000 first and for 2100 once the variable has changed.
TEST_F(ApplicationCommandsTest, HelpCommandsAskForTheirTopic) {
    std::uint32_t active = kMainWindowHelpTopic;
    ports_.activeHelpTopic = [&active] { return active; };
    ApplicationCommands commands(ports_);
    CommandRouter router;
    commands.addTo(router);
    ASSERT_TRUE(router.run(kCmdHelpIndex));
    ASSERT_TRUE(router.run(kCmdHelpContents));
    ASSERT_TRUE(router.run(kCmdHelpActiveWindow));
    active = 2100;
    ASSERT_TRUE(router.run(kCmdHelpActiveWindow));
    std::vector<int> asked;
    // The recorded call carries the help topic in its percent field.
    for (const auto& call : ui_->callsOf(ui::UiCall::Kind::Help)) asked.push_back(call.percent);
    EXPECT_EQ(asked, (std::vector<int>{ui::kHelpContents, ui::kHelpContents, 1000, 2100}));
}

}  // namespace
}  // namespace qel::host::test

// The start-up and shut-down orders over stand-in libraries that record
// their calls, with hooks standing in for the windows.
#include "host/frame/app/app_startup.h"
#include "host/frame/app/core_functions.h"
#include "platform/settings/private_profile.h"
#include "platform/window/target_turn.h"
#include "tests/host/startup_fixture.h"

#include <cstdlib>
#include <optional>

namespace qel::host::test {
namespace {

class Startup : public StartupTest {
protected:
    // Hooks that note each window step in the same log as the libraries.
    StartupHooks recordingHooks() {
        StartupHooks hooks;
        hooks.createMainFrame = [] {
            stubLog().push_back("createMainFrame");
            return true;
        };
        hooks.showMainFrame = [] { stubLog().push_back("showMainFrame"); };
        hooks.openProgramWindow = [] { stubLog().push_back("openProgramWindow"); };
        hooks.runStartupScript = [](const std::string& file) {
            stubLog().push_back("runStartupScript " + file);
        };
        hooks.loadProgram = [](const std::string& file) {
            stubLog().push_back("loadProgram " + file);
            return true;
        };
        hooks.resumeWindows = [] {
            stubLog().push_back("resumeWindows resume=" + std::to_string(vqbApp().IsResume()));
            return 1;
        };
        hooks.openEditFile = [] { stubLog().push_back("openEditFile"); };
        return hooks;
    }
    void writeStandIns(const char* gui = QEL_HOST_STUB_GUI_FULL) {
        writeDefinition(QEL_HOST_STUB_CORE_FULL, gui, QEL_HOST_STUB_GUI_FULL);
    }
};

TEST_F(Startup, RunsEveryStepInOrderAndEndsReadyToRun) {
    writeStandIns();
    vqbApp().ParseOptions({"-LOAD=/work/prog.abs", "-EDIT=main.c+12"});
    AppStartup startup(vqbApp(), recordingHooks());
    ASSERT_EQ(startup.InitInstance(), 1) << ::testing::PrintToString(messages());
    EXPECT_EQ(startup.endedAt(), "");
    EXPECT_EQ(stubLog(), (std::vector<std::string>{
                             "ENV_SetParlexInstance", "LOAD_Init", "VqbInitInstance",
                             "EVT_ConnectionStartCOM", "EXP_Init", "CMD_Init",
                             "LOAD_SetSearchPath /src/one;/src/two", "createMainFrame",
                             "showMainFrame", "openProgramWindow", "loadProgram /work/prog.abs",
                             "resumeWindows resume=1", "openEditFile", "IN1_Check_run"}));
    EXPECT_EQ(vqbApp().IsInitial(), 0);
    EXPECT_EQ(vqbApp().IsResume(), 0);
    EXPECT_TRUE(messages().empty());
}

// No event delivers a step, yet each runs as a delivery of its own, as an
// event's handler does: a reply a step leaves owed (a program resumed with
// the windows sent a command and has not read the answer) has an owner
// still under way while the step runs and gone once it has returned.
TEST_F(Startup, EachStepRunsAsADeliveryOfItsOwn) {
    writeStandIns();
    StartupHooks hooks = recordingHooks();
    std::optional<win::DeliveryMark> shown, resumed;
    bool shownUnderWay = false, resumedUnderWay = false, shownStillUnderWay = true;
    hooks.showMainFrame = [&] {
        shown = win::currentDelivery();
        shownUnderWay = win::deliveryUnderWay(*shown);
    };
    hooks.resumeWindows = [&] {
        resumed = win::currentDelivery();
        resumedUnderWay = win::deliveryUnderWay(*resumed);
        shownStillUnderWay = win::deliveryUnderWay(*shown);
        return 1;
    };
    AppStartup startup(vqbApp(), hooks);
    ASSERT_EQ(startup.InitInstance(), 1) << ::testing::PrintToString(messages());
    ASSERT_TRUE(shown && resumed);
    EXPECT_TRUE(shownUnderWay);
    EXPECT_TRUE(resumedUnderWay);
    EXPECT_FALSE(shownStillUnderWay) << "a step's owner outlived the step";
    EXPECT_FALSE(win::deliveryUnderWay(*resumed));
}

TEST_F(Startup, CommandLineScriptRunsWithoutBeingStored) {
    writeStandIns();
    writeProgramFile("go.scr", "exit\n");
    vqbApp().ParseOptions({(bin_ / "go.scr").string()});
    auto hooks = recordingHooks();
    hooks.runStartupScript = [](const std::string& file) {
        stubLog().push_back("runStartupScript " + file);
        vqbApp().SetQuitFlag(1);
    };
    AppStartup startup(vqbApp(), hooks);
    EXPECT_EQ(startup.InitInstance(), 1);
    EXPECT_EQ(startup.endedAt(), "checkQuit");
    EXPECT_EQ(stubLog().back(), "runStartupScript " + (bin_ / "go.scr").string());
    // Neither download nor resume after a script that quits; start-up stays
    // initial for the rest of the run.
    EXPECT_EQ(vqbApp().IsInitial(), 1);
    const settings::PrivateProfile profile(vqbApp().ProfilePath());
    EXPECT_FALSE(profile.find("INIT", "ScriptFile").has_value());
}

TEST_F(Startup, EndingAtCommandInitStillFreesEveryLibraryInOrder) {
    writeDefinition(QEL_HOST_STUB_CORE_FULL, QEL_HOST_STUB_GUI_LACKING_CMD_INIT, QEL_HOST_STUB_GUI_FULL, "",
                    "qeltest");
    AppStartup startup(vqbApp(), recordingHooks());
    EXPECT_EQ(startup.InitInstance(), 0);
    EXPECT_EQ(startup.endedAt(), "initCommands");
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Can not get the address of the function CMD_Init."});
    std::vector<std::string> freed;
    startup.ExitInstance(&freed);
    EXPECT_EQ(freed, (std::vector<std::string>{QEL_HOST_STUB_GUI_LACKING_CMD_INIT, QEL_HOST_STUB_CORE_FULL,
                                               QEL_HOST_STUB_GUI_FULL}));
    EXPECT_EQ(stubLog().back(), "IN1_Clear_OnExit");
    EXPECT_EQ(vqbApp().GetDocument(), nullptr);
    EXPECT_EQ(vqbApp().GetVqbGuiDllInstance(), nullptr);
    EXPECT_EQ(vqbApp().GetParlexDllInstance(), nullptr);
    EXPECT_EQ(coreFunctions().IN1_Clear_OnExit, nullptr) << "nothing bound outlives its library";
    // The watch setting is saved on the way out.
    EXPECT_EQ(settings::PrivateProfile(vqbApp().ProfilePath()).find("OTHER", "CWATCH_DISPSTRING"),
              std::optional<std::string>("0"));
}

TEST_F(Startup, CancelledTargetStartUpEndsWithoutAWordOfItsOwn) {
    writeStandIns();
    ::setenv("QEL_STUB_GUI_INIT", "0", 1);
    AppStartup startup(vqbApp(), recordingHooks());
    const int result = startup.InitInstance();
    ::unsetenv("QEL_STUB_GUI_INIT");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(startup.endedAt(), "initTargetGui");
    EXPECT_TRUE(messages().empty());
}

TEST_F(Startup, AutomationOnlyStopsBeforeTheMainFrame) {
    writeStandIns();
    auto hooks = recordingHooks();
    hooks.automationOnly = true;
    AppStartup startup(vqbApp(), hooks);
    EXPECT_EQ(startup.InitInstance(), 1);
    EXPECT_EQ(startup.endedAt(), "connectAutomation");
    EXPECT_EQ(stubLog().back(), "EVT_ConnectionStartCOM");
}

TEST_F(Startup, MainFrameThatCannotBeMadeEndsStartUp) {
    writeStandIns();
    auto hooks = recordingHooks();
    hooks.createMainFrame = [] { return false; };
    AppStartup startup(vqbApp(), hooks);
    EXPECT_EQ(startup.InitInstance(), 0);
    EXPECT_EQ(startup.endedAt(), "createMainFrame");
}

TEST_F(Startup, FailedResumeStillFinishesAndEndsWithZero) {
    writeStandIns();
    // The stand-in core answers resume 1; a failing resume makes start-up's
    // result 0 after the last steps ran.
    auto hooks = recordingHooks();
    hooks.resumeWindows = [] { return 0; };
    AppStartup startup(vqbApp(), hooks);
    EXPECT_EQ(startup.InitInstance(), 0);
    EXPECT_EQ(startup.endedAt(), "");
    EXPECT_EQ(stubLog().back(), "IN1_Check_run");
    EXPECT_EQ(vqbApp().IsInitial(), 0);
}

}  // namespace
}  // namespace qel::host::test

namespace qel::host::test {
namespace {

TEST_F(Startup, ProfilePathReachesTheCoreOnceItIsBound) {
    writeStandIns();
    ASSERT_EQ(vqbApp().LoadModules(nullptr, false), 1);
    EXPECT_TRUE(stubLog().empty()) << "the core is not bound while the libraries load";
    ASSERT_TRUE(vqbApp().BindCoreEntryPoints());
    // As the target GUI library's start-up does.
    vqbApp().SetProfilePath();
    EXPECT_EQ(stubLog(), std::vector<std::string>{"ENV_SetInitFile " +
                                                  (settings_ / "qeltest.ini").string()});
    vqbApp().SetHelpPath();
    EXPECT_EQ(std::filesystem::path(vqbApp().HelpPath()).parent_path(), bin_);
}

}  // namespace
}  // namespace qel::host::test

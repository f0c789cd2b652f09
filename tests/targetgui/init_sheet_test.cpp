// The Init sheet's pages after the MCU page, "Next Hide", Help, and the
// sheet from the menu.
#include "host/frame/app/run_state.h"
#include "settings_fixture.h"
#include "targetgui/api/startup.h"
#include "targetgui/settings/compiler_names.h"
#include "targetgui/settings/init_sheet.h"

#include <cstdlib>

namespace qel::targetgui::test {
namespace {

using namespace initpage;

// The tests read and store settings through key and write, while a presenter plays the user's
// part. Sheets are built with false for the start-up case and with noPorts, so that the result
// does not depend on the serial devices of the machine.
class InitSheetTest : public SettingsTest {
protected:
    // An Init sheet opened at start-up and moved to page `index`.
    std::unique_ptr<InitSheet> openAt(std::size_t index) {
        auto sheet = std::make_unique<InitSheet>(false, noPorts);
        sheet->open(*presenter_);
        EXPECT_FALSE(sheet->selectPage(index, *presenter_).has_value());
        return sheet;
    }
};

// Building the sheet is enough to store the defaults; it is neither opened nor confirmed here. The
// inner scope destroys it before the keys are read.
TEST_F(InitSheetTest, AFirstUseWritesTheObjectFormatEvenWhenCancelled) {
    { InitSheet sheet(false, noPorts); }
    EXPECT_EQ(key("OTHER", "FMT"), "5");
    EXPECT_EQ(key("OTHER", "OMF"), "14");
    // Once stored, building the sheet leaves them alone.
    write("OTHER", "FMT", "3");
    write("OTHER", "OMF", "15");
    { InitSheet sheet(false, noPorts); }
    EXPECT_EQ(key("OTHER", "FMT"), "3");
    EXPECT_EQ(key("OTHER", "OMF"), "15");
}

// 2 is not a format the page knows, so it shows IEEE-695 and OK replaces the 2 by 5, the stored
// number of that format. The compiler key stays 15 because the list offers that compiler.
TEST_F(InitSheetTest, AnUnknownStoredFormatIsShownAndSavedAsIeee) {
    write("OTHER", "OMF", "15");
    write("OTHER", "FMT", "2");
    auto sheet = openAt(1);
    const SheetPage& page = sheet->compilerPage();
    EXPECT_EQ(page.field(kCompiler).selectedText(), kCompilerNames[15]);
    EXPECT_EQ(page.field(kFormat).selectedText(), "IEEE-695");
    ASSERT_TRUE(pressOk(*sheet));
    EXPECT_EQ(key("OTHER", "FMT"), "5");
    EXPECT_EQ(key("OTHER", "OMF"), "15");
}

// Stored OMF numbers index kCompilerNames, while select takes the position in the list shown: the
// list holds names 14 and 15, so position 1 is stored as 15. Formats work alike, with position 1
// meaning ELF/DWARF2.0, stored as 3.
TEST_F(InitSheetTest, TheFormatListFollowsTheCompiler) {
    write("OTHER", "OMF", "15");
    write("OTHER", "FMT", "3");
    auto sheet = openAt(1);
    CompilerPage& page = sheet->compilerPage();
    EXPECT_EQ(page.field(kCompiler).items,
              (std::vector<std::string>{std::string(kCompilerNames[14]), std::string(kCompilerNames[15])}));
    EXPECT_EQ(page.field(kFormat).items, (std::vector<std::string>{"IEEE-695", "ELF/DWARF2.0"}));
    EXPECT_EQ(page.field(kFormat).selectedText(), "ELF/DWARF2.0");
    // The IEEE-695 compiler offers its one format.
    ASSERT_TRUE(page.select(kCompiler, 0));
    EXPECT_EQ(page.field(kFormat).items, (std::vector<std::string>{"IEEE-695"}));
    EXPECT_EQ(page.chosenFormat(), kFormatIeee);
    // Back to the ELF compiler: what was chosen just before comes back.
    ASSERT_TRUE(page.select(kCompiler, 1));
    EXPECT_EQ(page.chosenFormat(), kFormatIeee);
    ASSERT_TRUE(page.select(kFormat, 1));
    // Selecting the same compiler again must not lose the ELF choice just made.
    ASSERT_TRUE(page.select(kCompiler, 1));
    EXPECT_EQ(page.chosenFormat(), kFormatElf);
    ASSERT_TRUE(pressOk(*sheet));
    EXPECT_EQ(key("OTHER", "OMF"), "15");
    EXPECT_EQ(key("OTHER", "FMT"), "3");
}

// OMF 3 is outside the two compilers offered. The selection is then -1 and not a substitute, while
// the format still reads IEEE-695 from the stored 5.
TEST_F(InitSheetTest, ACompilerTheListDoesNotOfferHasNoSelection) {
    write("OTHER", "OMF", "3");
    write("OTHER", "FMT", "5");
    auto sheet = openAt(1);
    EXPECT_EQ(sheet->compilerPage().field(kCompiler).selected, -1);
    EXPECT_EQ(sheet->compilerPage().field(kFormat).selectedText(), "IEEE-695");
}

TEST_F(InitSheetTest, TemporaryFolderFollowsOnDemandAndIsStoredAsChosen) {
    // TMPDIR belongs to the whole process, so its old value is copied before setenv, which may
    // invalidate the pointer getenv returned. The end of the test restores it, or removes the
    // variable when it was not set.
    const char* previous = std::getenv("TMPDIR");
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", "/var/tmp/qelvar test", 1);
    auto sheet = openAt(1);
    CompilerPage& page = sheet->compilerPage();
    EXPECT_EQ(page.field(kTempFolder).text, "/var/tmp/qelvar test");
    EXPECT_FALSE(page.field(kTempFolder).enabled);
    EXPECT_FALSE(page.field(kTempRefer).enabled);
    ASSERT_TRUE(page.setChecked(kOnDemand, true));
    EXPECT_TRUE(page.field(kTempFolder).enabled);
    EXPECT_TRUE(page.field(kTempRefer).enabled);
    ASSERT_TRUE(pressOk(*sheet));
    EXPECT_EQ(key("OTHER", "ONDEMAND"), "1");
    EXPECT_EQ(key("INIT", "TEMP"), "/var/tmp/qelvar test");
    if (previous) {
        ::setenv("TMPDIR", saved.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
}

// The sheet is confirmed without going to the run mode page. Its three keys must come out as they
// went in, so OK may not write that page's defaults over them.
TEST_F(InitSheetTest, AnUnvisitedRunModePageKeepsItsKeys) {
    write("RUNMODE", "MODE", "1");
    write("RUNMODE", "TIME", "2500");
    write("RUNMODE", "STAT", "1");
    InitSheet sheet(false, noPorts);
    sheet.open(*presenter_);
    ASSERT_TRUE(pressOk(sheet));
    EXPECT_EQ(key("RUNMODE", "MODE"), "1");
    EXPECT_EQ(key("RUNMODE", "TIME"), "2500");
    EXPECT_EQ(key("RUNMODE", "STAT"), "1");
    EXPECT_EQ(key("OTHER", "HIDE"), "0");
}

// 500 to 5000 is accepted, both ends included. The form of the text counts too: "1e3" would be
// 1000, inside the range, and is still refused.
TEST_F(InitSheetTest, SamplingPeriodsTheCoreWouldIgnoreAreRefused) {
    const std::pair<const char*, bool> cases[] = {
        {"50", false}, {"300", false}, {"499", false}, {"5001", false}, {"", false},
        {"1e3", false}, {"500", true}, {"5000", true},
    };
    for (const auto& [period, accepted] : cases) {
        auto sheet = openAt(2);
        ASSERT_TRUE(sheet->runModePage().setText(kPeriod, period));
        const auto refusal = sheet->ok();
        EXPECT_EQ(!refusal, accepted) << period;
        if (refusal) {
            EXPECT_EQ(refusal->page, 2u);
            EXPECT_EQ(refusal->field, kPeriod);
        }
    }
    // The accepted period reached the core at once.
    EXPECT_EQ(core<std::int32_t (*)()>("ENV_Get_CheckRunSampling")(), 5000);
    EXPECT_EQ(key("RUNMODE", "TIME"), "5000");
}

// Checking free run clears sampling and disables the period, yet the period keeps its text: the
// test ends with MODE 1 and TIME 800 stored together.
TEST_F(InitSheetTest, FreeRunDisablesThePeriodAndIsSaved) {
    auto sheet = openAt(2);
    RunModePage& page = sheet->runModePage();
    EXPECT_TRUE(page.field(kSampling).checked);
    EXPECT_FALSE(page.field(kStatus).visible);
    ASSERT_TRUE(page.setChecked(kFreeRun, true));
    EXPECT_FALSE(page.field(kSampling).checked);
    EXPECT_FALSE(page.field(kPeriod).enabled);
    // A refused page cannot be left for another one either.
    ASSERT_TRUE(page.setChecked(kSampling, true));
    ASSERT_TRUE(page.setText(kPeriod, "100"));
    // A value here is a refusal: 100 is below 500, so the sheet stays on page 2.
    EXPECT_TRUE(sheet->selectPage(0, *presenter_).has_value());
    EXPECT_EQ(sheet->activePage(), 2u);
    ASSERT_TRUE(page.setText(kPeriod, "800"));
    ASSERT_TRUE(page.setChecked(kFreeRun, true));
    ASSERT_TRUE(pressOk(*sheet));
    EXPECT_EQ(key("RUNMODE", "MODE"), "1");
    EXPECT_EQ(key("RUNMODE", "TIME"), "800");
}

TEST_F(InitSheetTest, ResumeSettingsGoThroughTheCore) {
    using WriteText = std::int32_t (*)(const char*);
    using WriteInt = std::int32_t (*)(std::int32_t);
    // The starting values are written with the core's exports and not with write, and the changed
    // values are read back the same way, so the test does not depend on how the core stores them.
    core<WriteText>("ENV_Write_ScriptInitFile")("/home/u/start.scr");
    core<WriteInt>("ENV_Write_Resume")(0);
    core<WriteInt>("ENV_Write_AutoLoad")(1);
    auto sheet = openAt(3);
    SheetPage& page = sheet->resumePage();
    EXPECT_EQ(page.field(kScriptFile).text, "/home/u/start.scr");
    EXPECT_FALSE(page.field(kResume).checked);
    EXPECT_TRUE(page.field(kAutoLoad).checked);
    presenter_->queueFile("/home/u/other.scr");
    ASSERT_TRUE(page.press(kScriptRefer, *presenter_));
    EXPECT_EQ(presenter_->fileChoices.back().title, "Select Script File");
    ASSERT_TRUE(page.setChecked(kResume, true));
    ASSERT_TRUE(page.setChecked(kAutoLoad, false));
    ASSERT_TRUE(pressOk(*sheet));
    std::array<char, 1024> path{};
    core<std::int32_t (*)(char*)>("ENV_Get_ScriptInitFile")(path.data());
    EXPECT_STREQ(path.data(), "/home/u/other.scr");
    // -1 is neither answer, so a reader that leaves its argument alone would show up.
    std::int32_t value = -1;
    core<std::int32_t (*)(std::int32_t*)>("ENV_Read_Resume")(&value);
    EXPECT_EQ(value, 1);
    core<std::int32_t (*)(std::int32_t*)>("ENV_Read_AutoLoad")(&value);
    EXPECT_EQ(value, 0);
}

// VqbOnEnvInit shows the sheet and the queued script acts on it: the first ends with OK, the
// second sets the same flag and returns false to cancel. HIDE is put back to 0 in between, so that
// a write by the cancelled sheet would be seen.
TEST_F(InitSheetTest, NextHideIsWrittenOnOkOnly) {
    presenter_->queue([](PropertySheet& sheet) {
        sheet.setNextHide(true);
        return pressOk(sheet);
    });
    VqbOnEnvInit();
    EXPECT_EQ(key("OTHER", "HIDE"), "1");
    write("OTHER", "HIDE", "0");
    presenter_->queue([](PropertySheet& sheet) {
        sheet.setNextHide(true);
        return false;
    });
    VqbOnEnvInit();
    EXPECT_EQ(key("OTHER", "HIDE"), "0");
    EXPECT_EQ(presenter_->shown, (std::vector<std::string>{"Init", "Init"}));
}

TEST_F(InitSheetTest, HelpPassesThePageContext) {
    auto sheet = openAt(2);
    sheet->help();
    ASSERT_TRUE(sheet->selectPage(0, *presenter_) == std::nullopt);
    sheet->help();
    // The help context arrives in the percent field of the recorded call. The order follows the
    // calls: 2600 for page 2, then 2500 for page 0.
    const auto help = ui_->callsOf(ui::UiCall::Kind::Help);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].percent, 2600);
    EXPECT_EQ(help[1].percent, 2500);
}

// The run state decides whether the clock goes to the core. Here it must not, although OK still
// stores the divided clock, 20 / 1 = 20.000000.
TEST_F(InitSheetTest, FromTheMenuWhileTheTargetRunsOnlyTheClockChoiceIsSet) {
    host::runStateCache().beforeViews(1001);
    write("INIT", "TIMERESOURCE", "1");
    write("INIT", "MCUCYCLE_MHZ", "20");
    write("INIT", "MCUCYCLE_DIVIDED", "1");
    using GetRclk = double (*)();
    auto* getRclk = core<GetRclk>("IN2_Get_RCLK");
    const double before = getRclk ? getRclk() : 0;
    presenter_->queue(pressOk);
    VqbOnEnvInit();
    EXPECT_EQ(key("INIT", "MCUCYCLE"), "20.000000");
    // Neither the time-count resource nor its clock reached the core (a call
    // the core cannot answer would have shown the binder's message).
    if (getRclk) {
        EXPECT_EQ(getRclk(), before);
    }
    EXPECT_TRUE(messages().empty()) << messages().front();
    // The run state is reached through a free function and is not a member of the fixture, so the
    // test that set it also resets it.
    host::runStateCache().reset();
}

TEST_F(InitSheetTest, FromTheMenuWhileTheTargetIsStoppedTheClockReachesTheCore) {
    host::runStateCache().beforeViews(1002);
    write("INIT", "TIMERESOURCE", "1");
    write("INIT", "MCUCYCLE", "12.5");
    // This script returns true without calling pressOk, and the clock expected in the core is the
    // stored 12.5 as it stands.
    presenter_->queue([](PropertySheet&) { return true; });
    VqbOnEnvInit();
    if (auto* getRclk = core<double (*)()>("IN2_Get_RCLK")) {
        EXPECT_EQ(getRclk(), 12.5);
    } else {
        // A core without the clock exports: the binder names the first one missing.
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().back(), "Can not get the address of the function IN2_Put_RCLK.");
    }
    host::runStateCache().reset();
}

}  // namespace
}  // namespace qel::targetgui::test

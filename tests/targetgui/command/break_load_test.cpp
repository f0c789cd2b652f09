/*
 * Runs command lines against a simulated target and checks their result (1 done, 0 refused), the
 * error number they leave and the text they print. The fixtures built on SimCommandTest differ in
 * what they prepare: an empty breakpoint table, a compiled program with its images, or a simulator
 * started with other options. Printed text gathers until takeOutput() hands it over, so an
 * expected string covers the commands since the call before. Where a command changes memory,
 * registers or stored settings, the tests also read these back.
 */
#include "sim_command_fixture.h"

#include "host/frame/download/recent_downloads.h"
#include "host/frame/profile/profile_functions.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qel::test {
namespace {

using targetgui::core;

// The core keeps its breakpoint table across links; each test starts empty.
class BreakCommandTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // looked for here before the core is used.
        if (HasFatalFailure()) return;
        core().IN1_All_Reset_BP();
        clearError();
    }
};

TEST_F(BreakCommandTest, ListingMarksDisabledEntriesAndClearsTheEndOfTableError) {
    // Without an address the command lists the table, and an empty table is answered with 0 and
    // error 6604.
    EXPECT_EQ(run("sb"), 0);
    EXPECT_EQ(error(), 6604u);
    EXPECT_EQ(run("sb 3000"), 1) << error();
    EXPECT_EQ(run("sb 3010"), 1) << error();
    EXPECT_EQ(run("sbd 3010"), 1) << error();
    clearError();
    EXPECT_EQ(run("sb"), 1) << error();
    // A listing that found entries must not leave behind the 6604 that an empty table gives.
    EXPECT_EQ(error(), 0u);
    EXPECT_EQ(takeOutput(), "   003000\n * 003010\n");
    // Setting an enabled one again changes nothing; enabling a disabled one
    // enables it in place.
    EXPECT_EQ(run("sb 3000"), 1) << error();
    EXPECT_EQ(run("sbe 3010"), 1) << error();
    EXPECT_EQ(run("sb"), 1) << error();
    EXPECT_EQ(takeOutput(), "   003000\n   003010\n");
}

TEST_F(BreakCommandTest, EachClearDisableAndEnableForm) {
    // Enabling where there is none sets one; disabling where there is none
    // does nothing.
    EXPECT_EQ(run("sbe 4000"), 1) << error();
    EXPECT_EQ(run("sbd 5000"), 1) << error();
    EXPECT_EQ(run("sb"), 1) << error();
    EXPECT_EQ(takeOutput(), "   004000\n");
    // Clearing is stricter than disabling: with no breakpoint at the address it fails, where sbd
    // above succeeded.
    EXPECT_EQ(run("sbc 6000"), 0);
    EXPECT_EQ(error(), 6604u);
    EXPECT_EQ(run("sb 4010"), 1) << error();
    EXPECT_EQ(run("sbda"), 1) << error();
    EXPECT_EQ(run("sb"), 1) << error();
    EXPECT_EQ(takeOutput(), " * 004000\n * 004010\n");
    EXPECT_EQ(run("sbea"), 1) << error();
    EXPECT_EQ(run("sbc 4000"), 1) << error();
    EXPECT_EQ(run("sb"), 1) << error();
    EXPECT_EQ(takeOutput(), "   004010\n");
    EXPECT_EQ(run("sbca"), 1) << error();
    EXPECT_EQ(run("sb"), 0);
    EXPECT_EQ(error(), 6604u);
    // Wrong argument counts: the forms for the whole table take none, sbc and sbd need an address,
    // and sbe and sb refuse a second one.
    for (const char* line : {"sbca 1", "sbda 1", "sbea 1", "sbc", "sbd", "sbe 1, 2", "sb 1, 2"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2600u) << line;
    }
}

TEST_F(BreakCommandTest, GoProgramBreakAndWaitStopAtTheGivenAddress) {
    // Each NOP takes one byte, so THERE lies at 003002, the break address used below. The loop
    // after it keeps the program from running on into other memory if the break is missed.
    assemble(0x3000, {"START: NOP", "       NOP", "THERE: NOP", "LOOP:  JMP.B LOOP"});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Put_PC(0x3000), 1);
    clearError();
    // An empty start runs from the PC.
    EXPECT_EQ(run("gpb , 3002"), 1) << error();
    EXPECT_EQ(run("wait"), 1) << error();
    std::uint32_t pc = 0;
    ASSERT_EQ(core().IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, 0x3002u);
    // A single argument is refused: the break address has to be given, even where the start is
    // left empty.
    EXPECT_EQ(run("gpb 3000"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("wait trace"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("wait later"), 0);
    EXPECT_EQ(error(), 2600u);
}

// Downloads and uploads of files made by real tools: gcc -m32 for the
// program, objcopy for its S-record and HEX images.
class LoadCommandTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(ini_) << "[OTHER]\nFMT=3\nOMF=15\n";
        std::ofstream(folder_ / "prog.c") << "int counter = 5;\nint main(void) { return counter; }\n";
        // Only .text, linked at 0x10000, goes into the images. text.bin is the same section as
        // bare bytes and gives the tests what they expect to find in memory. The steps are joined
        // with &&, so one that fails makes the whole command fail.
        const std::string compile =
            "cd '" + folder_.string() +
            "' && gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static -Wl,-Ttext=0x10000 "
            "-Wl,--build-id=none prog.c -o prog.elf 2>/dev/null && objcopy -O srec -j .text prog.elf "
            "prog.mot && objcopy -O ihex --set-start 0 -j .text prog.elf prog.hex && objcopy -O binary -j .text "
            "prog.elf text.bin";
        if (std::system(compile.c_str()) != 0) FAIL() << "gcc -m32 or objcopy is not usable";
        std::ifstream in(folder_ / "text.bin", std::ios::binary);
        text_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(text_.empty());
    }
    std::vector<std::uint8_t> text() const { return {text_.begin(), text_.end()}; }
    // Zeroes the program's range between two downloads, so that a matching comparison can only
    // come from the later one.
    void wipe() { poke(0x10000, std::vector<std::uint8_t>(text_.size(), 0)); }

    std::string text_;
};

TEST_F(LoadCommandTest, ImagesAndProgramsDownloadWithTheirMessages) {
    EXPECT_EQ(run("lm prog.mot"), 1) << error();
    EXPECT_EQ(peek(0x10000, static_cast<std::uint32_t>(text_.size())), text());
    wipe();
    EXPECT_EQ(run("lh prog.hex"), 1) << error();
    EXPECT_EQ(peek(0x10000, static_cast<std::uint32_t>(text_.size())), text());
    wipe();
    EXPECT_EQ(run("load prog.elf"), 1) << error();
    EXPECT_EQ(peek(0x10000, static_cast<std::uint32_t>(text_.size())), text());
    EXPECT_EQ(run("ls prog.elf"), 1) << error();
    EXPECT_EQ(takeOutput(),
              "\"prog.mot\"  Load(mot) OK!\n\"prog.hex\"  Load(hex) OK!\n\"prog.elf\"  Load OK!\n"
              "\"prog.elf\"  Load(symbol) OK!\n");
    std::uint32_t counter = 0;
    // Shows that the symbols arrived: the name must be found, while its value is not compared.
    EXPECT_EQ(core().LOAD_SymToVal(1, "counter", &counter), 1);
}

TEST_F(LoadCommandTest, NamesWithoutExtensionGetTheCommandsDefault) {
    std::filesystem::copy_file(folder_ / "prog.mot", folder_ / "image.mot");
    EXPECT_EQ(run("lm image"), 1) << error();
    EXPECT_EQ(takeOutput(), "\"image.mot\"  Load(mot) OK!\n");
    // An extension in capitals is kept and still chooses S-records or HEX.
    std::filesystem::copy_file(folder_ / "prog.hex", folder_ / "IMAGE.HEX");
    wipe();
    // The message follows the command and the reading follows the extension: a HEX file loaded
    // with lm still reports "mot", yet its bytes must arrive correctly.
    EXPECT_EQ(run("lm IMAGE.HEX"), 1) << error();
    EXPECT_EQ(takeOutput(), "\"IMAGE.HEX\"  Load(mot) OK!\n");
    EXPECT_EQ(peek(0x10000, static_cast<std::uint32_t>(text_.size())), text());
    // "prog" becomes prog.xvn, which does not exist.
    EXPECT_EQ(run("load prog"), 0);
    EXPECT_NE(error(), 0u);
    // A download that failed prints no message; only the error number tells of it.
    EXPECT_EQ(takeOutput(), "");
    EXPECT_EQ(run("load"), 0);
    EXPECT_EQ(error(), 2600u);
}

TEST_F(LoadCommandTest, UploadsReadBackByteForByte) {
    poke(0x20000, text());
    // The end lies one below the start, which is refused with an error of its own, 6610.
    EXPECT_EQ(run("um 20000, 1ffff, up"), 0);
    EXPECT_EQ(error(), 6610u);
    char range[64];
    // The end address is inclusive, hence the -1: 32 bytes from 20000 give "20000, 2001f".
    std::snprintf(range, sizeof range, "20000, %zx", 0x20000 + text_.size() - 1);
    EXPECT_EQ(run(std::string("um ") + range + ", up"), 1) << error();
    EXPECT_EQ(run(std::string("uh ") + range + ", UP.HEX"), 1) << error();
    // uh adds .hex even to a name that already ends in .HEX, unlike lm, which keeps such a name as
    // it is.
    EXPECT_EQ(takeOutput(), "\"up.mot\"  Upload(mot) OK!\n\"UP.HEX.hex\"  Upload(hex) OK!\n");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "UP.HEX.hex"));
    // The uploaded files carry their addresses, so the download needs none and must refill the
    // range zeroed here.
    poke(0x20000, std::vector<std::uint8_t>(text_.size(), 0));
    EXPECT_EQ(run("lm up.mot"), 1) << error();
    EXPECT_EQ(peek(0x20000, static_cast<std::uint32_t>(text_.size())), text());
    poke(0x20000, std::vector<std::uint8_t>(text_.size(), 0));
    EXPECT_EQ(run("lh UP.HEX.hex"), 1) << error();
    EXPECT_EQ(peek(0x20000, static_cast<std::uint32_t>(text_.size())), text());
}

TEST_F(LoadCommandTest, ReloadDownloadsTheNewestRecentEntryAgain) {
    auto& recent = host::recentDownloads();
    // The list is shared by the whole process, so it is emptied before the test and again at its
    // end.
    recent.clear();
    EXPECT_EQ(run("reload"), 1) << error();  // nothing to reload
    recent.SetSize(4);
    recent.Add((folder_ / "prog.mot").c_str(), 6);
    ASSERT_EQ(recent.size(), 1) << recent.maximum();
    EXPECT_EQ(run("reload"), 1) << error();
    EXPECT_EQ(peek(0x10000, static_cast<std::uint32_t>(text_.size())), text());
    EXPECT_EQ(run("reload 1"), 0);
    EXPECT_EQ(error(), 2600u);
    recent.clear();
}

class TargetSettingTest : public SimCommandTest {};

TEST_F(TargetSettingTest, WatchdogSettingIsStoredAndShown) {
    EXPECT_EQ(run("wdt"), 1) << error();
    EXPECT_EQ(run("wdt use"), 1) << error();
    EXPECT_EQ(run("wdt"), 1) << error();
    // One line for each of the three commands, as setting the value shows it too. "Use" is padded
    // to the six characters of "NotUse".
    EXPECT_EQ(takeOutput(), "WatchDogTimer: NotUse\nWatchDogTimer: Use   \nWatchDogTimer: Use   \n");
    EXPECT_EQ(AfxGetProfileInt("PARLEX", "WDT", 0, nullptr), 1u);
    EXPECT_EQ(run("wdt NotUse"), 1) << error();
    EXPECT_EQ(takeOutput(), "WatchDogTimer: NotUse\n");
    EXPECT_EQ(run("wdt maybe"), 0);
    EXPECT_EQ(error(), 2600u);
}

TEST_F(TargetSettingTest, TimeCountResourceSetsTheCountClock) {
    // The clock shown is the frequency divided by the last argument: 20 / 2 = 10 MHz. The quotient
    // and both of its parts are stored under keys of their own.
    EXPECT_EQ(run("_timecntres mcu, 20, 2"), 1) << error();
    EXPECT_EQ(takeOutput(), "Time Count Resource: MCU Clock [ 10.000000 MHz]\n");
    EXPECT_EQ(AfxGetProfileString("INIT", "MCUCYCLE", ""), "10.000000");
    EXPECT_EQ(AfxGetProfileString("INIT", "MCUCYCLE_MHZ", ""), "20.000000");
    EXPECT_EQ(AfxGetProfileString("INIT", "MCUCYCLE_DIVIDED", ""), "2");
    EXPECT_EQ(run("_timecntres"), 1) << error();
    EXPECT_EQ(takeOutput(), "Time Count Resource: MCU Clock [ 10.000000 MHz]\n");
    EXPECT_EQ(run("_timecountresource EMU"), 1) << error();
    EXPECT_EQ(takeOutput(), "Time Count Resource: Emulator Clock\n");
    // The default 9 differs from the expected 0, so a 0 proves that the key was really written.
    EXPECT_EQ(AfxGetProfileInt("INIT", "TIMERESOURCE", 9, nullptr), 0u);
    EXPECT_EQ(AfxGetProfileString("INIT", "MCUCYCLE", "x"), "");
    EXPECT_EQ(core().IN2_Get_RCLK(), 16.0);
    // Refused in turn: a frequency of zero, trailing letters after either number, a divisor of
    // zero, an argument after emu, mcu without its frequency, an unknown resource and one argument
    // too many.
    for (const char* line : {"_timecntres mcu, 0", "_timecntres mcu, 20x", "_timecntres mcu, 20, 2x",
                             "_timecntres mcu, 20, 0", "_timecntres emu, 1", "_timecntres mcu",
                             "_timecntres x", "_timecntres mcu, 1, 2, 3"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2600u) << line;
    }
}

TEST_F(TargetSettingTest, MapAreasAndTheirRefusals) {
    // Area numbers outside the range, here 5 and 0, have error 2612; an unknown or absent area
    // type is a plain argument error, 2600.
    EXPECT_EQ(run("map 5, ext"), 0);
    EXPECT_EQ(error(), 2612u);
    EXPECT_EQ(run("map 0, ext"), 0);
    EXPECT_EQ(error(), 2612u);
    EXPECT_EQ(run("map 1, outside"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(run("map 1"), 0);
    EXPECT_EQ(error(), 2600u);
    clearError();
    EXPECT_EQ(run("map 1, Ext"), 1) << error();
    EXPECT_EQ(run("map"), 1) << error();
    const std::string listed = takeOutput();
    // Only the 18 characters of the first line are compared, so the test does not depend on how
    // the other areas are listed.
    EXPECT_EQ(listed.substr(0, 18), "Area 1   EXTERNAL\n") << listed;
}

}  // namespace
}  // namespace qel::test

namespace qel::test {
namespace {

// An emulator drops its software breakpoints when an area is remapped.
class EmulatorMapTest : public SimCommandTest {
protected:
    std::vector<std::string> simOptions() const override { return {"--tcp", "0", "--kind", "2"}; }
};

TEST_F(EmulatorMapTest, ARemapThatDropsBreakpointsDropsThemHereToo) {
    // This fixture does not empty the breakpoint table in its SetUp, so the test does it here and
    // at its end; the table would otherwise pass into the next test.
    core().IN1_All_Reset_BP();
    ASSERT_EQ(run("sb 3000"), 1) << error();
    // One breakpoint on each side of the area's end at 040000: 003000 lies below it, 200000 above.
    ASSERT_EQ(run("sb 200000"), 1) << error();
    clearError();
    EXPECT_EQ(run("map 1, ext"), 1) << error();
    // Area 1 is the first 256 KB: the breakpoint there goes, the other stays.
    const auto boxes = ui_->callsOf(ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Remove Area 1 S/W Break Point(s)."), std::string::npos) << boxes[0].text;
    EXPECT_EQ(run("sb"), 1) << error();
    EXPECT_EQ(takeOutput(), "   200000\n");
    EXPECT_EQ(run("map"), 1) << error();
    EXPECT_EQ(takeOutput().substr(0, 18), "Area 1   EXTERNAL\n");
    // Without breakpoints in it the area is remapped without a notice.
    EXPECT_EQ(run("map 1, int"), 1) << error();
    // The recorded calls add up over the test, so a count still at 1 means that no second notice
    // came.
    EXPECT_EQ(ui_->callsOf(ui::UiCall::Kind::MessageBox).size(), 1u);
    core().IN1_All_Reset_BP();
}

}  // namespace
}  // namespace qel::test

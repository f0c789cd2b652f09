// The MCU page: what it shows for the stored settings, what it refuses when
// it is left, and what its OK writes.
#include "settings_fixture.h"
#include "host/frame/profile/profile_functions.h"
#include "targetgui/settings/init_sheet.h"
#include "targetgui/settings/port_settings.h"
#include "targetgui/settings/settings_store.h"

#include <filesystem>
#include <map>

namespace qel::targetgui::test {
namespace {

using namespace mcu;

// runPage builds a fresh sheet, lets the script edit the MCU page and confirms it. True means OK
// went through and refused_ is 0; otherwise refused_ holds the field the refusal names. Text typed
// in a refused run is gone in the next, because only an accepted OK stores it.
class McuPageTest : public SettingsTest {
protected:
    // Opens the Init sheet at start-up and runs the script on its MCU page.
    bool runPage(const std::function<void(McuPage&)>& edit, McuPage::PortLister ports = noPorts,
                 bool owned = false) {
        InitSheet sheet(owned, std::move(ports));
        sheet.open(*presenter_);
        edit(sheet.mcuPage());
        const auto refusal = sheet.ok();
        refused_ = refusal ? refusal->field : 0;
        return !refusal;
    }
    int refused_ = 0;
};

// 16.5 divided by 2 is 8.25, stored in MCUCYCLE beside the undivided clock and the divider. Both
// frequencies are written with six decimals, however many the input had.
TEST_F(McuPageTest, ClockIsDividedAndWrittenInItsFourForms) {
    write("INIT", "TIMERESOURCE", "1");
    write("INIT", "MCUCYCLE_MHZ", "16.5");
    write("INIT", "MCUCYCLE_DIVIDED", "2");
    ASSERT_TRUE(runPage([](McuPage&) {}));
    EXPECT_EQ(key("INIT", "TIMERESOURCE"), "1");
    EXPECT_EQ(key("INIT", "MCUCYCLE"), "8.250000");
    EXPECT_EQ(key("INIT", "MCUCYCLE_MHZ"), "16.500000");
    EXPECT_EQ(key("INIT", "MCUCYCLE_DIVIDED"), "2");
}

// A divider of 0 cannot be divided by; it counts as 1, both in the division and in the key written
// back.
TEST_F(McuPageTest, ADividerBelowOneIsWrittenAsOne) {
    write("INIT", "TIMERESOURCE", "1");
    write("INIT", "MCUCYCLE_MHZ", "10");
    write("INIT", "MCUCYCLE_DIVIDED", "0");
    ASSERT_TRUE(runPage([](McuPage&) {}));
    EXPECT_EQ(key("INIT", "MCUCYCLE"), "10.000000");
    EXPECT_EQ(key("INIT", "MCUCYCLE_DIVIDED"), "1");
}

// With no TIMERESOURCE stored the page counts as having no clock. The old 8 goes, and the three
// clock keys are present with empty text instead of being deleted.
TEST_F(McuPageTest, WithoutAClockTheClockKeysAreEmptied) {
    write("INIT", "MCUCYCLE", "8");
    ASSERT_TRUE(runPage([](McuPage&) {}));
    EXPECT_EQ(key("INIT", "TIMERESOURCE"), "0");
    EXPECT_EQ(key("INIT", "MCUCYCLE"), "");
    EXPECT_EQ(key("INIT", "MCUCYCLE_MHZ"), "");
    EXPECT_EQ(key("INIT", "MCUCYCLE_DIVIDED"), "");
}

// The length limit counts characters, not size, so 1.00000000 is refused for its ten although its
// value is 1. Blank text is accepted like an empty one, and inf and nan are refused though the
// standard number conversions read them.
TEST(ClockTextTest, OnlyPositiveNumbersOfNineCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},       {" 8 ", true},      {"16.5", true},      {"123456789", true}, {"0", false},
        {"-3", false},    {"12MHz", false},   {"1234567890", false}, {"1.00000000", false},
        {"inf", false},   {"nan", false},     {"   ", true},
    };
    for (const auto& [text, accepted] : cases) EXPECT_EQ(acceptableClockText(text), accepted) << '"' << text << '"';
}

TEST_F(McuPageTest, ARefusedClockKeepsThePageWithTheClockField) {
    write("INIT", "TIMERESOURCE", "1");
    write("INIT", "MCUCYCLE_MHZ", "12MHz");
    EXPECT_FALSE(runPage([](McuPage&) {}));
    EXPECT_EQ(refused_, kClock);
    EXPECT_EQ(ui_->beeps(), 1);
    // IF is still absent: a refusal for one field keeps the link settings from being written too.
    EXPECT_FALSE(key("PARLEX", "IF"));
}

// The address is checked before the port. The second run still lacks the port, and the third has
// to type the address again. LANPORT is stored as typed, here the hexadecimal 1f90.
TEST_F(McuPageTest, EmptyLanFieldsAreRefusedInTurn) {
    write("INIT", "USE_EM9300", "1");
    write("PARLEX", "IF", "2");
    EXPECT_FALSE(runPage([](McuPage&) {}));
    EXPECT_EQ(refused_, kIpAddress);
    EXPECT_FALSE(runPage([](McuPage& page) { page.setText(kIpAddress, "10.0.0.2"); }));
    EXPECT_EQ(refused_, kLanPort);
    EXPECT_TRUE(runPage([](McuPage& page) {
        page.setText(kIpAddress, "10.0.0.2");
        page.setText(kLanPort, "1f90");
    }));
    EXPECT_EQ(key("PARLEX", "IF"), "2");
    EXPECT_EQ(key("PARLEX", "IPADDR"), "10.0.0.2");
    EXPECT_EQ(key("PARLEX", "LANPORT"), "1f90");
}

// USE_EM9300 selects the emulator layout and IF 3 the LPT link, so the LPT fields show, the serial
// port and IP address are hidden, and the stored 278 appears as the list item 278h. The first
// constructor argument tells start-up from the menu: the target field is enabled with true and
// disabled with false.
TEST_F(McuPageTest, EmulatorLayoutShowsTheStoredLinkAndTargetOnlyFromTheMenu) {
    write("INIT", "USE_EM9300", "1");
    write("PARLEX", "IF", "3");
    write("PARLEX", "EPPIOADDR", "278");
    InitSheet startup(false, noPorts);
    startup.open(*presenter_);
    const McuPage& page = startup.mcuPage();
    EXPECT_TRUE(page.emulatorLayout());
    EXPECT_TRUE(page.field(kLpt).checked);
    EXPECT_TRUE(page.field(kLptMode).visible);
    EXPECT_TRUE(page.field(kLptAddress).visible);
    EXPECT_EQ(page.field(kLptAddress).selectedText(), "278h");
    EXPECT_FALSE(page.field(kPort).visible);
    EXPECT_FALSE(page.field(kIpAddress).visible);
    EXPECT_FALSE(page.field(kMonitorDebug).visible);
    EXPECT_FALSE(page.field(kTarget).enabled);
    EXPECT_FALSE(page.field(kClock).enabled);
    EXPECT_TRUE(page.field(kClock).visible);

    InitSheet menu(true, noPorts);
    menu.open(*presenter_);
    EXPECT_TRUE(menu.mcuPage().field(kTarget).enabled);
}

// Without USE_EM9300 the page takes the monitor layout. The stored IF 2 asks for LAN, which is
// disabled here, so the serial link is checked in its place.
TEST_F(McuPageTest, MonitorLayoutForcesSerialWithoutUsbAndHidesTheClock) {
    write("PARLEX", "IF", "2");
    InitSheet sheet(false, noPorts);
    sheet.open(*presenter_);
    McuPage& page = sheet.mcuPage();
    EXPECT_FALSE(page.emulatorLayout());
    EXPECT_TRUE(page.field(kSerial).checked);
    EXPECT_FALSE(page.field(kUsb).enabled);
    EXPECT_FALSE(page.field(kParallel).enabled);
    EXPECT_FALSE(page.field(kLan).enabled);
    EXPECT_FALSE(page.field(kLpt).enabled);
    EXPECT_FALSE(page.field(kTarget).visible);
    EXPECT_FALSE(page.field(kClock).visible);
    EXPECT_FALSE(page.field(kDivider).visible);
    EXPECT_EQ(page.field(kGroup).text, "Monitor Debug");
    EXPECT_TRUE(page.field(kMonitorDebug).visible);
    EXPECT_TRUE(page.field(kMonitorDebug).enabled);
    // A disabled link cannot be chosen.
    EXPECT_FALSE(page.setChecked(kLan, true));
    EXPECT_EQ(ui_->beeps(), 1);
}

TEST_F(McuPageTest, MonitorLayoutWithUsbEnabledKeepsTheStoredUsbLink) {
    setDefinition({{"GENERAL", {{"EnableUSB", "1"}}}});
    write("PARLEX", "IF", "4");
    write("OTHER", "MonitorDebug", "1");
    InitSheet sheet(false, noPorts);
    sheet.open(*presenter_);
    McuPage& page = sheet.mcuPage();
    EXPECT_TRUE(page.field(kUsb).checked);
    EXPECT_TRUE(page.field(kUsb).enabled);
    // The stored choice is shown, but the box only counts for the serial link.
    EXPECT_TRUE(page.field(kMonitorDebug).checked);
    EXPECT_FALSE(page.field(kMonitorDebug).enabled);
    ASSERT_TRUE(pressOk(sheet));
    // The box was shown checked, but OK writes 0 because the link is USB, and it leaves
    // STOPEMULATOR unwritten.
    EXPECT_EQ(key("OTHER", "MonitorDebug"), "0");
    EXPECT_FALSE(key("OTHER", "STOPEMULATOR"));
}

// On the serial link the box does count: OK stores 1 and also writes STOPEMULATOR as 0. IF becomes
// 1 although the test stored nothing for it.
TEST_F(McuPageTest, MonitorDebugOnTheSerialLinkStopsNothingAtExit) {
    ASSERT_TRUE(runPage([](McuPage& page) { page.setChecked(kMonitorDebug, true); }));
    EXPECT_EQ(key("OTHER", "MonitorDebug"), "1");
    EXPECT_EQ(key("OTHER", "STOPEMULATOR"), "0");
    EXPECT_EQ(key("PARLEX", "IF"), "1");
}

TEST_F(McuPageTest, PortsAreListedAsTextAndTheChosenNameIsStored) {
    const auto ports = [] {
        std::vector<std::string> devices;
        for (int i = 1; i <= 10; ++i) devices.push_back("/dev/ttyS" + std::to_string(i));
        return devices;
    };
    InitSheet sheet(false, ports);
    sheet.open(*presenter_);
    McuPage& page = sheet.mcuPage();
    const auto& items = page.field(kPort).items;
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "/dev/ttyS1");
    EXPECT_EQ(items[1], "/dev/ttyS10");
    EXPECT_EQ(items[2], "/dev/ttyS2");
    // Sorting as text puts ttyS10 between ttyS1 and ttyS2. PORT therefore becomes 1, the place in
    // the sorted list and not the number in the name, while PortName keeps the device itself.
    // Speeds are stored as codes too, 1200 as 5.
    ASSERT_TRUE(page.selectText(kPort, "/dev/ttyS10"));
    ASSERT_TRUE(page.selectText(kSpeed, "1200"));
    ASSERT_TRUE(pressOk(sheet));
    EXPECT_EQ(key("PARLEX", "PORT"), "1");
    EXPECT_EQ(key("PARLEX", "PortName"), "/dev/ttyS10");
    EXPECT_EQ(key("PARLEX", "BAUDRATE"), "5");
}

TEST_F(McuPageTest, WithoutDevicesTheBuiltInNamesAndTheStoredSpeed) {
    write("PARLEX", "BAUDRATE", "9");
    InitSheet sheet(false, noPorts);
    sheet.open(*presenter_);
    const McuPage& page = sheet.mcuPage();
    EXPECT_EQ(page.field(kPort).items, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    // A speed no item carries selects the fastest.
    EXPECT_EQ(page.field(kSpeed).selectedText(), "38400");
}

// The speed the sheet shows for a stored BAUDRATE is the one the start-up
// connects at: the character the reader gives names that speed.
TEST_F(McuPageTest, TheSpeedShownIsTheSpeedTheStartUpConnectsAt) {
    // The core's speed for each character the reader may give.
    const std::map<char, std::string> speedOf{{'0', "9600"},  {'1', "19200"}, {'4', "38400"},
                                              {'E', "4800"},  {'F', "2400"},  {'G', "1200"}};
    for (const char* stored : {"", "0", "1", "2", "3", "4", "5"}) {
        // Deleting first makes the empty entry mean an absent key, not one with empty text. IF is
        // set to 1 below because the number stands for a speed character on the serial link; on
        // the parallel links it is an address.
        deleteIniKey("PARLEX", "BAUDRATE");
        if (*stored) write("PARLEX", "BAUDRATE", stored);
        write("PARLEX", "IF", "1");
        InitSheet sheet(false, noPorts);
        sheet.open(*presenter_);
        const std::string shown = sheet.mcuPage().field(kSpeed).selectedText();
        const char character = portNumberArgument(ReadPortSettings()).at(0);
        // An unknown character stops the test here, since at() below would throw for it. Stored 5,
        // for example, gives G, and the sheet must then show 1200.
        ASSERT_EQ(speedOf.count(character), 1u) << "BAUDRATE '" << stored << "' gives '" << character << "'";
        EXPECT_EQ(shown, speedOf.at(character)) << "BAUDRATE '" << stored << "'";
        if (!*stored) EXPECT_EQ(shown, "38400");
    }
}

// Pressing the button only puts the choice in the page: the field shows the bare name m32.mcu and
// MCU PATH is still absent. OK then writes the full path and the name into separate keys.
TEST_F(McuPageTest, TheChosenMcuFileIsKeptUntilOk) {
    const auto file = writeFile("m32.mcu", "0\n3FF\n");
    presenter_->queueFile(file.string());
    InitSheet sheet(false, noPorts);
    sheet.open(*presenter_);
    ASSERT_TRUE(sheet.mcuPage().press(kRefer, *presenter_));
    ASSERT_EQ(presenter_->fileChoices.size(), 1u);
    EXPECT_EQ(presenter_->fileChoices[0].title, "Select MCU File");
    EXPECT_EQ(presenter_->fileChoices[0].defaultExtension, "mcu");
    // No McuFiles folder beside the programs: the dialog opens where the
    // build put the simulated board's MCU file.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QELVAR_BIN_DIR) / "dulosim.mcu"));
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(QELVAR_BIN_DIR) / "McuFiles"));
    EXPECT_EQ(std::filesystem::path(presenter_->fileChoices[0].initialFolder),
              std::filesystem::path(AfxGetModuleDirectory()));
    EXPECT_EQ(sheet.mcuPage().field(kFileName).text, "m32.mcu");
    EXPECT_FALSE(key("MCU", "PATH"));
    ASSERT_TRUE(pressOk(sheet));
    EXPECT_EQ(key("MCU", "PATH"), file.string());
    EXPECT_EQ(key("MCU", "NAME"), "m32.mcu");
}

}  // namespace
}  // namespace qel::targetgui::test

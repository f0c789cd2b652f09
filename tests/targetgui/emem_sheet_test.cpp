// The emulation-memory sheet: the record it sends, its notices and checks,
// its read-only form, and sending the saved settings. The target side is a
// stand-in: the core's emulation-memory exports are not in this build's core
// yet.
#include "settings_fixture.h"
#include "targetgui/settings/emem_sheet.h"

namespace qel::targetgui::test {
namespace {

using namespace emem;

// Supplies the settings store, message capture and target log to the sheet tests; the packing
// tests need none of these and use plain TEST.
class EmemSheetTest : public SettingsTest {};

// The record is the monitor bank, a mode character, the number of used areas, then four area
// slots. Areas marked "No Use" are skipped rather than left as gaps, so the third area lands in
// the second slot and the remaining slots are zero.
TEST(EmemDataTest, UsedAreasArePackedInOrder) {
    EmemSettings settings{.processorMode = "Memory Expansion Mode",
                          .monitorBank = "F0",
                          .areas = {{{"10", "256KB", "INTERNAL"},
                                     {"20", "1MB", "No Use"},
                                     {"3c", "1MB", "EXTERNAL"},
                                     {"40", "256KB", "No Use"}}}};
    const auto words = packEmemData(settings);
    EXPECT_EQ(words[0], 0xF0u);
    EXPECT_EQ(words[1], static_cast<std::uint32_t>('1'));
    EXPECT_EQ(words[2], 2u);
    EXPECT_EQ(words[3], 0x10u | (std::uint32_t{'0'} << 16));
    // The bank is parsed as hex into the low half and the length character goes above it: "3c"
    // with "1MB" gives 0x3C | (0x31 << 16) = 0x31003C.
    EXPECT_EQ(words[4], 0x3Cu | (std::uint32_t{'1'} << 16));
    EXPECT_EQ(words[5], 0u);
    EXPECT_EQ(words[6], 0u);
}

// Unrecognised text is not rejected: the mode falls back to '0', an unparsable bank to 0, the
// length to the large code and the map to external. An area with an unknown map therefore still
// counts as used.
TEST(EmemDataTest, UnknownTextsCountAsExternalAndLarge) {
    EmemSettings settings{.processorMode = "Turbo Mode",
                          .monitorBank = "zz",
                          .areas = {{{"12345", "512KB", "ROM"}, {"0", "256KB", "No Use"}, {}, {}}}};
    // Marks the two value-initialised areas as unused, so the count of 1 comes from the first area
    // alone.
    settings.areas[2].map = "No Use";
    settings.areas[3].map = "No Use";
    const auto words = packEmemData(settings);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], static_cast<std::uint32_t>('0'));
    EXPECT_EQ(words[2], 1u);
    // The bank keeps its low 16 bits; the length code is "1".
    EXPECT_EQ(words[3], 0x2345u | (std::uint32_t{'1'} << 16));
    EXPECT_EQ(mapCharacter("ROM"), '1');
    EXPECT_EQ(mapCharacter("INTERNAL"), '0');
}

// Area 1 has no stored length and areas 2 and 4 no stored map, so this also covers the defaults:
// "256KB", packed as '0', and "No Use".
TEST_F(EmemSheetTest, SavedSettingsAreSentWithTheMapsOfTheUsedAreas) {
    write("EMEM", "ProcessorMode", "Microprocessor Mode");
    write("EMEM", "DebugMonitorAddress", "E0");
    write("EMEM", "Area1Map", "INTERNAL");
    write("EMEM", "Area1BankAddress", "8");
    write("EMEM", "Area3Map", "EXTERNAL");
    write("EMEM", "Area3Length", "1MB");
    write("EMEM", "Area3BankAddress", "C");
    write("EMEM", "NextHide", "1");
    auto sheet = makeSheet(false);
    EXPECT_EQ(sheet->applySavedSettings(), 1);
    ASSERT_EQ(log_.data.size(), 1u);
    EXPECT_EQ(log_.data[0][0], 0xE0u);
    EXPECT_EQ(log_.data[0][1], static_cast<std::uint32_t>('2'));
    EXPECT_EQ(log_.data[0][2], 2u);
    EXPECT_EQ(log_.data[0][3], 0x8u | (std::uint32_t{'0'} << 16));
    EXPECT_EQ(log_.data[0][4], 0xCu | (std::uint32_t{'1'} << 16));
    // Maps are numbered by position among the used areas, not by area number: area 3 is sent as
    // index 1.
    EXPECT_EQ(log_.maps, (std::vector<std::pair<std::int32_t, char>>{{0, '0'}, {1, '1'}}));
    EXPECT_EQ(key("EMEM", "NextHide"), "1");
    EXPECT_TRUE(messages().empty());
}

// Error 16230 from sending the record is replaced by message 30201. No map is sent after the
// failure, and NextHide goes back to "0" so that the sheet is shown next time.
TEST_F(EmemSheetTest, TheMonitorsArgumentErrorIsShownAsTheAllocationNotice) {
    write("EMEM", "NextHide", "1");
    log_.dataOk = false;
    log_.dataError = 16230;
    auto sheet = makeSheet(false);
    EXPECT_EQ(sheet->applySavedSettings(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("30201"), std::string::npos) << messages()[0];
    EXPECT_NE(messages()[0].find("Comfirm the emulation memory allocation"), std::string::npos) << messages()[0];
    EXPECT_EQ(key("EMEM", "NextHide"), "0");
    EXPECT_TRUE(log_.maps.empty());
}

// All four areas are used and the map at index 1 fails. The log holds the successful index 0 and
// the failed attempt, which makes two entries; indices 2 and 3 are not tried.
TEST_F(EmemSheetTest, AFailedMapStopsAndShowsTheNextSheet) {
    write("EMEM", "NextHide", "1");
    for (int area = 1; area <= 4; ++area) write("EMEM", "Area" + std::to_string(area) + "Map", "INTERNAL");
    log_.failMapAt = 1;
    auto sheet = makeSheet(false);
    EXPECT_EQ(sheet->applySavedSettings(), 0);
    EXPECT_EQ(log_.maps.size(), 2u);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(key("EMEM", "NextHide"), "0");
}

// Only area 2 is stored, so the other values checked are defaults. Field ids are consecutive per
// area, which makes kMap1 + 1 the map of area 2.
TEST_F(EmemSheetTest, PagesShowTheStoredSettingsAndTheInternalRom) {
    write("EMEM", "Area2Length", "1MB");
    write("EMEM", "Area2Map", "EXTERNAL");
    McuRecord record{};
    // Elements 4 and 5 are the first and last address of the internal ROM, as the page text below
    // shows.
    record[4] = 0xF80000;
    record[5] = 0xFFFFFF;
    auto sheet = makeSheet(false, record);
    sheet->open(*presenter_);
    EXPECT_EQ(sheet->procPage().mode(), "Single-chip Mode");
    // Single-chip: RDY and HOLD do not count.
    EXPECT_FALSE(sheet->procPage().field(kPin1 + 2).enabled);
    EXPECT_EQ(sheet->procPage().field(kPin1 + 1).selected, 0);
    // selectPage returns a refusal when the current page does not accept the change, so an empty
    // result means that the move succeeded.
    ASSERT_FALSE(sheet->selectPage(1, *presenter_));
    const SheetPage& bank = sheet->bankPage();
    EXPECT_EQ(bank.field(kRomText).text, "F80000 - FFFFFF is allocated.");
    EXPECT_TRUE(bank.field(kRomText).enabled);
    EXPECT_EQ(bank.field(kMonitorBank).text, "F0");
    EXPECT_EQ(bank.field(kLength1).items, (std::vector<std::string>{"256KB", "1MB"}));
    EXPECT_EQ(bank.field(kLength1 + 1).selectedText(), "1MB");
    EXPECT_EQ(bank.field(kMap1 + 1).selectedText(), "EXTERNAL");
    EXPECT_EQ(bank.field(kMap1).selectedText(), "No Use");
}

// With size code '1' the list offers only "1MB". The default "256KB" then matches no item and the
// selection stays at -1 instead of moving to the remaining size.
TEST_F(EmemSheetTest, WithoutTheSmallSizeAStored256KbSelectsNothing) {
    log_.sizeCode = '1';
    auto sheet = makeSheet(false);
    sheet->open(*presenter_);
    ASSERT_FALSE(sheet->selectPage(1, *presenter_));
    EXPECT_EQ(sheet->bankPage().field(kLength1).items, (std::vector<std::string>{"1MB"}));
    EXPECT_EQ(sheet->bankPage().field(kLength1).selected, -1);
}

// The mode is checked on leaving the first page, not on selecting it: selectText succeeds, then
// the page change is refused with page 0 as the one to correct.
TEST_F(EmemSheetTest, MicroprocessorModeNeedsCnvssHighAndHidesTheRom) {
    auto sheet = makeSheet(false);
    sheet->open(*presenter_);
    ASSERT_TRUE(sheet->procPage().selectText(kMode, "Microprocessor Mode"));
    const auto refusal = sheet->selectPage(1, *presenter_);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->page, 0u);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Check the processor mode and the CNVss pin level."), std::string::npos)
        << messages()[0];
    // Index 1 is the CNVss level. It is raised before a second sheet is created and opened, and
    // the same steps then pass, with both ROM fields disabled.
    log_.levels[1] = 1;
    auto high = makeSheet(false);
    high->open(*presenter_);
    ASSERT_TRUE(high->procPage().selectText(kMode, "Microprocessor Mode"));
    ASSERT_FALSE(high->selectPage(1, *presenter_));
    EXPECT_FALSE(high->bankPage().field(kRomText).enabled);
    EXPECT_FALSE(high->bankPage().field(kRomLabel).enabled);
}

// CNVss is low here too, but Memory Expansion Mode accepts that. The low RDY, HOLD and NMI levels
// each add a notice, in that order, and OK still saves. Fields left untouched are written with
// their defaults, such as "256KB" for area 1.
TEST_F(EmemSheetTest, LowPinsGiveNoticesThatDoNotStopOk) {
    log_.levels = {1, 0, 0, 0, 0};
    auto sheet = makeSheet(false);
    sheet->open(*presenter_);
    ASSERT_TRUE(sheet->procPage().selectText(kMode, "Memory Expansion Mode"));
    ASSERT_FALSE(sheet->selectPage(1, *presenter_));
    ASSERT_TRUE(sheet->bankPage().selectText(kMap1 + 3, "INTERNAL"));
    ASSERT_TRUE(sheet->bankPage().setText(kBank1 + 3, "1F"));
    sheet->setNextHide(true);
    ASSERT_TRUE(pressOk(*sheet));
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("RDY*"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("HOLD*"), std::string::npos) << shown[1];
    EXPECT_NE(shown[2].find("NMI*"), std::string::npos) << shown[2];
    EXPECT_EQ(key("EMEM", "ProcessorMode"), "Memory Expansion Mode");
    EXPECT_EQ(key("EMEM", "Area4Map"), "INTERNAL");
    EXPECT_EQ(key("EMEM", "Area4BankAddress"), "1F");
    EXPECT_EQ(key("EMEM", "Area1Length"), "256KB");
    EXPECT_EQ(key("EMEM", "DebugMonitorAddress"), "F0");
    EXPECT_EQ(key("EMEM", "NextHide"), "1");
}

// The queued step runs inside doModal, while the sheet is open. Each of the three refused edits
// beeps once, which gives the count of 3. The false result of selectPage means something else: the
// page change was allowed, as viewing both pages must stay possible.
TEST_F(EmemSheetTest, ViewModeIsReadOnlyAndSavesOnlyNextHide) {
    // CNVss is high so that the stored Microprocessor Mode gives no reason to refuse the page
    // change.
    log_.levels[1] = 1;
    write("EMEM", "ProcessorMode", "Microprocessor Mode");
    auto sheet = makeSheet(true);
    presenter_->queue([this](PropertySheet& s) {
        auto& emem = static_cast<EmemSheet&>(s);
        EXPECT_FALSE(emem.procPage().select(kMode, 0));
        EXPECT_EQ(emem.procPage().mode(), "Microprocessor Mode");
        EXPECT_FALSE(emem.selectPage(1, *presenter_));
        EXPECT_FALSE(emem.bankPage().setText(kMonitorBank, "10"));
        EXPECT_FALSE(emem.bankPage().select(kMap1, 0));
        emem.setNextHide(true);
        return pressOk(emem);
    });
    EXPECT_EQ(sheet->doModal(*presenter_), 0);
    EXPECT_EQ(ui_->beeps(), 3);
    EXPECT_EQ(key("EMEM", "NextHide"), "1");
    // This key was never stored, so its absence shows that OK did not write the displayed default
    // back.
    EXPECT_EQ(key("EMEM", "DebugMonitorAddress"), std::nullopt);
    EXPECT_EQ(key("EMEM", "ProcessorMode"), "Microprocessor Mode");
    // Cancel: 2, nothing written.
    write("EMEM", "NextHide", "0");
    // Nothing is queued for this sheet, so doModal ends as a cancel.
    auto again = makeSheet(true);
    EXPECT_EQ(again->doModal(*presenter_), 2);
    EXPECT_EQ(key("EMEM", "NextHide"), "0");
}

}  // namespace
}  // namespace qel::targetgui::test

// The ASM watch window's entries, values and commands over the in-memory
// target: what each cell shows, what a command reads and writes, and what
// the window refuses.
#include "asm_watch_fixture.h"
#include "host/datawin/asmwatch/asm_watch_settings.h"
#include "host/datawin/asmwatch/watch_value_format.h"

#include <gmock/gmock.h>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using C = std::vector<std::string>;

// The signed reading in brackets appears only when the unit's top bit is set: 0x80 in one byte is
// 128 and 128 - 256 = -128, while 0x7F has one reading. Hex is padded to two digits a byte, so
// 0xBEEF in four bytes gives 0000BEEF.
TEST(AsmWatchFormat, DataTextByRadixAndWidth) {
    struct Case {
        std::uint32_t value;
        WatchRadix radix;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {0x7F, WatchRadix::Dec, 1, "127"},
        {0x80, WatchRadix::Dec, 1, "128 (-128)"},
        {0xFF, WatchRadix::Dec, 1, "255 (-1)"},
        {0x7FFF, WatchRadix::Dec, 2, "32767"},
        {0x8000, WatchRadix::Dec, 2, "32768 (-32768)"},
        {0x7FFFFFFF, WatchRadix::Dec, 4, "2147483647"},
        {0xFFFFFFFF, WatchRadix::Dec, 4, "4294967295 (-1)"},
        {0xA5, WatchRadix::Bin, 1, "1010:0101"},
        {0x1234, WatchRadix::Bin, 2, "0001:0010 0011:0100"},
        {0x80000001, WatchRadix::Bin, 4, "1000:0000 0000:0000 0000:0000 0000:0001"},
        {0x0A, WatchRadix::Hex, 1, "0A"},
        {0x12AB, WatchRadix::Hex, 2, "12AB"},
        {0xBEEF, WatchRadix::Hex, 4, "0000BEEF"},
        // Bits outside the unit are not part of its value.
        {0x1FF, WatchRadix::Hex, 1, "FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMemValue(c.value, c.radix, c.width), c.text) << c.text;
    // 32 digits, a colon inside each of the 4 bytes and 3 spaces between them make 39, the longest
    // binary text.
    EXPECT_EQ(FormatMemValue(0xFFFFFFFF, WatchRadix::Bin, 4).size(), 39u);
}

// Under order 274 bit 0 is the low bit of the first byte, and bit 8 the low bit of the second.
// Under 273 counting starts at the top bit of the first byte, so the bytes 00 01 hold a 1 at bit
// 15.
TEST_F(AsmWatchTest, BitNumberCountsFromTheByteOrdersLowEnd) {
    struct Case {
        const char* name;
        std::int32_t order;
        WatchSizeCode size;
        std::vector<std::uint8_t> bytes;
        const char* bit;
        const char* shown;
    };
    const Case cases[] = {
        {"little, byte, bit 0 set", 274, WatchSizeCode::Byte, {0x01}, "0", "1"},
        {"little, byte, bit 7 clear", 274, WatchSizeCode::Byte, {0x7F}, "7", "0"},
        {"little, word, bit 8", 274, WatchSizeCode::Word, {0x00, 0x01}, "8", "1"},
        {"big, byte, bit 0 is the top bit", 273, WatchSizeCode::Byte, {0x80}, "0", "1"},
        {"big, byte, bit 0 not the low bit", 273, WatchSizeCode::Byte, {0x01}, "0", "0"},
        {"big, word, bit 0 is the first byte's top", 273, WatchSizeCode::Word, {0x80, 0x00}, "0", "1"},
        {"big, word, bit 15 is the last byte's low", 273, WatchSizeCode::Word, {0x00, 0x01}, "15", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a model of its own: the old one is dropped, the target reset, and the
        // byte order set before model() builds the next.
        TearDown();
        SetUp();
        fakeWatchCore().mcu[265] = c.order;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) fakeWatchCore().memory[0x2000 + std::uint32_t(i)] = c.bytes[i];
        model().InsertBitWatch(kBitByAddress, {}, c.bit, "2000", c.size);
        EXPECT_EQ(model().row(0).point.valueText, c.shown);
        EXPECT_EQ(radixName(model().row(0).point), "Bit");
    }
}

// Tells two failures apart. An expression that gives no valid address leaves the address cell
// empty; a known address whose unit cannot be read keeps its address. Both show kNotActive as the
// value.
TEST_F(AsmWatchTest, EntriesThatCannotBeReadShowNotActive) {
    fakeWatchCore().names["table"] = 0x3000;
    // Only the second byte of the word at 0x3000 is broken, which is enough to fail the whole
    // unit.
    fakeWatchCore().broken.insert(0x3001);
    struct Case {
        const char* expression;
        WatchSizeCode size;
        bool addressValid;
    };
    const Case cases[] = {
        {"nosuchname", WatchSizeCode::Byte, false},
        {"1000000", WatchSizeCode::Byte, false},  // one above the top address
        {"table", WatchSizeCode::Word, true},     // the read fails
        {"table", WatchSizeCode::Hword, true},    // no such unit on this target
    };
    for (const auto& c : cases) {
        model().InsertMemWatch(c.expression, c.size, WatchRadix::Hex);
        // Insertion leaves the cursor on the new entry, so the cursor row is the one just added,
        // and older entries move down.
        const AsmWatchRow& row = model().row(model().cursorRow());
        EXPECT_EQ(row.point.valueText, kNotActive) << c.expression;
        EXPECT_EQ(row.value.addressValid, c.addressValid) << c.expression;
        EXPECT_EQ(addressCellText(row, 6).empty(), !c.addressValid) << c.expression;
    }
    // A bit whose unit lies beyond the top, and an undefined bit symbol.
    model().InsertBitWatch(kBitByAddress, {}, "0", "FFFFFF", WatchSizeCode::Word);
    // FFFFFF itself is the top address, but a word there would also need 1000000.
    EXPECT_FALSE(model().row(model().cursorRow()).value.addressValid);
    model().InsertBitWatch(kBitBySymbol, "nobit", {}, {}, WatchSizeCode::Byte);
    EXPECT_EQ(model().row(model().cursorRow()).point.valueText, kNotActive);
}

// The bit entry is inserted second, at the cursor, and so becomes row 0 and pushes counter to row
// 1. The list of reads keeps the order of insertion instead, word first.
TEST_F(AsmWatchTest, ShowsAddressAndValueOfEachKind) {
    fakeWatchCore().names["counter"] = 0x1234;
    fakeWatchCore().poke(0x1234, 0xBEEF, 2);
    fakeWatchCore().bitSymbols["flag"] = {3, 0x1234};
    model().InsertMemWatch("counter", WatchSizeCode::Word, WatchRadix::Hex);
    model().InsertBitWatch(kBitBySymbol, "flag", {}, {}, WatchSizeCode::Word);
    EXPECT_EQ(addressCellText(model().row(0), 6), "001234:3");
    EXPECT_EQ(model().row(0).point.valueText, "1");  // 0xEF, bit 3
    // The Word passed at insertion has no effect on a bit symbol: its unit is the one byte at its
    // address, hence the 8-bit read of length 1 below.
    EXPECT_EQ(model().row(0).point.sizeCode, WatchSizeCode::Byte);
    EXPECT_EQ(addressCellText(model().row(1), 6), "001234");
    EXPECT_EQ(model().row(1).point.valueText, "BEEF");
    // A 2-byte unit at an even address is one 16-bit access.
    EXPECT_THAT(fakeWatchCore().calls, ElementsAre("read 16-bit 1234 2", "read 8-bit 1234 1"));
}

// The limit of 200 holds for memory and bit entries together. A refusal reports the limit and
// leaves both list and cursor as they were.
TEST_F(AsmWatchTest, TheTwoHundredAndFirstEntryIsRefused) {
    visibleRows_ = 5;
    addEntries(200);
    const int cursor = model().cursorRow();
    const auto before = expressions();
    EXPECT_FALSE(model().InsertMemWatch("1", WatchSizeCode::Byte, WatchRadix::Hex));
    EXPECT_FALSE(model().InsertBitWatch(kBitByAddress, {}, "1", "1", WatchSizeCode::Byte));
    EXPECT_THAT(refusals_, ElementsAre("error 1600 value 200", "error 1600 value 200"));
    EXPECT_EQ(expressions(), before);
    EXPECT_EQ(model().cursorRow(), cursor);
    // 200 entries and the empty row at the end.
    EXPECT_EQ(model().rowCount(), 201);
}

// With one entry, row 1 is the empty row. The commands that need an entry are disabled there, and
// running one anyway beeps once, opens no dialog and changes nothing.
TEST_F(AsmWatchTest, CommandsOnTheEmptyRowBeep) {
    namespace c = asm_watch_command;
    addEntries(1);
    ASSERT_EQ(model().cursorRow(), 1);
    for (std::uint32_t command : {c::kSet, c::kDelete, c::kBin, c::kDec, c::kHex}) {
        EXPECT_FALSE(model().enabled(command)) << command;
        const int before = ui_->beeps();
        model().run(command);
        EXPECT_EQ(ui_->beeps(), before + 1) << command;
    }
    EXPECT_EQ(model().entryCount(), 1);
    EXPECT_TRUE(prompts_.asked.empty());
    // Delete All beeps only when there is nothing to delete.
    prompts_.deleteAll = false;
    // The confirmation is answered with no, so the entry stays; the second run answers yes.
    model().run(c::kDeleteAll);
    EXPECT_EQ(model().entryCount(), 1);
    prompts_.deleteAll = true;
    model().run(c::kDeleteAll);
    EXPECT_EQ(model().entryCount(), 0);
    const int before = ui_->beeps();
    model().run(c::kDeleteAll);
    EXPECT_EQ(ui_->beeps(), before + 1);
}

// The answer is cut to the unit's width before it is written: 0x1FF becomes FF in a byte, and -1
// becomes FFFF in a word. A bit entry changes its own bit and writes the whole unit back: 0xF0
// with bit 3 set is F8, with bit 4 cleared E0. The dialog gets the unit's width as range kind, or
// 0 for a bit, and radix 10 only for a decimal entry; a binary one asks in 16.
TEST_F(AsmWatchTest, SetWritesTheMaskedValueOrOneBitOfTheUnit) {
    struct Case {
        const char* name;
        WatchSizeCode size;
        WatchRadix radix;
        bool bit;
        std::int32_t answer;
        const char* asked;
        const char* written;
    };
    const Case cases[] = {
        {"byte", WatchSizeCode::Byte, WatchRadix::Hex, false, 0x1FF, "set 1 16", "write 8-bit 2000 1 FF"},
        {"word in decimal", WatchSizeCode::Word, WatchRadix::Dec, false, -1, "set 2 10", "write 16-bit 2000 2 FFFF"},
        {"long word as entered", WatchSizeCode::Lword, WatchRadix::Bin, false, -2, "set 4 16",
         "write 8-bit 2000 4 FFFFFFFE"},
        {"bit 3 set in 0xF0", WatchSizeCode::Byte, WatchRadix::Hex, true, 1, "set 0 16", "write 8-bit 2000 1 F8"},
        {"bit 4 cleared in 0xF0", WatchSizeCode::Byte, WatchRadix::Hex, true, 0, "set 0 16", "write 8-bit 2000 1 E0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fakeWatchCore().poke(0x2000, 0xF0, 1);
        // The answer also picks the bit. Bit 3 is clear in 0xF0 and bit 4 is set, so both writes
        // really change the byte.
        if (c.bit)
            model().InsertBitWatch(kBitByAddress, {}, c.answer ? "3" : "4", "2000", c.size);
        else
            model().InsertMemWatch("2000", c.size, c.radix);
        // Drops the read made by the insertion, so what is found below comes from the Set command.
        fakeWatchCore().calls.clear();
        prompts_.values.push_back(c.answer);
        model().run(asm_watch_command::kSet);
        ASSERT_EQ(prompts_.asked.size(), 1u);
        EXPECT_EQ(prompts_.asked[0], c.asked);
        // Contains, not an exact list, because the command also reads the target.
        EXPECT_THAT(fakeWatchCore().calls, ::testing::Contains(c.written));
        // The row is read again before it is shown.
        EXPECT_TRUE(model().row(0).point.valueCurrent);
        EXPECT_TRUE(refusals_.empty());
    }
}

// A list rebuilt while the Set dialog is open (a load through automation):
// the answer goes only to the entry it was asked for, in that entry's width.
TEST_F(AsmWatchTest, ASetAnswerReachesOnlyTheEntryItWasAskedFor) {
    // The hook rebuilds the list between the question and the answer; written holds the writes
    // expected afterwards, empty where the answer must be dropped.
    struct Case {
        const char* name;
        std::function<void(AsmWatchModel&)> rebuild;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"another entry now under the cursor",
         [](AsmWatchModel& m) {
             // The scripted confirmation says yes by default, so the list is emptied without
             // further setup.
             m.run(asm_watch_command::kDeleteAll);
             m.InsertMemWatch("3000", WatchSizeCode::Byte, WatchRadix::Hex);
         },
         {}},
        {"the same entry read again",
         [](AsmWatchModel& m) {
             // The new entry has the same expression, width and radix as the one asked for, so it
             // takes the answer although the old one was deleted.
             m.run(asm_watch_command::kDeleteAll);
             m.InsertMemWatch("2000", WatchSizeCode::Lword, WatchRadix::Hex);
         },
         {"write 8-bit 2000 4 12345678"}},
        {"the entry gone", [](AsmWatchModel& m) { m.run(asm_watch_command::kDeleteAll); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        model().InsertMemWatch("2000", WatchSizeCode::Lword, WatchRadix::Hex);
        // Captures the current case by reference. SetUp replaces prompts_ at the start of the next
        // round, so the hook is not run for a later case.
        prompts_.duringSet = [&] { c.rebuild(model()); };
        prompts_.values.push_back(0x12345678);
        fakeWatchCore().calls.clear();
        model().run(asm_watch_command::kSet);
        std::vector<std::string> writes;
        // Insertions made by the hook read the target too; only calls that begin with "write"
        // count here.
        for (const auto& call : fakeWatchCore().calls)
            if (call.rfind("write", 0) == 0) writes.push_back(call);
        EXPECT_EQ(writes, c.written);
        // Looks at memory itself: in the first case the cursor stands on 3000 when the answer
        // arrives, and the value must not land there.
        EXPECT_EQ(fakeWatchCore().peek(0x3000, 4), 0u);
    }
}

TEST_F(AsmWatchTest, AFailedWriteShowsTheErrorAndChangesNothing) {
    fakeWatchCore().poke(0x2000, 0x12, 1);
    model().InsertMemWatch("2000", WatchSizeCode::Byte, WatchRadix::Hex);
    // Broken only after the insertion, so the entry has a valid address and value and it is the
    // Set command that meets the failure.
    fakeWatchCore().broken.insert(0x2000);
    prompts_.values.push_back(0x34);
    model().run(asm_watch_command::kSet);
    // "current" marks the callback that shows the target's own error; the fixture adds the number
    // the fake target holds at that moment.
    EXPECT_THAT(refusals_, ElementsAre("current 6607"));
    EXPECT_EQ(fakeWatchCore().peek(0x2000, 1), 0x12u);
}

TEST_F(AsmWatchTest, RadixCommandsChangeOneEntryTheToggleAll) {
    namespace c = asm_watch_command;
    fakeWatchCore().poke(0x1000, 0x80, 1);
    model().InsertMemWatch("1000", WatchSizeCode::Byte, WatchRadix::Hex);
    model().InsertMemWatch("1000", WatchSizeCode::Byte, WatchRadix::Bin);
    // Each insertion goes in at the cursor, so the final order is the bit entry in row 0, the
    // binary one in row 1 and the hex one in row 2.
    model().InsertBitWatch(kBitByAddress, {}, "7", "1000", WatchSizeCode::Byte);
    ASSERT_EQ(model().cursorRow(), 0);
    // A bit entry keeps no radix.
    EXPECT_FALSE(model().enabled(c::kDec));
    model().key(AsmWatchModel::Key::Down);
    EXPECT_TRUE(model().checked(c::kBin));
    model().run(c::kDec);
    EXPECT_EQ(model().row(1).point.valueText, "128 (-128)");
    // The toggle starts from the first memory entry's radix, not the bit row.
    model().run(c::kRadixToggle);
    // Row 1 was decimal, and binary follows decimal, so both memory rows become binary. Row 2
    // takes the common radix and does not step on from its own hex.
    EXPECT_EQ(model().row(1).point.radix, WatchRadix::Bin);
    EXPECT_EQ(model().row(2).point.radix, WatchRadix::Bin);
    EXPECT_EQ(model().row(2).point.valueText, "1000:0000");
    // Steps one row only: binary is followed by hex, so 1000:0000 turns into 80.
    model().cycleRadixAt(2);
    EXPECT_EQ(model().row(2).point.valueText, "80");
}

// Without a memory entry there is no radix to start from, and the command ends without even a
// repaint.
TEST_F(AsmWatchTest, ARadixToggleWithOnlyBitEntriesChangesNothing) {
    model().InsertBitWatch(kBitByAddress, {}, "1", "1000", WatchSizeCode::Byte);
    const int repaints = rowRepaints_;
    model().run(asm_watch_command::kRadixToggle);
    EXPECT_EQ(rowRepaints_, repaints);
}

TEST_F(AsmWatchTest, AStopReadsEachVisibleEntryOnce) {
    visibleRows_ = 4;
    addEntries(12);
    // Adding entries leaves the view at the end of the list. Going back to the top may read rows,
    // so the log is cleared after it.
    model().scrollVertical(AsmWatchModel::Scroll::Top);
    fakeWatchCore().calls.clear();
    // One-byte units take one read each, so 4 reads stand for the 4 visible rows; the other 8
    // entries are left unread.
    model().OnUpdate(1002);
    EXPECT_EQ(fakeWatchCore().reads(), 4);
    // Events that change nothing for the window read nothing.
    fakeWatchCore().calls.clear();
    model().OnUpdate(1001);
    model().OnUpdate(1007);
    EXPECT_EQ(fakeWatchCore().reads(), 0);
    // Scrolling reads the rows that come into view.
    model().scrollVertical(AsmWatchModel::Scroll::PageDown);
    // The count was still 0 before the scroll, so these 4 reads belong to the next page alone.
    EXPECT_EQ(fakeWatchCore().reads(), 4);
}

// An unknown name is not given up for good: a stop evaluates the expression again, finds the
// address defined since, and reads the value in the same pass.
TEST_F(AsmWatchTest, AStopEvaluatesVisibleAddressesThatFailedBefore) {
    model().InsertMemWatch("later", WatchSizeCode::Byte, WatchRadix::Hex);
    ASSERT_FALSE(model().row(0).value.addressValid);
    fakeWatchCore().names["later"] = 0x1500;
    fakeWatchCore().poke(0x1500, 0x42, 1);
    model().OnUpdate(1002);
    EXPECT_EQ(model().row(0).point.valueText, "42");
}

// Insertion at the cursor reverses the order: rows 0 to 3 are 1000, 1002, 100F and 1010. The area
// covers 1000 to 100F, so the word at 100F reaches one byte past it. Scrolled down by one, the
// window shows rows 1 to 3, of which only 1002 lies wholly inside.
TEST_F(AsmWatchTest, MonitorTicksRedrawOnlyVisibleUnitsInsideTheArea) {
    visibleRows_ = 3;
    fakeWatchCore().monitorStart = 0x1000;
    fakeWatchCore().monitorSize = 0x10;
    fakeWatchCore().monitorAccess = 2;
    model().InsertMemWatch("1010", WatchSizeCode::Byte, WatchRadix::Hex);   // after the area
    model().InsertMemWatch("100F", WatchSizeCode::Word, WatchRadix::Hex);   // partly inside
    model().InsertMemWatch("1002", WatchSizeCode::Word, WatchRadix::Hex);   // inside
    model().InsertMemWatch("1000", WatchSizeCode::Byte, WatchRadix::Hex);   // inside, hidden
    model().scrollVertical(AsmWatchModel::Scroll::LineDown);
    ASSERT_EQ(model().topRow(), 1);
    EXPECT_EQ(model().defaultSamplingPeriod(), 1000);
    fakeWatchCore().poke(0x1002, 0x5678, 2);
    fakeWatchCore().calls.clear();

    // One millisecond short of the period of 1000, counted from 0: the tick must not even touch
    // the monitor.
    now_ = 999;
    model().OnUpdate(1204);
    EXPECT_TRUE(fakeWatchCore().calls.empty());
    now_ = 1000;
    model().OnUpdate(1204);
    EXPECT_THAT(fakeWatchCore().calls, ElementsAre("monitor 1002 2"));
    ASSERT_EQ(dataCellRepaints_.size(), 1u);
    EXPECT_THAT(dataCellRepaints_[0], ElementsAre(1));
    EXPECT_EQ(model().row(1).point.valueText, "5678");
    const auto colours = model().dataColours(1);
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->background, 0x00FF00u);  // READ
    // Row 2 is only partly covered and so gets no access colour, though it is visible.
    EXPECT_FALSE(model().dataColours(2));
    // The next period starts from this sample.
    now_ = 1999;
    // The last sample was taken at 1000, so 1999 is again only 999 later, and the number of
    // repaints stays at 1.
    model().OnUpdate(1204);
    EXPECT_EQ(dataCellRepaints_.size(), 1u);

    // A stop reads the partly covered unit from the target, the rest from
    // the monitor.
    fakeWatchCore().calls.clear();
    model().OnUpdate(1002);
    EXPECT_THAT(fakeWatchCore().calls, ElementsAre("monitor 1002 2", "read 8-bit 100F 2", "read 8-bit 1010 1"));
    EXPECT_FALSE(model().dataColours(2));
}

// The entry lies inside the area and the clock is far past the period, so only the service removed
// before the model was built can keep the tick from reading.
TEST_F(AsmWatchTest, WithoutAMonitorTicksReadNothing) {
    fakeWatchCore().services.erase(277);
    fakeWatchCore().monitorSize = 0x100;
    model().InsertMemWatch("0", WatchSizeCode::Byte, WatchRadix::Hex);
    EXPECT_FALSE(model().enabled(asm_watch_command::kSampling));
    fakeWatchCore().calls.clear();
    now_ = 100000;
    model().OnUpdate(1204);
    EXPECT_TRUE(fakeWatchCore().calls.empty());
}

TEST_F(AsmWatchTest, TheAreaDialogOpensAgainUntilTheStartFits) {
    fakeWatchCore().services[1024] = 1;
    fakeWatchCore().monitorStart = 0x1230;
    fakeWatchCore().monitorSize = 0x100;
    // The first start is above the top address, the second does not evaluate, and the third is
    // taken. FFFFF5 rounds down to FFFFF0; 0x100 bytes from there would pass the top, so the start
    // moves to 0x1000000 - 0x100 = FFFF00. Each time the dialog opens with the current start
    // again, not with the refused text.
    prompts_.areas = {"1000000", "nosuch", "FFFFF5"};
    model().run(asm_watch_command::kRamMonitorArea);
    EXPECT_THAT(prompts_.asked, ElementsAre("area 001230", "area 001230", "area 001230"));
    EXPECT_THAT(refusals_, ElementsAre("error 1401", "current 2600"));
    // Rounded down to 16, then moved so the whole area lies in the space.
    EXPECT_EQ(fakeWatchCore().monitorStart, 0xFFFF00u);
}

TEST_F(AsmWatchTest, OtherWindowsAddThroughTheDialogsPreset) {
    fakeWatchCore().names["counter"] = 0x1000;
    prompts_.adds.push_back(AddWatchAnswer{"counter", WatchSizeCode::Word, WatchRadix::Dec});
    model().AddAsmWatch("counter");
    model().AddBitAsmWatch("flag");
    // With this service at 0 the symbol is not handed on, and the bit dialog opens with an empty
    // preset.
    fakeWatchCore().services[275] = 0;
    model().AddBitAsmWatch("flag");
    EXPECT_THAT(prompts_.asked, ElementsAre("add counter", "bitadd flag", "bitadd "));
    // The bit dialogs had no queued answer, so only the memory entry was added.
    ASSERT_EQ(model().entryCount(), 1);
    EXPECT_EQ(model().row(0).point.radix, WatchRadix::Dec);
}

// The text holds six hex numbers with commas between, and the space before the last must not stop
// it from being read back. Five numbers, an empty sixth, a letter that is no hex digit, other
// separators or a number wider than 32 bits make the whole text invalid, not just one colour.
TEST(AsmWatchSettings, ColoursReadBackOnlyWhenAllSixAreThere) {
    const AccessColours colours{0x0, 0xFF00, 0x0, 0xFF, 0x0, 0xFFFFFF};
    const std::string text = formatAccessColours(colours);
    EXPECT_EQ(text, "0,ff00,0,ff,0, ffffff");
    EXPECT_EQ(parseAccessColours(text), colours);
    for (const char* bad : {"", "0,ff00,0,ff,0", "0,ff00,0,ff,0,", "0,ff00,x,ff,0,ffffff", "0;1;2;3;4;5",
                            "0,ff00,0,ff,0,1ffffffff"})
        EXPECT_FALSE(parseAccessColours(bad)) << bad;
}

}  // namespace
}  // namespace qel::host::test

// Moving around the ASM watch window and moving entries in and out of it.
#include "asm_watch_fixture.h"

#include <gmock/gmock.h>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;
using Key = AsmWatchModel::Key;
using Scroll = AsmWatchModel::Scroll;

// The empty row counts as a row: 10 entries give 11, so with 4 visible the last top row is 7 and
// the last cursor row 10. From top 4 a full page would lead to 8, so the view stops at 7 and the
// cursor goes to the end. Once the top is 7, PageDown leaves the cursor where it is, even on row
// 8.
TEST_F(AsmWatchTest, KeysMoveTheCursorAndScrollAtTheEdges) {
    struct Case {
        const char* name;
        int entries;
        int top;
        int cursor;
        std::vector<Key> keys;
        int wantTop;
        int wantCursor;
    };
    // 4 visible rows.
    const Case cases[] = {
        {"down on the empty row does nothing", 2, 0, 2, {Key::Down}, 0, 2},
        {"page up at the top does nothing", 10, 0, 2, {Key::PageUp}, 0, 2},
        {"up within the page", 10, 0, 2, {Key::Up}, 0, 1},
        {"up on the top row scrolls with the cursor", 10, 3, 3, {Key::Up}, 2, 2},
        {"down on the last visible row scrolls", 10, 0, 3, {Key::Down}, 1, 4},
        {"page down by a page", 10, 0, 1, {Key::PageDown}, 4, 5},
        {"page down short of a page goes to the bottom", 10, 4, 4, {Key::PageDown}, 7, 10},
        {"page down at the bottom does nothing", 10, 7, 8, {Key::PageDown}, 7, 8},
        {"page up less than a page goes to the top", 10, 3, 5, {Key::PageUp}, 0, 0},
        {"end", 10, 0, 0, {Key::End}, 7, 10},
        {"home", 10, 7, 9, {Key::Home}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Must come before addEntries, whose first call of model() hands the height over.
        visibleRows_ = 4;
        addEntries(c.entries);
        model().scrollVertical(Scroll::Thumb, c.top);
        model().scrollVertical(Scroll::Top);
        model().scrollVertical(Scroll::Thumb, c.top);
        while (model().cursorRow() < c.cursor) model().key(Key::Down);
        while (model().cursorRow() > c.cursor) model().key(Key::Up);
        // Stepping the cursor into place can itself scroll the view, so the start state is checked
        // before the keys under test are sent.
        ASSERT_EQ(model().topRow(), c.top);
        ASSERT_EQ(model().cursorRow(), c.cursor);
        for (Key key : c.keys) model().key(key);
        EXPECT_EQ(model().topRow(), c.wantTop);
        EXPECT_EQ(model().cursorRow(), c.wantCursor);
    }
}

// Deleting row 1 takes out 1001 and leaves the cursor on row 1, which now holds 1002. Return then
// opens the Set dialog for that entry, and the 7 lands at 0x1002.
TEST_F(AsmWatchTest, ReturnAndDeleteActOnTheCursorRow) {
    addEntries(3);
    model().scrollVertical(Scroll::Top);
    model().key(Key::Down);
    model().key(Key::Delete);
    EXPECT_THAT(expressions(), ElementsAre("1000", "1002"));
    prompts_.values.push_back(7);
    model().key(Key::Return);
    EXPECT_THAT(prompts_.asked, ElementsAre("set 1 16"));
    EXPECT_EQ(fakeWatchCore().peek(0x1002, 1), 7u);
}

// 8 entries and the empty row make 9 rows. Cut to 3 visible rows, the view keeps its top and the
// cursor is pulled from row 6 up to row 2, the last one shown; the scroll range is 9 - 3 = 6. With
// 20 rows everything fits and the range is 0.
TEST_F(AsmWatchTest, ShrinkingTheWindowKeepsTheCursorVisible) {
    addEntries(8);
    model().scrollVertical(Scroll::Top);
    for (int i = 0; i < 6; ++i) model().key(Key::Down);
    model().setVisibleRows(3);
    EXPECT_EQ(model().cursorRow(), 2);
    EXPECT_EQ(model().verticalRange(), 6);
    model().setVisibleRows(20);
    EXPECT_EQ(model().verticalRange(), 0);
}

TEST_F(AsmWatchTest, APressMovesTheCursorToTheRowOrTheEmptyRow) {
    visibleRows_ = 5;
    addEntries(3);
    model().pressRow(1);
    EXPECT_EQ(model().cursorRow(), 1);
    // Row 4 lies below the empty row 3, so the press is taken as one on the empty row.
    model().pressRow(4);
    EXPECT_EQ(model().cursorRow(), 3);
}

// A page is one character less than the column, here 10, and the range is 39 - 10 = 29. Moves past
// either limit are cut off: LineDown at 29 stays there.
TEST_F(AsmWatchTest, TheDataColumnScrollsWithinTheWidestValue) {
    model();
    model().setDataColumnChars(11);
    EXPECT_EQ(model().dataWidth(), 39);  // the target has 4-byte units
    EXPECT_EQ(model().horizontalRange(), 29);
    model().scrollHorizontal(Scroll::PageDown);
    EXPECT_EQ(model().dataOffset(), 10);
    model().scrollHorizontal(Scroll::Bottom);
    model().scrollHorizontal(Scroll::LineDown);
    EXPECT_EQ(model().dataOffset(), 29);
    model().scrollHorizontal(Scroll::LineUp);
    EXPECT_EQ(model().dataOffset(), 28);
}

// The drop row is counted while the source is still in its old place. Row 0 dropped on 3 goes in
// ahead of 1003, and ends up as row 2 once the old place is gone. The cursor follows the moved
// entry.
TEST_F(AsmWatchTest, AnEntryDraggedWithinTheWindowMoves) {
    struct Case {
        const char* name;
        int source;
        int drop;
        std::vector<std::string> order;
        int cursor;
    };
    const Case cases[] = {
        {"up", 3, 1, {"1000", "1003", "1001", "1002"}, 1},
        {"down", 0, 3, {"1001", "1002", "1000", "1003"}, 2},
        {"to the empty row", 1, 4, {"1000", "1002", "1003", "1001"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        addEntries(4);
        const auto offer = model().startDrag(c.source, false);
        EXPECT_EQ(offer.kind, AsmWatchModel::DragOffer::Kind::Text);
        ASSERT_TRUE(model().dropMove(c.drop));
        // Takes the source row as it was before the drop, even when the entry moved up and so
        // shifted the rows after it.
        model().finishMoveWithin(c.source);
        EXPECT_EQ(expressions(), c.order);
        EXPECT_EQ(model().cursorRow(), c.cursor);
    }
}

// The drop is held to the same limit of 200 as an insertion, although the move would not leave
// more entries behind.
TEST_F(AsmWatchTest, AMoveIntoAFullWindowIsRefused) {
    visibleRows_ = 3;
    addEntries(200);
    const auto before = expressions();
    model().startDrag(5, false);
    EXPECT_FALSE(model().dropMove(1));
    EXPECT_THAT(refusals_, ElementsAre("error 1600 value 200"));
    EXPECT_EQ(expressions(), before);
}

// The end address belongs to the range, so 1234 to 1235 is 2 bytes and a word. 1234 to 1236 is 3
// bytes and takes the next wider unit, a long word. 5 bytes fit no unit and an end before the
// start is no range, so both are refused.
TEST_F(AsmWatchTest, DroppedAddressRangesAddAnEntryOfTheirWidth) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t start;
        std::uint32_t end;
        bool taken;
        WatchSizeCode size;
    };
    const Case cases[] = {
        {4, 0x1234, 0x1234, true, WatchSizeCode::Byte},
        {5, 0x1234, 0x1234, true, WatchSizeCode::Byte},
        {5, 0x1234, 0x1235, true, WatchSizeCode::Word},
        {5, 0x1234, 0x1236, true, WatchSizeCode::Lword},
        {5, 0x1234, 0x1238, false, WatchSizeCode::Byte},
        {5, 0x1235, 0x1234, false, WatchSizeCode::Byte},
        // A single-address record is one byte whatever its end.
        {4, 0x1234, 0x1300, true, WatchSizeCode::Byte},
    };
    for (const auto& c : cases) {
        // The model is kept from case to case, so the count is compared with the one before the
        // drop; the drop on row 0 puts the new entry first.
        const int before = model().entryCount();
        EXPECT_EQ(model().dropAddress(0, c.kind, c.start, c.end), c.taken) << c.end;
        ASSERT_EQ(model().entryCount(), before + (c.taken ? 1 : 0));
        if (!c.taken) continue;
        EXPECT_EQ(model().row(0).point.expressionText, "1234");
        EXPECT_EQ(model().row(0).point.sizeCode, c.size);
        EXPECT_EQ(model().row(0).point.radix, WatchRadix::Hex);
    }
}

// The dropped text is only the preset of the dialog: the entry added at row 1 carries the answer's
// 2000, not count. The bit dialog has no answer queued and adds nothing.
TEST_F(AsmWatchTest, DroppedTextOpensTheAddDialogOrWithShiftTheBitDialog) {
    addEntries(2);
    prompts_.adds.push_back(AddWatchAnswer{"2000", WatchSizeCode::Byte, WatchRadix::Hex});
    model().dropText(1, "count", false);
    model().dropText(0, "flag", true);
    EXPECT_THAT(prompts_.asked, ElementsAre("add count", "bitadd flag"));
    EXPECT_THAT(expressions(), ElementsAre("1000", "2000", "1001"));
}

// The bit entry goes in second and so is row 0. Its address cell offers nothing, while its
// expression can still be dragged as text. The range of the long word includes its last byte: 2000
// + 4 - 1 = 2003.
TEST_F(AsmWatchTest, TheAddressCellOffersTheUnitsRangeOfAMemoryEntryOnly) {
    fakeWatchCore().bitSymbols["flag"] = {1, 0x1000};
    model().InsertMemWatch("2000", WatchSizeCode::Lword, WatchRadix::Hex);
    model().InsertBitWatch(kBitBySymbol, "flag", {}, {}, WatchSizeCode::Byte);
    const auto bit = model().startDrag(0, true);
    EXPECT_EQ(bit.kind, AsmWatchModel::DragOffer::Kind::None);
    const auto text = model().startDrag(0, false);
    EXPECT_EQ(text.text, "flag");
    const auto range = model().startDrag(1, true);
    EXPECT_EQ(range.kind, AsmWatchModel::DragOffer::Kind::Address);
    EXPECT_EQ(range.start, 0x2000u);
    EXPECT_EQ(range.end, 0x2003u);
}

}  // namespace
}  // namespace qel::host::test

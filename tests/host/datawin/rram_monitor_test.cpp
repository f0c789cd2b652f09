// The RAM monitor window's model: its settings, commands, scrolling, the
// address and area moves, and the runs it draws, over qelvarsim; the access
// colours over a scripted sample source, since the simulator reports none.
#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/rram/rram_monitor.h"
#include "host/frame/app/core_functions.h"

#include "core/api/in1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace qel::host::test {
namespace {

namespace cmd = rram_command;

// Formats the stored settings and parses them back. In the view the four addresses are hexadecimal
// and the seven numbers after them decimal; the six colours are all hexadecimal. Parsing takes a
// text whole or not at all, so a wrong count, trailing characters or a number wider than 32 bits
// yields no setting.
TEST(RramSettings, ViewAndColoursParseStrictly) {
    const RramViewSetting stored{0x1230, 0x1000, 0x1000, 0x13FF, 4, 0, cmd::kLword, cmd::kDec, 58, 4, 12};
    EXPECT_EQ(formatRramView(stored), "1230,1000,1000,13ff,4,0,42204,42205,58,4,12");
    EXPECT_EQ(parseRramView(formatRramView(stored)), stored);
    const char* refused[] = {
        "",
        "1230,1000,1000,13ff,4,0,42204,42205,58,4",           // ten numbers
        "1230,1000,1000,13ff,4,0,42204,42205,58,4,12,7",      // twelve
        "1230,1000,1000,13ff,4,0,42204,42205,58,4,12x",       // trailing text
        "1230,10g0,1000,13ff,4,0,42204,42205,58,4,12",        // not hexadecimal
        "-1,1000,1000,13ff,4,0,42204,42205,58,4,12",          // a negative address
        "123456789,1000,1000,13ff,4,0,42204,42205,58,4,12",   // wider than 32 bits
        "1230,1000,1000,13ff,4,0,42204,42205,58,4,99999999999",
    };
    for (const char* text : refused) EXPECT_FALSE(parseRramView(text)) << text;

    const std::array<std::uint32_t, 6> colours{0, 0xFF00, 0, 0xFF, 0, 0xFFFFFF};
    EXPECT_EQ(formatRramColours(colours), "0,ff00,0,ff,0,ffffff");
    EXPECT_EQ(parseRramColours("0,ff00,0,ff,0,ffffff"), colours);
    EXPECT_FALSE(parseRramColours("0,ff00,0,ff,0"));
    EXPECT_FALSE(parseRramColours("0,ff00,0,ff,0,ffffff,1"));
}

// Sets up a monitor over a connected target for each test. CRramData holds the sample and
// RramMonitor the view on it, and both work on the same core area. base_ keeps the area start
// found at the beginning, since several tests move the area and compare with it.
class RramMonitorTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        // Must come before the two objects, because the area base is asked from the connected
        // core.
        ASSERT_TRUE(connect({}));
        data_ = std::make_unique<CRramData>(coreFunctions());
        monitor_ = std::make_unique<RramMonitor>(coreFunctions(), *data_);
        base_ = data_->AreaBase();
    }
    void TearDown() override {
        // The monitor works on *data_, so it goes first, and the connection is closed last.
        monitor_.reset();
        data_.reset();
        FrameTargetTest::TearDown();
    }
    std::unique_ptr<CRramData> data_;
    std::unique_ptr<RramMonitor> monitor_;
    std::uint32_t base_ = 0;
};

TEST_P(RramMonitorTest, CommandsSetWhatIsShown) {
    struct Step {
        std::uint32_t command;
        bool redraw;
        std::uint32_t length, radix;
        bool characters;
        int rowWidth;
    };
    // Each step starts from the state the one before left, beginning with bytes, hexadecimal and
    // the character column on. Command returns whether a redraw is needed, so choosing the radix
    // already in use gives false. kRadixStep and kLengthStep move on to the next choice, the
    // length going round from Lword to Byte.
    const Step steps[] = {
        {cmd::kDec, true, cmd::kByte, cmd::kDec, true, 108},
        {cmd::kDec, false, cmd::kByte, cmd::kDec, true, 108},  // already decimal
        {cmd::kLword, true, cmd::kLword, cmd::kDec, true, 76},
        {cmd::kCharacterColumn, true, cmd::kLword, cmd::kDec, false, 58},
        {cmd::kRadixStep, true, cmd::kLword, cmd::kHex, false, 50},
        {cmd::kLengthStep, true, cmd::kByte, cmd::kHex, false, 74},   // Lword → Byte
        {cmd::kLengthStep, true, cmd::kWord, cmd::kHex, false, 58},   // Byte → Word
        {cmd::kLengthStep, true, cmd::kLword, cmd::kHex, false, 50},  // the core's long unit is 16 bits or more
        {cmd::kCharacterColumn, true, cmd::kLword, cmd::kHex, true, 68},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(monitor_->Command(s.command), s.redraw);
        EXPECT_EQ(monitor_->DataLength(), s.length);
        EXPECT_EQ(monitor_->Radix(), s.radix);
        EXPECT_EQ(monitor_->CharacterColumn(), s.characters);
        EXPECT_EQ(monitor_->RowWidth(), s.rowWidth);
        // The monitor passes the length on, so the sample source always reads in the unit that is
        // shown.
        EXPECT_EQ(data_->DataLength(), s.length);
        EXPECT_TRUE(monitor_->State(s.length).checked);
    }
    // The unit names come from the core's table; a name it lacks is none.
    EXPECT_EQ(monitor_->LengthText(cmd::kWord), "&Word");
    EXPECT_EQ(monitor_->LengthText(cmd::kLword), "&Lword");
    // Outside a Japanese system the double-byte kinds are off.
    ASSERT_FALSE(monitor_->Japanese());
    EXPECT_FALSE(monitor_->State(cmd::kSjis).enabled);
    // A refused command returns false and leaves the earlier choice, ASCII, checked.
    EXPECT_FALSE(monitor_->Command(cmd::kJis));
    EXPECT_TRUE(monitor_->State(cmd::kAscii).checked);
}

TEST_P(RramMonitorTest, StoredViewIsTakenWhereItFitsTheArea) {
    struct Case {
        const char* what;
        RramViewSetting stored;
        std::uint32_t view;  // offset from the area start
        std::uint32_t length, radix;
    };
    const std::uint32_t b = base_;
    // The stored view address is used only if both saved copies of the area start equal the core's
    // base and the address is inside the area on a 16-byte line. Otherwise the view falls back to
    // the area start. Length and radix are judged separately: an unknown pair such as 7 and 9
    // becomes bytes and hexadecimal, while the view address may still stand.
    const Case cases[] = {
        {"inside", {b + 0x40, b, b, b + 0x3FF, 0, 1, cmd::kWord, cmd::kDec, 66, 2, 7}, 0x40, cmd::kWord, cmd::kDec},
        {"a unit of 0 and odd widths are recomputed", {b + 0x40, b, b, b, 0, 1, cmd::kWord, cmd::kHex, 0, 0, 0},
         0x40, cmd::kWord, cmd::kHex},
        {"unknown length and radix", {b, b, b, b, 0, 1, 7, 9, 92, 1, 4}, 0, cmd::kByte, cmd::kHex},
        {"view address off a line", {b + 0x47, b, b, b + 0x3FF, 0, 1, cmd::kByte, cmd::kHex, 92, 1, 4}, 0,
         cmd::kByte, cmd::kHex},
        {"view address past the area", {b + 0x400, b, b, b + 0x3FF, 0, 1, cmd::kByte, cmd::kHex, 92, 1, 4}, 0,
         cmd::kByte, cmd::kHex},
        {"the area moved since", {b + 0x1040, b + 0x1000, b + 0x1000, b + 0x13FF, 0, 1, cmd::kByte, cmd::kHex, 92, 1, 4},
         0, cmd::kByte, cmd::kHex},
        {"the two copies differ", {b + 0x40, b, b + 0x10, b + 0x3FF, 0, 1, cmd::kByte, cmd::kHex, 92, 1, 4}, 0,
         cmd::kByte, cmd::kHex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new monitor for each case, so that no view carries over from the case before.
        RramMonitor monitor(coreFunctions(), *data_);
        monitor.ApplyView(c.stored);
        // With false the core's area wins: the monitor takes it over and corrects the stored view
        // to fit.
        EXPECT_TRUE(monitor.ReconcileArea(false));
        EXPECT_EQ(monitor.AreaStart(), base_);
        EXPECT_EQ(monitor.AreaEnd(), base_ + data_->Size() - 1);
        EXPECT_EQ(monitor.ViewAddress(), base_ + c.view);
        EXPECT_EQ(monitor.DataLength(), c.length);
        EXPECT_EQ(monitor.Radix(), c.radix);
        // The unit size and row width are worked out again from length and radix, so the zeros
        // stored in the second case do not come back.
        const RramViewSetting saved = monitor.ViewSetting();
        EXPECT_EQ(saved.unitBytes, rramUnitBytes(c.length));
        EXPECT_EQ(saved.rowWidth, rramRowWidth(c.length, c.radix, true));
    }
    // While the program starts up the core takes the saved area.
    RramMonitor starting(coreFunctions(), *data_);
    starting.ApplyView({base_ + 0x1040, base_ + 0x1000, base_ + 0x1000, 0, 0, 1, cmd::kByte, cmd::kHex, 92, 1, 4});
    // With true it is the other way round: the core's area is moved to base_ + 0x1000, and the
    // view address 0x40 into it is kept.
    EXPECT_TRUE(starting.ReconcileArea(true));
    std::uint32_t coreBase = 0;
    ASSERT_EQ(IN1_Get_rram_area(&coreBase), 1);
    EXPECT_EQ(coreBase, base_ + 0x1000);
    EXPECT_EQ(starting.ViewAddress(), base_ + 0x1040);
    // Moves the area back to where the fixture found it.
    ASSERT_EQ(IN1_Set_rram_area(base_), 1);
}

TEST_P(RramMonitorTest, ScrollsInsideTheArea) {
    // One line goes to the heading, so 11 client lines show 10 rows of 16 bytes.
    monitor_->SetClientLines(11);
    ASSERT_EQ(monitor_->Rows(), 10);
    ASSERT_EQ(monitor_->ApplyWindow(), 1);
    // The highest first row that still fills the window: all rows of the area less the 10 shown.
    const int last = static_cast<int>(data_->Size() / 16) - 10;
    EXPECT_EQ(monitor_->ScrollRange(), last);
    // Row -5 is held at 0, where the view already is, so nothing moves and the result is false.
    EXPECT_FALSE(monitor_->ScrollToRow(-5));
    EXPECT_TRUE(monitor_->ScrollToRow(3));
    EXPECT_EQ(monitor_->ViewAddress(), base_ + 0x30);
    // Scrolling moves the sample window along with the view, so the rows shown are the rows read.
    EXPECT_EQ(data_->ReadStart(), base_ + 0x30);
    EXPECT_TRUE(monitor_->ScrollToRow(100000));
    EXPECT_EQ(monitor_->ScrollPosition(), last);
    // Growing past the area's end moves the view back.
    monitor_->SetClientLines(21);
    // Ten more rows are shown, so the last possible first row is ten lower.
    EXPECT_EQ(monitor_->ScrollPosition(), last - 10);
    // More lines than the area has rows show the whole area.
    monitor_->SetClientLines(10000);
    EXPECT_EQ(monitor_->Rows(), static_cast<int>(data_->Size() / 16));
    EXPECT_EQ(monitor_->ViewAddress(), base_);
    monitor_->SetClientLines(1);
    // A single line has room for the heading only.
    EXPECT_EQ(monitor_->Rows(), 0);

    // The second argument is the number of columns that can be seen. A row of bytes in hexadecimal
    // is 92 wide, so with 80 shown the offset stops at 92 - 80 = 12. The first argument is a
    // position and not a step: -3 ends at 0, not at 9.
    EXPECT_TRUE(monitor_->ScrollHorizontal(30, 80));
    EXPECT_EQ(monitor_->Horizontal(), 12);  // 92 characters, 80 shown
    EXPECT_FALSE(monitor_->ScrollHorizontal(-3, 80) && monitor_->Horizontal() != 0);
    EXPECT_EQ(monitor_->Horizontal(), 0);
}

TEST_P(RramMonitorTest, AddressAndAreaMoves) {
    using Kind = RramMonitor::AddressMove::Kind;
    monitor_->SetClientLines(5);
    const std::uint32_t top = monitor_->TopAddress();
    const std::uint32_t size = data_->Size();
    struct Case {
        std::uint32_t address;
        Kind kind;
        std::uint32_t address16, base;
    };
    // An address inside the area is a plain move, rounded down to its 16-byte line, as 0x47 to
    // 0x40. One outside the area but within the address space needs a new base, which the user is
    // asked about first. The area must end at the top at the latest, so for the top itself the
    // base is top + 1 - size. The address after the top is out of range.
    const Case cases[] = {
        {base_ + 0x47, Kind::Move, base_ + 0x40, 0},
        {top, Kind::AskBase, top & ~15u, top + 1 - size},   // kept under the top
        {base_ + size + 0x123, Kind::AskBase, base_ + size + 0x120, base_ + size + 0x120},
        {top + 1, Kind::OutOfRange, (top + 1) & ~15u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Planning moves nothing, so each case is still judged against the original area.
        const auto move = monitor_->PlanAddress(c.address);
        EXPECT_EQ(move.kind, c.kind);
        EXPECT_EQ(move.address, c.address16);
        // The base has a meaning only when a new one is proposed.
        if (c.kind == Kind::AskBase) {
            EXPECT_EQ(move.base, c.base);
            EXPECT_EQ(move.base % 16, 0u);
        }
    }
    EXPECT_EQ(monitor_->BaseQuestion(0xFFFC00),
              "Specified address is out of RAM monitor area, so \nthat base monitor address change into FFFC00H.");
    // Beyond the address space the core refuses the map check.
    EXPECT_EQ(monitor_->PlanArea(top + 1).kind, Kind::MapFailed);
    const auto area = monitor_->PlanArea(top - 3);
    EXPECT_EQ(area.kind, Kind::Move);
    // A base too close to the top is lowered until the whole area fits under it.
    EXPECT_EQ(area.base, top + 1 - size);

    // The rows stay inside the area after a move to its last bytes.
    EXPECT_TRUE(monitor_->MoveTo(base_ + size - 1));
    EXPECT_EQ(monitor_->ViewAddress(), base_ + size - 4 * 16);  // four rows below the heading
    ASSERT_TRUE(monitor_->SetArea(base_ + 0x800));
    // Moving the area through the monitor puts the view at the new start.
    EXPECT_EQ(monitor_->ViewAddress(), base_ + 0x800);
    EXPECT_EQ(monitor_->AreaEnd(), base_ + 0x800 + size - 1);
    // Another caller moves the area back: the view keeps its offset.
    ASSERT_TRUE(monitor_->MoveTo(base_ + 0x830));
    // Goes straight to the core, so the monitor doesn't know of the move until AreaMoved is
    // called. The view was 0x30 into the area and is 0x30 into it afterwards.
    ASSERT_EQ(IN1_Set_rram_area(base_), 1);
    monitor_->AreaMoved();
    EXPECT_EQ(monitor_->AreaStart(), base_);
    EXPECT_EQ(monitor_->ViewAddress(), base_ + 0x30);
    EXPECT_EQ(data_->AreaBase(), base_);
    // A base the core refuses changes nothing.
    EXPECT_FALSE(monitor_->SetArea(top));
    EXPECT_EQ(monitor_->AreaStart(), base_);
}

// Title returns a text only if the view address differs from the one last named, so a caller can
// ask on each update and set the window title only when needed. The address has at least six
// hexadecimal digits, as in 001230.
TEST_P(RramMonitorTest, TitleNamesTheViewAddressOnce) {
    monitor_->SetClientLines(5);
    const auto first = monitor_->Title("RAM Monitor Window");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "RAM Monitor Window [" + monitor_->AddressText(base_) + "]");
    EXPECT_EQ(monitor_->AddressText(0x1230), "001230");
    EXPECT_FALSE(monitor_->Title("RAM Monitor Window"));
    ASSERT_TRUE(monitor_->ScrollToRow(1));
    EXPECT_TRUE(monitor_->Title("RAM Monitor Window"));
}

// This suite runs over the shared memory link only.
INSTANTIATE_TEST_SUITE_P(Links, RramMonitorTest, ::testing::Values(qel::test::Link::SharedMemory),
                         qel::test::linkName);

// A sample source whose bytes and attributes the test writes.
struct Script {
    std::uint32_t base = 0x1000;
    std::uint8_t bytes[64]{};
    std::uint8_t attributes[64]{};
} g_script;

int scriptedArea(std::uint32_t* base) {
    *base = g_script.base;
    return 1;
}
int scriptedSize(std::uint32_t* size) {
    *size = 64;
    return 1;
}
int scriptedRead(std::uint32_t address, std::uint32_t length, std::uint8_t* bytes, std::uint8_t* attributes) {
    // Refuses a read that leaves the 64 bytes. The address is compared with the base first, since
    // the unsigned difference would wrap for a lower address. A read of 32 bytes at offset 48
    // gives 80 and returns 0.
    if (address < g_script.base || address - g_script.base + length > 64) return 0;
    std::copy_n(g_script.bytes + (address - g_script.base), length, bytes);
    std::copy_n(g_script.attributes + (address - g_script.base), length, attributes);
    return 1;
}
std::int32_t scriptedMcu(std::int32_t number) {
    switch (number) {
    case 263: return 0xFFFF;
    case 264: return 4;
    case 267: return 2;  // the core's unit of two bytes
    default: return 0;
    }
}

// Follows scripted bytes through the sample into the runs to be drawn. Three client lines show two
// rows, which are the 32 bytes from the base. A run joins neighbouring units of one row with the
// same change flag and attribute, and carries its texts and columns.
TEST(RramMonitorRuns, ColoursParenthesesAndChangedRuns) {
    g_script = {};
    CoreFunctions core;
    core.IN1_Get_rram_area = scriptedArea;
    core.IN1_Get_rram_size = scriptedSize;
    core.IN1_Get_rram = scriptedRead;
    core.IN1_Get_rram2 = scriptedRead;
    core.IN1_Get_mcu_info = scriptedMcu;
    CRramData data(core);
    RramMonitor monitor(core, data);
    monitor.SetClientLines(3);
    EXPECT_FALSE(monitor.State(cmd::kLword).enabled);  // no unit of four bytes
    ASSERT_TRUE(monitor.Command(cmd::kWord));
    // Low byte first, 'Q' 'e' is the word 6551, 'l' 'v' is 766C and 'a' 'r' is 7261.
    std::copy_n("Qelvar", 6, g_script.bytes);
    // The first word read then written, the next two read, the rest untouched.
    g_script.attributes[0] = 2;
    g_script.attributes[1] = 1;
    g_script.attributes[2] = g_script.attributes[3] = g_script.attributes[4] = g_script.attributes[5] = 2;
    // Takes the first sample, so the script must be filled in before this call.
    ASSERT_EQ(monitor.ApplyWindow(), 1);

    // Writes a run as row, first unit + units, attribute, cell column / character column, and the
    // two texts.
    const auto describe = [](const std::vector<RramDrawRun>& runs) {
        std::vector<std::string> out;
        for (const RramDrawRun& r : runs)
            out.push_back(std::to_string(r.row) + ":" + std::to_string(r.firstUnit) + "+" + std::to_string(r.units) +
                          " a" + std::to_string(r.attribute) + " @" + std::to_string(r.cellColumn) + "/" +
                          std::to_string(r.characterColumn) + " [" + r.cells + "|" + r.characters + "]");
        return out;
    };
    // Before two samples everything counts as changed.
    EXPECT_EQ(describe(monitor.Runs(true)),
              (std::vector<std::string>{
                  "0:0+1 a2 @10/59 [(6551)|Qe]",
                  "0:1+2 a2 @16/61 [ 766C  7261 |lvar]",
                  "0:3+5 a0 @28/65 [ 0000  0000  0000  0000  0000 |..........]",
                  "1:0+8 a0 @10/59 [ 0000  0000  0000  0000  0000  0000  0000  0000 |................]",
              }));
    ASSERT_EQ(data.Sample(), 1);
    // The second sample equals the first, so no run is left to redraw.
    EXPECT_TRUE(monitor.Runs(true).empty());
    // Byte 20 is byte 4 of row 1, so it is the low byte of unit 2 there and the word reads 0058.
    g_script.bytes[20] = 'X';
    ASSERT_EQ(data.Sample(), 1);
    EXPECT_EQ(describe(monitor.Runs(true)),
              (std::vector<std::string>{"1:2+1 a0 @22/63 [ 0058 |X.]"}));
    // Unchanged units are now included, but the change flag still splits runs: three in row 0, and
    // in row 1 the units before, at and after the changed word.
    EXPECT_EQ(monitor.Runs(false).size(), 6u);
    // The log takes the shown rows from the view address on.
    const auto shown = monitor.ShownBytes();
    // Two rows of 16 bytes, without the heading line.
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown[0], 'Q');
    EXPECT_EQ(shown[20], 'X');
}

// A language number of 0 is what makes the monitor's Japanese() true.
std::int32_t japaneseSystem() { return 0; }

// Checks which byte pairs are drawn as one double-byte character over the character column. The
// chosen kind decides how the bytes are read, and both kinds report the character as a Shift-JIS
// code.
TEST(RramMonitorRuns, ShiftJisAndJisPairsOverTheCharacterColumn) {
    g_script = {};
    CoreFunctions core;
    core.IN1_Get_rram_area = scriptedArea;
    core.IN1_Get_rram_size = scriptedSize;
    core.IN1_Get_rram = scriptedRead;
    core.IN1_Get_mcu_info = scriptedMcu;
    core.ENV_Get_LANG = japaneseSystem;
    CRramData data(core);
    RramMonitor monitor(core, data);
    monitor.SetClientLines(3);
    ASSERT_TRUE(monitor.Japanese());
    // Shift-JIS 82A0 at 1, JIS 2422 (the same character) at 8, and a lead
    // byte as the last byte of the first row before a trail byte.
    const std::uint8_t bytes[] = {'A', 0x82, 0xA0, 'B', 0, 0, 0, 0, 0x24, 0x22, 0, 0, 0, 0, 0, 0x88, 0x9F};
    std::copy(std::begin(bytes), std::end(bytes), g_script.bytes);
    // Only the lead byte gets the attribute; the pair below is still reported with a2.
    g_script.attributes[1] = 2;
    ASSERT_EQ(monitor.ApplyWindow(), 1);
    const auto describe = [&monitor] {
        std::vector<std::string> out;
        for (const RramDoubleByte& d : monitor.DoubleBytes()) {
            char text[48];
            // The column is given relative to the character column, so it equals the byte's place
            // in its row.
            std::snprintf(text, sizeof text, "%d:%d %04X a%d", d.row, d.column - monitor.CharacterColumnStart(),
                          d.shiftJis, d.attribute);
            out.push_back(text);
        }
        return out;
    };
    EXPECT_TRUE(describe().empty());  // ASCII
    ASSERT_TRUE(monitor.Command(cmd::kSjis));
    // The pair at 15 takes its trail byte from the start of the next row and is listed once, in
    // the row of its lead byte. The bytes 24 22 are single characters in Shift-JIS and do not
    // appear.
    EXPECT_EQ(describe(), (std::vector<std::string>{"0:1 82A0 a2", "0:15 889F a0"}));
    ASSERT_TRUE(monitor.Command(cmd::kJis));
    // As JIS only 2422 counts, and it is converted to 82A0; the bytes from 80 up form no JIS pair.
    EXPECT_EQ(describe(), (std::vector<std::string>{"0:8 82A0 a0"}));
    // Little-endian pairs when the setting says so.
    monitor.SetKanjiBigEndian(false);
    // The two bytes are swapped in memory, so read low byte first they make 2422 again and give
    // the same character.
    g_script.bytes[8] = 0x22;
    g_script.bytes[9] = 0x24;
    // DoubleBytes works from the sample, so the new bytes must be read before they can show.
    ASSERT_EQ(data.Sample(), 1);
    EXPECT_EQ(describe(), (std::vector<std::string>{"0:8 82A0 a0"}));
    // Without the character column nothing is drawn there.
    monitor.Command(cmd::kCharacterColumn);
    EXPECT_TRUE(describe().empty());
}

}  // namespace
}  // namespace qel::host::test

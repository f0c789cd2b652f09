// The dump window's model over an in-memory target: the line texts of each
// length and radix and byte order, the text column, scrolling within a
// scroll area, the opening choice, the selection, drops and the settings.
#include "host/datawin/dump/dump_view_model.h"
#include "host/datawin/dump/dump_view_settings.h"

#include "fake_watch_core.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace dump_cmd = dump_command;
using ::testing::ElementsAre;

// The in-memory target as each test starts; before the model, which asks it
// about the target as it is made.
struct FreshDumpTarget {
    FreshDumpTarget() {
        fakeWatchCore().reset();
        fakeWatchCore().mcu[298] = 16;
    }
};

class DumpViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeWatchCore().reset();
        fakeWatchCore().mcu[298] = 16;
        for (std::uint32_t a = 0x0F00; a < 0x1400; ++a) target().memory[a] = static_cast<std::uint8_t>(a);
        DumpViewModel::ForgetChosenAddress();
    }
    FakeWatchCore& target() { return fakeWatchCore(); }
    DialogErrors errors() { return recordedErrors(shown); }
    // A model opened at address with the client's lines.
    void open(std::uint32_t address, int length = 1, int clientLines = 21) {
        ASSERT_TRUE(model.Open(false, [&](std::uint32_t, int) {
            return std::optional<DumpViewModel::Choice>({address, length});
        }));
        ASSERT_EQ(model.Resize(clientLines, 100, true), 1);
    }

    FreshDumpTarget fresh_;
    CoreFunctions core = fakeMemoryCoreFunctions();
    std::vector<std::string> shown;
    DumpViewModel model{core, errors()};
};

TEST_F(DumpViewModelTest, LinesOfEachLengthRadixAndByteOrder) {
    struct Case {
        std::uint32_t length, radix;
        std::int32_t byteOrder;
        int lineWidth;
        std::string fields;
    };
    // Bytes 34 12 56 78 at 0x1000, then 0x1004...
    const Case cases[] = {
        {dump_cmd::kByte, dump_cmd::kHex, 274, 92, " 34  12  56  78 "},
        {dump_cmd::kByte, dump_cmd::kDec, 274, 108, " 052  018  086  120 "},
        {dump_cmd::kWord, dump_cmd::kHex, 274, 76, " 1234  7856 "},
        {dump_cmd::kWord, dump_cmd::kDec, 274, 84, " 04660  30806 "},
        {dump_cmd::kLword, dump_cmd::kHex, 274, 68, " 78561234 "},
        {dump_cmd::kLword, dump_cmd::kDec, 274, 76, " 2018906676 "},
        {dump_cmd::kWord, dump_cmd::kHex, 273, 76, " 3412  5678 "},
        {dump_cmd::kLword, dump_cmd::kHex, 273, 68, " 34125678 "},
    };
    for (const auto& k : cases) {
        SetUp();
        target().mcu[265] = k.byteOrder;
        target().poke(0x1000, 0x78561234, 4);
        open(0x1000);
        model.SetDataLength(k.length);
        model.SetRadix(k.radix);
        EXPECT_EQ(model.layout().lineWidth, k.lineWidth) << k.fields;
        EXPECT_TRUE(model.lineFields(0x1000).starts_with(k.fields)) << model.lineFields(0x1000);
        EXPECT_EQ(model.lineFields(0x1000).size(), static_cast<std::size_t>(k.lineWidth - 28)) << k.fields;
    }
}

TEST_F(DumpViewModelTest, TextColumnShowsPairsOnAJapaneseSystem) {
    struct Case {
        std::uint32_t code;
        bool highFirst;
        std::vector<std::uint8_t> bytes;  // from 0x100E
        std::string text;                 // of the line at 0x1000, from byte 14
    };
    const Case cases[] = {
        {dump_cmd::kAscii, true, {0x82, 0xA0, 'A'}, ".."},
        // A pair that starts at the line's last byte takes the next line's
        // first byte: the line's text is 17 characters long.
        {dump_cmd::kSjis, true, {'A', 0x82, 0xA0}, "A\x82\xA0"},
        {dump_cmd::kSjis, true, {0x82, 0x20, 'A'}, ". "},
        {dump_cmd::kJis, true, {0x7F, 0x24, 0x22}, ".\x82\xA0"},
        {dump_cmd::kSjis, false, {'A', 0xA0, 0x82}, "A\x82\xA0"},
    };
    for (const auto& k : cases) {
        SetUp();
        target().language = 0;
        for (std::size_t i = 0; i < k.bytes.size(); ++i) target().memory[0x100E + static_cast<std::uint32_t>(i)] = k.bytes[i];
        DumpViewModel japanese(core, errors(), k.highFirst);
        ASSERT_TRUE(japanese.Open(false, [](std::uint32_t, int) { return std::optional<DumpViewModel::Choice>({0x1000, 1}); }));
        ASSERT_EQ(japanese.Resize(4, 100, true), 1);
        EXPECT_EQ(japanese.SetCode(k.code), k.code != dump_cmd::kAscii);
        const std::string text = japanese.lineText(0x1000);
        EXPECT_EQ(text.substr(14), k.text) << k.code;
    }
    // Elsewhere only ASCII.
    SetUp();
    open(0x1000);
    EXPECT_FALSE(model.SetCode(dump_cmd::kSjis));
    EXPECT_EQ(model.codeTitle(), "ASCII");
}

TEST_F(DumpViewModelTest, ScrollingStaysWithinTheScrollArea) {
    open(0x1000);
    ASSERT_EQ(model.SetScrollArea(0x1000, 0x10FF, 21), 1);
    EXPECT_EQ(model.top(), 0x1000u);
    EXPECT_EQ(model.window().length(), 0x100u);  // only the area's 16 lines
    EXPECT_EQ(model.verticalBar().range, 0);
    for (auto how : {DumpViewModel::Scroll::LineDown, DumpViewModel::Scroll::PageDown, DumpViewModel::Scroll::Bottom,
                     DumpViewModel::Scroll::LineUp, DumpViewModel::Scroll::Thumb}) {
        EXPECT_EQ(model.ScrollVertical(how, 3), DumpViewModel::Outcome::Unchanged);
        EXPECT_EQ(model.top(), 0x1000u);
    }

    // Four lines in a 16-line area: the last top is 0x10C0.
    ASSERT_EQ(model.Resize(5, 100, false), 1);
    EXPECT_EQ(model.verticalBar().range, 12);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::Bottom), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(model.top(), 0x10C0u);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::LineDown), DumpViewModel::Outcome::Unchanged);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::Thumb, 6), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(model.top(), 0x1060u);
    EXPECT_EQ(model.verticalBar().position, 6);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::PageUp), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(model.top(), 0x1020u);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::PageUp), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(model.top(), 0x1000u);

    // Going to an address outside the area: 1000, nothing moves.
    EXPECT_EQ(model.ChangeViewAddress(0x1100), 0);
    EXPECT_EQ(target().error, 1000);
    EXPECT_EQ(model.top(), 0x1000u);
    // Near the end the top stops at the last top.
    EXPECT_EQ(model.ChangeViewAddress(0x10F5), 1);
    EXPECT_EQ(model.top(), 0x10C0u);
    EXPECT_EQ(model.highlighted(), 0x10F5);
}

TEST_F(DumpViewModelTest, WholeMemoryBarIsScaledAndAFailedScrollKeepsTheLines) {
    open(0x1000);
    const DumpViewModel::Bar bar = model.verticalBar();
    // 0xFFFFF - 19 lines, divided by 31 + 1.
    EXPECT_EQ(bar.range, (0xFFFFF - 19) / 32);
    EXPECT_EQ(bar.position, 0x100 / 32);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::Thumb, bar.range), DumpViewModel::Outcome::Changed);
    EXPECT_EQ(model.top(), 0xFFFEC0u);

    ASSERT_EQ(model.ChangeViewAddress(0x1100), 1);
    target().broken.insert(0x10FF);
    EXPECT_EQ(model.ScrollVertical(DumpViewModel::Scroll::LineUp), DumpViewModel::Outcome::Failed);
    EXPECT_EQ(model.top(), 0x1100u);
    EXPECT_EQ(model.window().base(), 0x1100u);
    EXPECT_EQ(model.window().GetByte(0x1100), 0x00);
    EXPECT_THAT(shown, ElementsAre("current 6607"));
}

TEST_F(DumpViewModelTest, OpeningTakesTheChoiceTheSettingsOrTheDialog) {
    // Cancelled: no window.
    EXPECT_FALSE(model.Open(false, [](std::uint32_t, int) { return std::nullopt; }));
    // Chosen: aligned, and the next window starts there without asking.
    open(0x1234, 2);
    EXPECT_EQ(model.top(), 0x1230u);
    EXPECT_EQ(model.lengthCommand(), dump_cmd::kWord);
    DumpViewModel second(core, errors());
    ASSERT_TRUE(second.Open(false, nullptr));
    EXPECT_EQ(second.top(), 0x1230u);
    EXPECT_EQ(second.Get_DispDxData_Len(), 2);
    // Ctrl forgets it, and the dialog is preset with it.
    DumpViewModel third(core, errors());
    std::uint32_t preset = 0;
    int presetLength = 0;
    ASSERT_TRUE(third.Open(true, [&](std::uint32_t address, int length) {
        preset = address;
        presetLength = length;
        return std::optional<DumpViewModel::Choice>({0x1000, 4});
    }));
    EXPECT_EQ(preset, 0x1230u);
    EXPECT_EQ(presetLength, 2);

    // Settings: taken; an unmapped top shows the error and starts at 0.
    DumpViewModel::ForgetChosenAddress();
    DumpViewModel stored(core, errors());
    stored.LoadView("1100,1000,13ff,0,42203,42205,84,2,5,42208");
    ASSERT_TRUE(stored.Open(false, nullptr));
    EXPECT_EQ(stored.top(), 0x1100u);
    EXPECT_EQ(stored.areaEnd(), 0x13FFu);
    EXPECT_EQ(stored.Get_DispDxData_Radix(), 10);
    DumpViewModel unmapped(core, errors());
    unmapped.LoadView("2000000,0,ffffff,0,42202,42206,92,1,2,42208");
    ASSERT_TRUE(unmapped.Open(false, nullptr));
    EXPECT_EQ(unmapped.top(), 0u);
    EXPECT_EQ(unmapped.areaEnd(), 0xFFFFu);
    // A stored top outside its own area: 1000.
    DumpViewModel outside(core, errors());
    outside.LoadView("1000,2000,2fff,0,42202,42206,92,1,2,42208");
    ASSERT_TRUE(outside.Open(false, nullptr));
    EXPECT_EQ(outside.top(), 0u);
    EXPECT_THAT(shown, ElementsAre("current 6601", "error 1000"));
}

TEST_F(DumpViewModelTest, SelectionFollowsTheUnitAndTheMouse) {
    open(0x1000);
    // Byte -> Word realigns 0x1001..0x1002 to whole words.
    model.setSelection(0x1001, 0x1002);
    ASSERT_TRUE(model.SetDataLength(dump_cmd::kWord));
    EXPECT_EQ(model.selectionStart(), 0x1000u);
    EXPECT_EQ(model.selectionEnd(), 0x1003u);

    // Right to left: pressed on the word at 0x1016 (row 2), let go on 0x1012.
    // A Word field is 6 characters after the 10 of the address column.
    const int wordAt6 = 10 + 3 * 6;
    const int wordAt2 = 10 + 1 * 6 + 2;
    EXPECT_EQ(model.unitOffset(wordAt6), 6);
    model.BeginSelection(model.unitAddress(2, model.unitOffset(wordAt6)));
    EXPECT_TRUE(model.ExtendSelection(DumpViewModel::Place::Inside, 2, wordAt2));
    model.EndSelection();
    EXPECT_EQ(model.selectionStart(), 0x1012u);
    EXPECT_EQ(model.selectionEnd(), 0x1017u);
    // Dragged right of the line: the last unit of the row.
    model.BeginSelection(0x1000);
    model.ExtendSelection(DumpViewModel::Place::Inside, 1, 500);
    EXPECT_EQ(model.selectionEnd(), 0x100Fu);
    model.ExtendSelection(DumpViewModel::Place::Below, 5, 0);
    EXPECT_EQ(model.selectionEnd(), 0x104Fu);
    model.CollapseSelection();
    EXPECT_EQ(model.selectionStart(), 0x104Eu);

    // Clipped to the scroll area, or 0..0 wholly outside it.
    ASSERT_EQ(model.SetScrollArea(0x1000, 0x101F, 21), 1);
    model.setSelection(0x0FF0, 0x1003);
    model.EndSelection();
    EXPECT_EQ(model.selectionStart(), 0x1000u);
    model.setSelection(0x1100, 0x1103);
    model.EndSelection();
    EXPECT_EQ(model.selectionEnd(), 0u);
}

TEST_F(DumpViewModelTest, DropsMoveRangesOfWholeUnitsAndWriteText) {
    open(0x1000, 2);
    target().calls.clear();
    EXPECT_FALSE(model.DropRange(0x1100, 0x1102, 0x1000));
    EXPECT_THAT(shown, ElementsAre("error 1001"));
    EXPECT_TRUE(target().calls.empty());

    EXPECT_TRUE(model.DropRange(0x1103, 0x1100, 0x1010));
    EXPECT_EQ(target().calls.front(), "move 16-bit 1100 1103 1010");
    EXPECT_EQ(target().peek(0x1010, 4), target().peek(0x1100, 4));
    EXPECT_EQ(model.selectionStart(), 0x1010u);
    EXPECT_EQ(model.selectionEnd(), 0x1013u);
    EXPECT_EQ(model.unitValue(0x1010), 0x0100u);  // the window was refilled

    EXPECT_TRUE(model.DropText(0x1020, "abc"));
    EXPECT_EQ(target().peek(0x1020, 4), 0x23636261u);
    EXPECT_EQ(model.selectionEnd(), 0x1022u);

    // Two words dragged: the address, then the values.
    model.setSelection(0x1020, 0x1023);
    EXPECT_EQ(model.DragText(), "001020: 6261 2363");
    model.setSelection(0x1018, 0x1027);
    EXPECT_EQ(model.DragText(), "001018: 1918 1B1A 1D1C 1F1E 6261 2363 2524 2726");
    model.SetRadix(dump_cmd::kDec);
    model.setSelection(0x101C, 0x102F);
    EXPECT_EQ(model.DragText(), "00101C: 07452 07966 25185 09059 09508 10022 10536 11050\n00102C: 11564 12078");
    // An unreadable unit adds nothing.
    target().broken.insert(0x102E);
    EXPECT_EQ(model.DragText(), "00101C: 07452 07966 25185 09059 09508 10022 10536 11050\n00102C: 11564");
    // Past one read block the lines run on unbroken.
    target().broken.clear();
    model.SetRadix(dump_cmd::kHex);
    target().poke(0x1FFE, 0x0201, 2);
    target().poke(0x2000, 0x0403, 2);
    model.setSelection(0x1000, 0x2005);
    const std::string text = model.DragText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 256);
    EXPECT_TRUE(text.ends_with("\n001FF0: 0000 0000 0000 0000 0000 0000 0000 0201\n002000: 0403 0000 0000")) << text.substr(text.size() - 120);
}

TEST_F(DumpViewModelTest, SettingsRoundTripAndMalformedStrings) {
    const DumpViewSettings settings{0x1230, 0x1000, 0x1FFF, 3, dump_cmd::kLword, dump_cmd::kDec, dump_cmd::kJis};
    const std::string text = formatDumpView(settings);
    EXPECT_EQ(text, "1230,1000,1fff,3,42204,42205,76,4,10,42210");
    const auto back = parseDumpView(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(formatDumpView(*back), text);

    struct Case {
        const char* text;
        bool taken;
        std::uint32_t length, radix;
    };
    const Case cases[] = {
        {"", false, 0, 0},
        {"1000,0,ffff,0,42202,42206,92,1,2", false, 0, 0},
        {"1000,0,ffff,0,42202,x,92,1,2,42208", false, 0, 0},
        {"1000,0,1ffffffff,0,42202,42206,92,1,2,42208", false, 0, 0},
        {"1000,4000,2fff,0,42202,42206,92,1,2,42208", false, 0, 0},
        {"1000,0,ffff,0,9,42205,0,0,0,42208", true, dump_cmd::kByte, dump_cmd::kDec},
        {"0x1000, 0, ffff, -5, 42204, 7, 1, 0, 0, 1 trailing", true, dump_cmd::kLword, dump_cmd::kHex},
    };
    for (const auto& k : cases) {
        const auto parsed = parseDumpView(k.text);
        EXPECT_EQ(parsed.has_value(), k.taken) << k.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->lengthCommand, k.length) << k.text;
        EXPECT_EQ(parsed->radixCommand, k.radix) << k.text;
        EXPECT_GE(parsed->horizontal, 0) << k.text;
    }
    // A string that does not parse still counts as loaded.
    DumpViewModel garbled(core, errors());
    garbled.LoadView("rubbish");
    EXPECT_TRUE(garbled.settingsLoaded());
    EXPECT_EQ(garbled.layout().unitSize, 1);
}

TEST_F(DumpViewModelTest, EventsRefillOrRepaint) {
    open(0x1000);
    struct Case {
        long hint;
        DumpViewModel::Reaction reaction;
        bool reads;
    };
    const Case cases[] = {
        {1002, DumpViewModel::Reaction::Repaint, true}, {1009, DumpViewModel::Reaction::Repaint, true},
        {1309, DumpViewModel::Reaction::Repaint, true}, {1311, DumpViewModel::Reaction::Repaint, false},
        {1200, DumpViewModel::Reaction::Font, false},   {1001, DumpViewModel::Reaction::None, false},
        {1034, DumpViewModel::Reaction::None, false},
    };
    for (const auto& k : cases) {
        target().calls.clear();
        EXPECT_EQ(model.OnUpdate(k.hint), k.reaction) << k.hint;
        EXPECT_EQ(target().calls.size(), k.reads ? 1u : 0u) << k.hint;
    }
    target().broken.insert(0x1000);
    EXPECT_EQ(model.OnUpdate(1003), DumpViewModel::Reaction::None);
    EXPECT_THAT(shown, ElementsAre("current 6607"));
}

}  // namespace
}  // namespace qel::host::test

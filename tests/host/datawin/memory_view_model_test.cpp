// The memory window's model over an in-memory target: reading from any top
// address, the scroll area, the register marks and following, the
// selection by rows, drops, the drag text and the settings.
#include "host/datawin/memory/memory_view_model.h"
#include "host/datawin/memory/memory_view_settings.h"

#include "fake_watch_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace memory_cmd = memory_command;
using ::testing::ElementsAre;

// Drives a MemoryViewModel over one shared fake target and checks its texts, bar, selection and
// target calls. FreshMemoryTarget resets that target and fills 0x0F00 to 0x13FF with the low byte
// of each address, so an expected value can be read off its address: the word at 0x1001 is 0201. A
// test then calls open() to choose a top and a size, acts on the model and compares. Errors the
// model shows collect in the fixture's shown, apart from the target's own error number and call
// log.
struct FreshMemoryTarget {
    FreshMemoryTarget() {
        fakeWatchCore().reset();
        fakeWatchCore().mcu[298] = 16;
        for (std::uint32_t a = 0x0F00; a < 0x1400; ++a) fakeWatchCore().memory[a] = static_cast<std::uint8_t>(a);
        MemoryViewModel::ForgetChosenAddress();
    }
};

class MemoryViewModelTest : public ::testing::Test {
protected:
    FakeWatchCore& target() { return fakeWatchCore(); }
    DialogErrors errors() { return recordedErrors(shown); }
    // Answers the model's address question with a fixed choice. A failed ASSERT_TRUE leaves only
    // this helper, not the calling test.
    void open(std::uint32_t address, int length, int clientLines = 11) {
        ASSERT_TRUE(model.Open(false, [&](std::uint32_t, int) {
            return std::optional<MemoryViewModel::Choice>({address, length});
        }));
        // One client line is not used for data: 11 lines show 10 values, 201 show 200.
        model.Resize(clientLines);
    }

    FreshMemoryTarget fresh_;
    CoreFunctions core = fakeMemoryCoreFunctions();
    std::vector<std::string> shown;
    MemoryViewModel model{core, errors()};
};

// The top stays odd through the changes of length and display. Bytes 01 02 03 04 from 0x1001 make
// the word 0x0201, 513 padded to five digits, and the long word 0x04030201, 67305985 padded to
// ten.
TEST_F(MemoryViewModelTest, ValuesOfEachDisplayFromAnOddTop) {
    struct Case {
        std::uint32_t length, display;
        std::string first;
    };
    // An odd top in 16-bit units: the byte at the top comes first.
    const Case cases[] = {
        {memory_cmd::kWord, memory_cmd::kHex, "0201"},
        {memory_cmd::kWord, memory_cmd::kDec, "00513"},
        {memory_cmd::kWord, memory_cmd::kBin, "0000001000000001"},
        {memory_cmd::kByte, memory_cmd::kHex, "01"},
        {memory_cmd::kLword, memory_cmd::kHex, "04030201"},
        {memory_cmd::kLword, memory_cmd::kDec, "0067305985"},
    };
    for (const auto& k : cases) {
        FreshMemoryTarget fresh;
        MemoryViewModel view(core, errors());
        ASSERT_TRUE(view.Open(false, [](std::uint32_t, int) { return std::optional<MemoryViewModel::Choice>({0x1001, 1}); }));
        view.Resize(11);
        view.SetDataLength(k.length);
        view.SetDisplay(k.display);
        EXPECT_EQ(view.top(), 0x1001u);
        EXPECT_EQ(view.valueText(0), k.first) << k.length << " " << k.display;
    }
    target().poke(0x1001, 0x7F41, 2);
    MemoryViewModel::ForgetChosenAddress();
    // The log is compared whole, so it must hold only what open() causes. The first read starts at
    // the even 0x1000 to fetch the byte at 0x1001; the second carries on from 0x1002.
    target().calls.clear();
    open(0x1001, 2);
    EXPECT_THAT(target().calls, ElementsAre("block 16-bit direct 1000 2", "block 16-bit direct 1002 20"));
    model.SetDisplay(memory_cmd::kAscii);
    EXPECT_EQ(model.valueText(0), ".A");
}

TEST_F(MemoryViewModelTest, AnAreaOfOneWholeWordShowsOneLine) {
    open(0x1001, 2);
    // Both ends belong to the area, so it has three bytes: one word at 0x1001 and a byte over,
    // which makes no line. A long word would need four.
    ASSERT_EQ(model.SetScrollArea(0x1001, 0x1003), 1);
    EXPECT_EQ(model.top(), 0x1001u);
    EXPECT_EQ(model.linesShown(), 1);
    EXPECT_EQ(model.valueText(0), "0201");
    EXPECT_TRUE(model.enabled(memory_cmd::kWord));
    EXPECT_FALSE(model.enabled(memory_cmd::kLword));
    EXPECT_EQ(model.verticalBar().maximum, 0);
    EXPECT_FALSE(model.ScrollVertical(MemoryViewModel::Scroll::LineDown));
    // Outside the area: 1200, and the view stays.
    EXPECT_EQ(model.GoToAddress(0x1003), 0);
    // 0x1003 is one of the area's bytes, but a word there would need 0x1004 as well.
    EXPECT_EQ(target().error, 1200);
    EXPECT_EQ(model.top(), 0x1001u);
}

TEST_F(MemoryViewModelTest, ScrollingWithinAnAreaAndOverTheWholeMemory) {
    open(0x1000, 2);
    ASSERT_EQ(model.SetScrollArea(0x1000, 0x10FF), 1);
    const MemoryViewModel::Bar bar = model.verticalBar();
    EXPECT_EQ(bar.maximum, 128 - 10);
    EXPECT_TRUE(model.ScrollVertical(MemoryViewModel::Scroll::Bottom));
    EXPECT_EQ(model.top(), 0x10ECu);
    EXPECT_EQ(model.valueText(9), "FFFE");
    EXPECT_TRUE(model.ScrollVertical(MemoryViewModel::Scroll::LineDown));
    EXPECT_EQ(model.top(), 0x10ECu);
    EXPECT_TRUE(model.ScrollVertical(MemoryViewModel::Scroll::PageUp));
    EXPECT_EQ(model.top(), 0x10D8u);
    EXPECT_TRUE(model.ScrollVertical(MemoryViewModel::Scroll::Thumb, 10));
    // One thumb step is (255 - 20 + 1) / 118 = 2 bytes, so position 10 lands on 0x1014.
    EXPECT_EQ(model.top(), 0x1000u + 10 * ((0xFF - 20 + 1) / 118));
    EXPECT_TRUE(model.ScrollVertical(MemoryViewModel::Scroll::Top));
    EXPECT_EQ(model.top(), 0x1000u);

    // The whole memory: the bar is scaled; so many lines that it has no
    // steps leave it empty rather than dividing by nothing.
    MemoryViewModel whole(core, errors());
    ASSERT_TRUE(whole.Open(false, nullptr));
    ASSERT_EQ(whole.SetScrollArea(0, 0xFFFFFF), 1);
    whole.SetDataLength(memory_cmd::kLword);
    EXPECT_GT(whole.verticalBar().maximum, 0);
    whole.Resize(9000);
    EXPECT_EQ(whole.verticalBar().maximum, 0);
}

TEST_F(MemoryViewModelTest, TallWindowsReadIntoABufferOfTheirLines) {
    open(0x1000, 4, 201);
    EXPECT_EQ(model.visibleLines(), 200);
    EXPECT_EQ(model.data().size(), 200u * 4 + 1);
    EXPECT_EQ(model.linesShown(), 200);
    EXPECT_EQ(model.valueText(199), "1F1E1D1C");  // 0x131C..0x131F
}

TEST_F(MemoryViewModelTest, RegisterMarksAndFollowing) {
    open(0x1000, 2);
    target().registers[10] = 0x1004;  // FB
    target().registers[12] = 0x1004;  // USP
    target().registers[13] = 0x1100;  // ISP
    target().calls.clear();
    EXPECT_EQ(model.OnUpdate(1002), MemoryViewModel::Reaction::Repaint);
    // One register read a stop.
    EXPECT_EQ(std::count(target().calls.begin(), target().calls.end(), "all registers"), 1);
    EXPECT_EQ(model.valueText(2), "0504 <--- [FB][USP]");
    EXPECT_EQ(model.valueText(1), "0302");
    model.OnUpdate(1001);
    EXPECT_EQ(model.valueText(2), "0504");

    model.setFollow(true, 3);
    model.OnUpdate(1003);
    EXPECT_EQ(model.top(), 0x1100u);
    // The area ends one byte short of ISP, the register followed, so the next 1003 cannot reach it
    // and reports 1200. The earlier follow must have reported nothing.
    ASSERT_EQ(model.SetScrollArea(0x1000, 0x10FF), 1);
    model.OnUpdate(1003);
    EXPECT_THAT(shown, ElementsAre("error 1200"));
}

TEST_F(MemoryViewModelTest, SelectionDragAndDrops) {
    open(0x1000, 2);
    // Right to left: pressed on row 3, let go on row 1.
    model.BeginSelection(3);
    model.ExtendSelection(1);
    model.ReleaseSelection(1, true);
    // Selection rows count from 1, unlike the lines of valueText(): row 1 starts at 0x1000 and row
    // 3 ends at 0x1005. The ends come out ascending although the drag went upwards.
    EXPECT_EQ(model.selectionStart(), 0x1000u);
    EXPECT_EQ(model.selectionEnd(), 0x1005u);
    model.setSelection(0x1000, 0x1003);
    EXPECT_EQ(model.DragText(), "001000: 0100\n001002: 0302");
    target().broken.insert(0x1002);
    EXPECT_EQ(model.DragText(), "001000: 0100\n001002:");
    target().broken.clear();

    target().calls.clear();
    // Three bytes do not divide into words, so the drop is refused, and the log must show that
    // nothing was written before the refusal.
    EXPECT_FALSE(model.DropRange(0x1100, 0x1102, 0x1000));
    EXPECT_THAT(shown, ElementsAre("error 1201"));
    EXPECT_TRUE(std::none_of(target().calls.begin(), target().calls.end(),
                             [](const std::string& call) { return call.starts_with("move") || call.starts_with("put"); }));
    EXPECT_TRUE(model.DropRange(0x1100, 0x1103, 0x1010));
    EXPECT_EQ(target().peek(0x1010, 4), target().peek(0x1100, 4));
    EXPECT_EQ(model.selectionEnd(), 0x1013u);
}

TEST_F(MemoryViewModelTest, SettingsRoundTripAndMalformedStrings) {
    MemoryViewSettings settings;
    settings.top = 0x1001;
    settings.areaStart = 0x1000;
    settings.areaEnd = 0x1FFF;
    settings.lengthCommand = memory_cmd::kWord;
    settings.displayCommand = memory_cmd::kBin;
    settings.borderX = 240;
    settings.feedback = {0, 300, 239, 241};
    const std::string text = formatMemoryView(settings);
    EXPECT_EQ(text, "1001,1000,1fff,42203,42207,2,240,0,300,239,241");
    const auto back = parseMemoryView(text, 1920);
    ASSERT_TRUE(back);
    EXPECT_EQ(formatMemoryView(*back), text);
    struct Case {
        const char* text;
        bool taken;
        std::uint32_t length, display;
        std::int32_t border;
    };
    // Ten items instead of eleven, or an area that starts past its end, refuse the whole string.
    // Unknown length and display commands fall back to Byte and Hex, and a border that is negative
    // or past 1920 falls back to 0.
    const Case cases[] = {
        {"1000,0,ffff,42202,42206,1,0,0,0,0", false, 0, 0, 0},
        {"1000,2000,1fff,42202,42206,1,0,0,0,0,0", false, 0, 0, 0},
        {"1000,0,ffff,7,42299,1,5000,0,0,0,0", true, memory_cmd::kByte, memory_cmd::kHex, 0},
        {"1000,0,ffff,42204,42210,9,-3,0,0,0,0", true, memory_cmd::kLword, memory_cmd::kJis, 0},
    };
    for (const auto& k : cases) {
        const auto parsed = parseMemoryView(k.text, 1920);
        EXPECT_EQ(parsed.has_value(), k.taken) << k.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->lengthCommand, k.length) << k.text;
        EXPECT_EQ(parsed->displayCommand, k.display) << k.text;
        EXPECT_EQ(parsed->borderX, k.border) << k.text;
    }
    // A Lword view loaded with JIS shows Hex.
    MemoryViewModel loaded(core, errors());
    loaded.LoadView("1000,0,ffff,42204,42210,9,-3,0,0,0,0", 1920);
    EXPECT_EQ(loaded.displayCommand(), memory_cmd::kHex);

    // The second argument is the number of rows, so 4 allows rows 0 to 3. A row outside them still
    // parses but turns following off, whereas "x" gives no value at all.
    EXPECT_EQ(parseRegisterFollow("1,2", 4)->row, 2);
    EXPECT_TRUE(parseRegisterFollow("1,2", 4)->following);
    EXPECT_FALSE(parseRegisterFollow("1,4", 4)->following);
    EXPECT_FALSE(parseRegisterFollow("1,-1", 4)->following);
    EXPECT_FALSE(parseRegisterFollow("x", 4).has_value());
    EXPECT_EQ(formatRegisterFollow({true, 3}), "1,3");
}

TEST_F(MemoryViewModelTest, JapaneseDisplaysNeedWordsAndAJapaneseSystem) {
    open(0x1000, 1);
    EXPECT_FALSE(model.enabled(memory_cmd::kSjis));
    EXPECT_FALSE(model.SetDisplay(memory_cmd::kSjis));
    // Language 0 makes the Japanese displays available; choosing one also switches the unit from
    // byte to word.
    target().language = 0;
    target().poke(0x1000, 0xA082, 2);
    EXPECT_TRUE(model.SetDisplay(memory_cmd::kSjis));
    EXPECT_EQ(model.unit(), 2);
    EXPECT_EQ(model.valueText(0), "\x82\xA0");
    model.SetDataLength(memory_cmd::kLword);
    EXPECT_EQ(model.displayCommand(), memory_cmd::kHex);
    // An area of one byte holds no word.
    model.SetDataLength(memory_cmd::kByte);
    ASSERT_EQ(model.SetScrollArea(0x1000, 0x1000), 1);
    // The language is still 0, so the one-byte area alone rules these out.
    for (std::uint32_t command : {memory_cmd::kWord, memory_cmd::kLword, memory_cmd::kSjis, memory_cmd::kJis}) EXPECT_FALSE(model.enabled(command)) << command;
}

}  // namespace
}  // namespace qel::host::test

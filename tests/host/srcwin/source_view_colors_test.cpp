/*
 * Tests how the source view model picks row colours, reads coverage bits and toggles breaks, and
 * how a colour record is read back. The fixture gives each model a scratch source file, a table of
 * core functions backed by one global fake core, and ports that report into the fixture. A test
 * sets state in that fake, calls the model, then checks the returned value or what the fake now
 * holds. Since the fake is shared, it is reset before each fixture test, and again wherever a loop
 * needs a clean start.
 */
#include "host/srcwin/source_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using qel::srcwin::ColorPair;
using qel::srcwin::SourceViewColors;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

class SourceViewColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/qelvar-srccolor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "scene.c") << "a\nb\nc\nd\n";
        fakeCore().fullPath = (dir_ / "scene.c").string();
        fakeCore().lineToAddr = {{2, 0x100}, {3, 0x104}, {4, 0x108}};
        colors_.SetDefaultColor(0x111111, 0xEEEEEE);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The ports capture this and the model gets a pointer to colors_, so a model must not outlive
    // the fixture. As running_ is read at each call, a test can change it after the model is
    // built.
    SourceViewModel model() {
        qel::srcwin::SourceViewPorts ports;
        ports.lineMax = [] { return 10; };
        ports.showError = [this] { ++errors_; };
        ports.running = [this] { return running_; };
        SourceViewModel m(core_, ports, 16);
        m.setColors(&colors_);
        return m;
    }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    SourceViewColors colors_;
    int errors_ = 0;
    bool running_ = false;
};

TEST_F(SourceViewColorsTest, TheProgramCounterOutranksABreakAndOnlyAPlainBreakIsColoured) {
    const SourceViewColors& c = colors_;
    const ColorPair pc{c.m_ColorPC, c.m_BkColorPC};
    const ColorPair brk{c.m_ColorBP, c.m_BkColorBP};
    const ColorPair text{c.m_ColorText, c.m_BkColorText};
    const ColorPair unknown{c.m_ColorCovUnkown, c.m_BkColorCovUnkown};
    const ColorPair executed{c.m_ColorCov, c.m_BkColorCov};
    const ColorPair notExecuted{c.m_ColorCovNone, c.m_BkColorCovNone};
    struct Case {
        const char* name;
        std::int32_t line;
        const char* mark;
        bool coverage;
        ColorPair expected;
    };
    // PC at 0x100 (line 2); the coverage byte of 0x100..0x107 is 0x10:
    // 0x104 executed; 0x108's group is not readable.
    const Case cases[] = {
        {"PC with a break", 2, "B", false, pc},
        {"break", 3, "B", false, brk},
        {"break and hardware break", 3, "BH", false, text},
        {"hardware break under coverage", 3, "H", true, executed},
        {"no break", 3, "-", false, text},
        {"no address", 1, "B", false, text},
        {"no address under coverage", 1, "-", true, unknown},
        {"coverage not readable", 4, "-", true, unknown},
    };
    fakeCore().pc = 0x100;
    fakeCore().coverageBytes = {{0x100, 0x10}};
    // Inside this loop c is the case and hides the colours of the same name; after the loop c
    // means the colours again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = model();
        ASSERT_EQ(m.ChgViewSource("scene.c", 1), 1);
        m.readPc();
        m.coverageDisplay = c.coverage;
        // All three addresses get the same mark, so the first case has a break under the program
        // counter and shows which of the two wins.
        fakeCore().marks = {{0x100, c.mark}, {0x104, c.mark}, {0x108, c.mark}};
        m.lineToAddr().LoadBlock("scene.c", c.line);
        EXPECT_EQ(m.SrcColor(c.line), c.expected);
    }
    auto m = model();
    m.setPc(0x200);
    m.selectedAddressValid = true;
    m.selectedAddress = 0x104;
    fakeCore().marks = {{0x102, "B"}};
    EXPECT_EQ(m.MixColor(7, 0x200), (ColorPair{c.m_ColorMix, c.m_BkColorMix}));
    // The selected address shows the text colours swapped: background colour as foreground and the
    // reverse.
    EXPECT_EQ(m.MixColor(0, 0x104), (ColorPair{c.m_BkColorText, c.m_ColorText}));
    EXPECT_EQ(m.MixColor(0, 0x200), pc);
    EXPECT_EQ(m.DisAsmColor(0x102), brk);
    m.coverageDisplay = true;
    // The byte at 0x100 is still 0x10, with only bit 4 set. Address 0x101 is bit 1, which is
    // clear, so it counts as readable but not executed.
    EXPECT_EQ(m.DisAsmColor(0x101), notExecuted);
}

TEST_F(SourceViewColorsTest, CoverageBitsAreReadOncePerAddressUntilTheCacheIsEmptied) {
    auto m = model();
    fakeCore().coverageBytes = {{0x10, 0x05}};
    // One byte covers eight addresses, lowest bit first: 0x05 has bits 0 and 2 set, so 0x10 and
    // 0x12 are executed.
    const std::int32_t expected[] = {1, 0, 1, 0, 0, 0, 0, 0};
    for (std::uint32_t a = 0; a < 8; ++a) EXPECT_EQ(m.SearchCvData(0x10 + a), expected[a]) << a;
    fakeCore().coverageBytes = {{0x10, 0xFF}};
    EXPECT_EQ(m.SearchCvData(0x11), 0);  // cached
    m.ClearCoverageCache();
    EXPECT_EQ(m.SearchCvData(0x11), 1);
    fakeCore().loading = true;
    // Address 0x20 is outside the group cached above, so the cache can't answer for it.
    EXPECT_EQ(m.SearchCvData(0x20), -1);
    EXPECT_EQ(m.BreakMark(0x11), "");
}

TEST_F(SourceViewColorsTest, TheBreakColumnTogglesTheBreakOfTheRowsAddress) {
    auto m = model();
    ASSERT_EQ(m.ChgViewSource("scene.c", 1), 1);
    std::uint32_t address = 0;
    EXPECT_EQ(m.SelectedRowAddress(1, &address), 0);  // line 1 has no code
    ASSERT_EQ(m.SelectedRowAddress(3, &address), 1);
    EXPECT_EQ(address, 0x104u);
    m.ToggleBreak(address);
    EXPECT_EQ(fakeCore().marks[0x104], "B");
    m.ToggleBreak(address);
    // Uses count, because operator[] would itself insert an entry for the address.
    EXPECT_EQ(fakeCore().marks.count(0x104), 0u);
    fakeCore().setFails = true;
    m.ToggleBreak(address);
    EXPECT_EQ(errors_, 1);
    // Breaks change while the target runs only where it allows that.
    running_ = true;
    EXPECT_FALSE(m.BreaksChangeable());
    // The target is still running here; only the answer for service 1012 has changed.
    fakeCore().services[1012] = 1;
    EXPECT_TRUE(m.BreaksChangeable());
    // Pass counts show only with the pass column.
    fakeCore().passes = {{0x104, 3}};
    EXPECT_EQ(m.PassText(0x104), "");
    m.passColumn = true;
    EXPECT_EQ(m.PassText(0x104), "3");
}

TEST_F(SourceViewColorsTest, AddressInterruptBreaksTakeTheirTurnWhereTheTargetHasThem) {
    constexpr std::uint32_t a = 0x104;
    struct Case {
        const char* name;
        std::int32_t service1033;
        bool interruptSet;
        bool softwareSet;
        bool searchFails;
        bool interruptAfter;
        bool softwareAfter;
    };
    // When both kinds are possible, a toggle that removes a software break stops there: the third
    // case ends with neither kind set.
    const Case cases[] = {
        {"none set: an address-interrupt break", 1, false, false, false, true, false},
        {"an address-interrupt break goes", 1, true, false, false, false, false},
        {"a software break goes first", 1, false, true, false, false, false},
        {"a failed look-up leaves the software break", 1, false, false, true, false, true},
        {"without the service only software breaks", 0, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        qel::test::resetFakeCore();
        auto m = model();
        fakeCore().services[1033] = c.service1033;
        fakeCore().addressInterruptSearchFails = c.searchFails;
        if (c.interruptSet) fakeCore().addressInterrupts.insert(a);
        if (c.softwareSet) fakeCore().marks[a] = "B";
        m.ToggleBreak(a);
        EXPECT_EQ(fakeCore().addressInterrupts.count(a) == 1, c.interruptAfter) << c.name;
        EXPECT_EQ(fakeCore().marks.count(a) == 1, c.softwareAfter) << c.name;
        // The Break command toggles the same way.
        qel::test::resetFakeCore();
        // The same model is used again after the reset, so the command has to work from what the
        // core reports now, not from the toggle before.
        fakeCore().services[1033] = c.service1033;
        fakeCore().addressInterruptSearchFails = c.searchFails;
        if (c.interruptSet) fakeCore().addressInterrupts.insert(a);
        if (c.softwareSet) fakeCore().marks[a] = "B";
        m.ToggleBreakCommand(a);
        EXPECT_EQ(fakeCore().addressInterrupts.count(a) == 1, c.interruptAfter) << c.name << " (command)";
        EXPECT_EQ(fakeCore().marks.count(a) == 1, c.softwareAfter) << c.name << " (command)";
    }
    // Covers both ways of toggling in all cases: a failed look-up falls back to a software break
    // without showing an error.
    EXPECT_EQ(errors_, 0);
}

TEST_F(SourceViewColorsTest, OutsideTheSoftwareBreakAreaACombinationBreakIsSetAtTheAddress) {
    auto m = model();
    fakeCore().outsideBreakArea = {0x104};
    m.ToggleBreak(0x104);
    EXPECT_TRUE(fakeCore().combinationBreaks.empty());
    // The address was outside the area for the first toggle too; only with service 1009 does a
    // combination break appear.
    fakeCore().services[1009] = 1;
    m.ToggleBreak(0x104);
    EXPECT_EQ(fakeCore().combinationBreaks, std::vector<std::uint32_t>{0x104});
    EXPECT_EQ(fakeCore().marks.count(0x104), 0u);
    // The Break command goes on to a software break where there are none.
    fakeCore().services[1009] = 0;
    m.ToggleBreakCommand(0x104);
    EXPECT_EQ(fakeCore().marks[0x104], "B");
}

TEST(SourceViewColorRecord, AppliesOnlyAWholeRecord) {
    SourceViewColors colors;
    colors.SetDefaultColor(1, 2);
    const std::string saved = colors.record();
    SourceViewColors other;
    EXPECT_TRUE(other.applyRecord(saved));
    EXPECT_EQ(other.values(), colors.values());
    // The last two have sixteen fields with only the final one bad: not a number, or above
    // 4294967295, the 32-bit limit. Storing fields while reading would already have changed
    // earlier colours by then.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,x",
                            "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,99999999999"}) {
        SourceViewColors kept;
        EXPECT_FALSE(kept.applyRecord(bad)) << bad;
        EXPECT_EQ(kept.m_ColorPC, 0x000004u);
    }
}

}  // namespace

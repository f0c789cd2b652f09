#include "host/srcwin/source_view_model.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;
using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

// A program whose function `main` (0x100-0x113) holds lines 3, 4 and 6 of
// scene.c, and a function `data` (0x200-0x20F) without lines.
class SourceViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        char pattern[] = "/tmp/qelvar-srcview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        writeLines(10);
        auto& core = fakeCore();
        core.objects = {{"main", 0x100, 0x113}, {"data", 0x200, 0x20F}};
        core.lineToAddr = {{3, 0x100}, {4, 0x104}, {6, 0x10C}};
        core.addrToLine = {{0x100, 3}, {0x104, 4}, {0x10C, 6}};
        for (std::uint32_t a = 0x100; a < 0x104; a += 2) core.instructionLength[a] = 2;
        core.instructionLength[0x104] = 4;
        core.instructionLength[0x108] = 4;
        for (std::uint32_t a = 0x10C; a < 0x114; a += 2) core.instructionLength[a] = 2;
        for (std::uint32_t a = 0x200; a < 0x300; a += 2) core.instructionLength[a] = 2;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void writeLines(int count) {
        const auto path = dir_ / "scene.c";
        std::ofstream out(path);
        for (int i = 1; i <= count; ++i) out << "line " << i << "\n";
        fakeCore().fullPath = path.string();
    }

    SourceViewModel model(std::int32_t capacity = 256) {
        qel::srcwin::SourceViewPorts ports;
        ports.setFilename = [this](const std::string& name) { title_ = name; };
        ports.showError = [this] { ++errorsShown_; };
        ports.lineMax = [this] { return lineMax_; };
        return SourceViewModel(core_, ports, capacity);
    }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    std::int32_t lineMax_ = 10;
    std::string title_ = "unset";
    int errorsShown_ = 0;
};

struct MixRow {
    std::uint32_t line;
    std::uint32_t address;
    std::string label;
    std::string text;
};

std::vector<MixRow> rows(const SourceViewModel& m) {
    std::vector<MixRow> out;
    for (std::int32_t p = 0; p < m.mix().GetCount(); ++p) {
        MixRow r;
        m.mix().BuffPosToLine(p, &r.line);
        m.mix().BuffPosToAddr(p, &r.address);
        r.label = m.mix().GetLabel(p);
        r.text = m.mix().GetText(p);
        out.push_back(r);
    }
    return out;
}

TEST_F(SourceViewModelTest, MixedLinesFollowEachSourceLineWithItsInstructionsUpToTheHeight) {
    auto m = model();
    ASSERT_EQ(m.ChgViewMix("scene.c", 1), 1);
    const std::vector<MixRow> expected = {
        {1, 0, "", "line 1"},      {2, 0, "", "line 2"},      {3, 0, "", "line 3"},
        {0, 0x100, "main", "op100"}, {0, 0x102, "", "op102"},   {4, 0, "", "line 4"},
        {0, 0x104, "", "op104"},   {0, 0x108, "", "op108"},   {5, 0, "", "line 5"},
    };
    const auto got = rows(m);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].line, expected[i].line);
        EXPECT_EQ(got[i].address, expected[i].address);
        EXPECT_EQ(got[i].label, expected[i].label);
        EXPECT_EQ(got[i].text, expected[i].text);
    }
    EXPECT_EQ(m.displayMode(), kMixMode);
    EXPECT_EQ(title_, fakeCore().fullPath);
    // The instructions of a line end where its function ends; every row
    // counts against the height.
    m.CreateMix(6, 9, 0);
    const auto tail = rows(m);
    ASSERT_EQ(tail.size(), 9u);
    EXPECT_EQ(tail[4].address, 0x112u);
    EXPECT_EQ(tail[5].line, 7u);
    EXPECT_EQ(tail[8].line, 10u);
    // Counting mode 1 counts source lines only.
    m.CreateMix(1, 9, 1);
    EXPECT_EQ(m.mix().GetLastLine(), 6u);
    // A line whose address is also the next code line's gets no instructions.
    fakeCore().lineToAddr[2] = 0x100;
    m.CreateMix(1, 4, 0);
    EXPECT_EQ(rows(m).size(), 5u);
    EXPECT_EQ(rows(m)[2].line, 3u);
    EXPECT_EQ(rows(m)[3].address, 0x100u);
    // Nothing to build keeps what is held.
    m.CreateMix(1, 0, 0);
    EXPECT_EQ(rows(m).size(), 5u);
}

TEST_F(SourceViewModelTest, DisassemblyFillsFromTheTopAddressAndOnlyWhatIsMissing) {
    auto m = model(12);
    m.setTopAddress(0x200);
    m.SetDispMode(kDisasmMode);
    m.CreateDisAsm(4);
    EXPECT_EQ(m.disasm().GetCount(), 5);
    std::uint32_t a = 0;
    m.disasm().BuffPosToAddr(4, &a);
    EXPECT_EQ(a, 0x208u);
    EXPECT_EQ(m.disasm().GetLabel(0), "data");
    EXPECT_EQ(m.disasm().GetMnemonic(1), "op202");
    EXPECT_EQ(m.disasm().GetCode(1), "0000");
    m.CreateDisAsm(3);  // already held
    EXPECT_EQ(m.disasm().GetCount(), 5);
    // Undecodable bytes end the fill quietly.
    m.setTopAddress(0x110);
    m.CreateDisAsm(9);
    EXPECT_EQ(m.disasm().GetCount(), 2);
    // Paging down past what is held disassembles further and drops the oldest.
    m.setTopAddress(0x200);
    m.CreateDisAsm(lineMax_ - 1);
    for (int i = 0; i < 3; ++i) m.VScroll(3, 0);
    m.disasm().BuffPosToAddr(0, &a);
    EXPECT_GT(a, 0x200u);
    std::int32_t top = -1;
    EXPECT_EQ(m.disasm().AddrToBuffPos(m.topAddress(), &top), 1);
    EXPECT_EQ(top, m.disasm().GetCount() - 1 - (lineMax_ - 2));
}

TEST_F(SourceViewModelTest, AnAddressFallsBackFromSourceToMixedToDisassemblyMode) {
    struct Case {
        const char* name;
        std::uint32_t address;
        bool fileFound;
        std::int32_t mode;
        std::int32_t top;  // line, or address in disassembly mode
    };
    const Case cases[] = {
        {"a line of its own", 0x104, true, kSourceMode, 3},
        {"the first line with code", 0x100, true, kSourceMode, 2},
        {"within a line's code", 0x102, true, kMixMode, 3},
        {"in an object without lines", 0x204, true, kDisasmMode, 0x204},
        {"in no object", 0x300, true, kDisasmMode, 0x300},
        {"a line of a file not found", 0x104, false, kDisasmMode, 0x104},
    };
    lineMax_ = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fakeCore().fullPath;
        if (!c.fileFound) fakeCore().fullPath.clear();
        auto m = model();
        m.SetDispMode(kSourceMode);
        EXPECT_EQ(m.ChgViewAddr(c.address), 1);
        EXPECT_EQ(m.displayMode(), c.mode);
        if (c.mode == kDisasmMode) {
            EXPECT_EQ(m.topAddress(), c.top);
            EXPECT_EQ(title_, "");
        } else {
            EXPECT_EQ(m.topLine(), c.top);
            EXPECT_EQ(title_, path);
        }
        EXPECT_EQ(errorsShown_, c.fileFound ? 0 : 1);
        fakeCore().fullPath = path;
        errorsShown_ = 0;
    }
    // Above the highest target address nothing changes.
    lineMax_ = 10;
    auto m = model();
    ASSERT_EQ(m.ChgViewSource("scene.c", 5), 1);
    fakeCore().highestAddress = 0x1000;
    EXPECT_EQ(m.ChgViewAddr(0x2000), 1);
    EXPECT_EQ(m.displayMode(), kSourceMode);
    EXPECT_EQ(m.topLine(), 2);  // lowered by the scroll bar: 10 lines, 10 rows
}

TEST_F(SourceViewModelTest, TheProgramCounterOnScreenKeepsTheViewStill) {
    writeLines(100);
    fakeCore().lineToAddr[50] = 0x110;
    fakeCore().addrToLine[0x110] = 50;
    struct Case {
        std::int32_t top;
        std::int32_t expectedTop;
    };
    // Rows 2..9 show lines top .. top + 8 (the last one cut).
    const Case cases[] = {{45, 45}, {42, 42}, {41, 49}, {50, 50}, {51, 49}, {1, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        auto m = model();
        ASSERT_EQ(m.ChgViewSource("scene.c", c.top), 1);
        m.ChgViewPC(0x110);
        EXPECT_EQ(m.displayMode(), kSourceMode);
        EXPECT_EQ(m.topLine(), c.expectedTop);
    }
    // Another file moves to the program counter's line with a line of context.
    auto m = model();
    m.ChgViewPC(0x110);
    EXPECT_EQ(m.displayMode(), kDisasmMode);  // constructed in disassembly mode
    m.SetDispMode(kSourceMode);
    m.ChgViewPC(0x110);
    EXPECT_EQ(m.displayMode(), kSourceMode);
    EXPECT_EQ(m.topLine(), 49);
}

TEST_F(SourceViewModelTest, ScrollingALongFileUsesTheScaledSixteenBitRange) {
    writeLines(40000);
    lineMax_ = 40;
    auto m = model();
    ASSERT_EQ(m.ChgViewSource("scene.c", 1000), 1);
    auto bar = m.SetVScrollBar();
    EXPECT_EQ(bar.min, 1);
    EXPECT_EQ(bar.max, 39962 / 2 + 1);
    EXPECT_EQ(bar.position, 500);
    struct Case {
        std::int32_t code;
        std::int32_t position;
        std::int32_t top;
    };
    const Case cases[] = {
        {4, 100, 200},  {0, 0, 199}, {1, 0, 200},  {2, 0, 162}, {2, 0, 124},
        {3, 0, 162},    {7, 0, 39962}, {6, 0, 1},  {0, 0, 1},   {2, 0, 1},
        {5, 19981, 39962}, {9, 0, 39962},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.position));
        m.VScroll(c.code, c.position);
        EXPECT_EQ(m.topLine(), c.top);
    }
    // A file that fits: top line 1, range 1..1.
    writeLines(5);
    ASSERT_EQ(m.ChgViewSource("scene.c", 3), 1);
    bar = m.SetVScrollBar();
    EXPECT_EQ(m.topLine(), 1);
    EXPECT_EQ(bar.max, 1);
    EXPECT_EQ(bar.position, 1);
    // Mixed mode: a page down on the last line changes nothing.
    ASSERT_EQ(m.ChgViewMix("scene.c", 5), 1);
    m.VScroll(3, 0);
    EXPECT_EQ(m.topLine(), 5);
}

TEST_F(SourceViewModelTest, MovesToAFileByNameOnly) {
    auto m = model();
    EXPECT_EQ(m.ChgViewSource("", 1), 0);
    EXPECT_EQ(m.ChgViewSource(nullptr, 1), 0);
    EXPECT_EQ(m.ChgViewMix("", 1), 1);
    EXPECT_EQ(m.displayMode(), kDisasmMode);
    ASSERT_EQ(m.ChgViewSource("scene.c", 2), 1);
    fakeCore().fullPath.clear();
    EXPECT_EQ(m.ChgViewSource("gone.c", 1), 0);
    EXPECT_EQ(errorsShown_, 1);
    // The file shown stays.
    EXPECT_EQ(m.file().GetFileMaxLine(), 10);
    EXPECT_EQ(m.file().GetLine(2), "line 2");
}

// What the view does whenever it gets the focus: a file saved since it was
// read is read again (under its own name, which the read replaces), one
// that can no longer be read keeps the lines read before and says why,
// without a box, and is tried again at the next focus.
TEST_F(SourceViewModelTest, AFileChangedOnDiskIsReadAgainAndAnUnreadableOneSaidSo) {
    auto m = model();
    ASSERT_EQ(m.ChgViewMix("scene.c", 1), 1);
    const std::filesystem::path path = fakeCore().fullPath;
    // Saved after it was read, whatever the file system's clock grain.
    const auto save = [&](const std::string& text) {
        std::filesystem::remove_all(path);
        std::ofstream(path) << text;
        std::filesystem::last_write_time(path, m.file().GetFileTime() + std::chrono::seconds(1));
    };
    const auto mixedTexts = [&] {
        std::string texts;
        for (const MixRow& row : rows(m))
            if (row.line != 0) texts += row.text + "|";
        return texts;
    };
    EXPECT_FALSE(m.ReadAgainIfChanged());

    save("one\ntwo\nthree\nfour\nfive\nsix\n");
    EXPECT_TRUE(m.ReadAgainIfChanged());
    EXPECT_EQ(m.file().GetFilename(), "scene.c");
    EXPECT_EQ(m.file().GetFileMaxLine(), 6);
    EXPECT_EQ(mixedTexts().substr(0, 14), "one|two|three|");
    EXPECT_EQ(m.Unreadable(), "");
    EXPECT_FALSE(m.ReadAgainIfChanged());

    std::string lines;
    for (std::int32_t i = 0; i <= CSrcFile::kMaxLines; ++i) lines += "x\n";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string why;
    };
    const Case cases[] = {
        {"removed", [&] { std::filesystem::remove(path); }, "No such file or directory"},
        {"a folder in its place", [&] { std::filesystem::remove(path); std::filesystem::create_directory(path); },
         "a folder, not a file"},
        {"over the line limit", [&] { save(lines); }, "more than 65000 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        EXPECT_TRUE(m.ReadAgainIfChanged());
        EXPECT_EQ(m.Unreadable(), "scene.c can't be read: " + c.why);
        EXPECT_EQ(m.file().GetFileMaxLine(), 6);
        EXPECT_EQ(m.file().GetLine(1), "one");
        EXPECT_EQ(errorsShown_, 0);
        // Still not readable: tried again, said again.
        EXPECT_TRUE(m.ReadAgainIfChanged());
        EXPECT_EQ(m.Unreadable(), "scene.c can't be read: " + c.why);

        save("one\ntwo\nthree\nfour\nfive\nsix\n");
        EXPECT_TRUE(m.ReadAgainIfChanged());
        EXPECT_EQ(m.Unreadable(), "");
        EXPECT_EQ(m.file().GetFileMaxLine(), 6);
    }

    // Disassembly mode shows no file to read.
    m.SetDispMode(kDisasmMode);
    save("gone\n");
    EXPECT_FALSE(m.ReadAgainIfChanged());
}

}  // namespace

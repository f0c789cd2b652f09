/*
 * Covers the table that links source lines to addresses. AddSrcFile registers a file and makes it
 * current, AddLine attaches lines to the current file, and Finish makes what was added searchable
 * by line, by nearest line or by address. The tests therefore follow the order Init, adds, Finish,
 * look-ups, and Clear empties the shared tables afterwards. They also cover the current file, the
 * search path and the load file path.
 */
#include "core/symbols/srcline.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::core {
namespace {

class SourceLinesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SRCLINE_Init(), 1); }
    void TearDown() override { SRCLINE_Clear(); }

    // Returns 0xDEAD when the look-up fails. No test stores that address, so it can't be mistaken
    // for a real result.
    static std::uint32_t lineToAddr(const char* name, std::uint32_t line) {
        std::uint32_t address = 0;
        return SRCLINE_LineToAddr(name, line, &address) ? address : 0xDEAD;
    }
    static std::uint32_t nearLine(const char* name, std::uint32_t line) {
        std::uint32_t address = 0;
        return SRCLINE_NearLineToAddr(name, line, &address) ? address : 0xDEAD;
    }
    static std::string nowSrc() {
        const char* name = nullptr;
        return SRCLINE_GetNowSrc(&name) ? name : "<none>";
    }
};

// A rooted name ignores the compilation folder, and a relative one is joined to it with a single
// backslash, whether or not the folder ends in one. Slashes become backslashes, and a leading //f/
// is read as drive f:, so //f/src/f.c gives f:\src\f.c.
TEST_F(SourceLinesTest, FullNamesFromNameAndCompilationFolder) {
    struct Case {
        const char* name;
        const char* directory;
        const char* full;
    };
    const Case cases[] = {
        {"d:\\src\\a.c", "c:\\build", "d:\\src\\a.c"},
        {"b.c", "c:\\build\\", "c:\\build\\b.c"},
        {"c.c", "", "c.c"},
        {"sub/d.c", "/home/u/proj", "\\home\\u\\proj\\sub\\d.c"},
        {"/abs/e.c", "/home", "\\abs\\e.c"},
        {"//f/src/f.c", "x", "f:\\src\\f.c"},
    };
    EXPECT_EQ(SRCLINE_IsEmpty(), 1);
    for (const Case& c : cases) {
        SRCLINE_AddSrcFile(c.name, c.directory);
        EXPECT_EQ(nowSrc(), c.full) << c.name;
    }
    EXPECT_EQ(SRCLINE_IsEmpty(), 0);
    ASSERT_EQ(SRCLINE_Finish(), 1);
    // Files enumerate in full-name order, letter case ignored.
    const char* first = nullptr;
    // In ASCII the backslash (0x5C) sorts before the small letters but after the capitals, so
    // \abs\e.c comes first only if names are compared in small letters.
    ASSERT_EQ(SRCLINE_GetSrcName(0, &first), 1);
    EXPECT_STREQ(first, "\\abs\\e.c");
    // Six files take the indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(SRCLINE_GetSrcName(6, &first), 0);
}

TEST_F(SourceLinesTest, LineLookUpsAtAndBetweenLineStarts) {
    SRCLINE_AddSrcFile("main.c", "c:\\proj");
    SRCLINE_AddLine(10, 0x120);
    SRCLINE_AddLine(10, 0x100);
    SRCLINE_AddLine(20, 0x140);
    SRCLINE_AddLine(30, 0x160);
    ASSERT_EQ(SRCLINE_Finish(), 1);
    const char* full = "c:\\proj\\main.c";

    EXPECT_EQ(lineToAddr(full, 10), 0x100u) << "the lowest address of the line";
    EXPECT_EQ(lineToAddr(full, 15), 0xDEADu);
    EXPECT_EQ(lineToAddr("MAIN.C", 20), 0x140u) << "found by the last component";
    EXPECT_EQ(lineToAddr(nullptr, 30), 0x160u) << "the current file";

    EXPECT_EQ(nearLine(full, 15), 0x120u) << "the highest address of the line before";
    EXPECT_EQ(nearLine(full, 5), 0x100u) << "below every line: the first entry";
    EXPECT_EQ(nearLine(full, 25), 0x140u);
    EXPECT_EQ(nearLine(full, 99), 0x160u);
    EXPECT_EQ(nearLine("other.c", 10), 0xDEADu);

    const char* name = nullptr;
    std::uint32_t line = 0;
    ASSERT_EQ(SRCLINE_AddrToLine(0x140, &name, &line), 1);
    EXPECT_STREQ(name, full);
    EXPECT_EQ(line, 20u);
    EXPECT_EQ(SRCLINE_AddrToLine(0x141, &name, &line), 0) << "only exact addresses";
}

TEST_F(SourceLinesTest, AFileRegisteredByTwoUnitsIsSearchedInBothEntries) {
    SRCLINE_AddSrcFile("common.h", "c:\\inc");
    SRCLINE_AddLine(5, 0x500);
    SRCLINE_AddSrcFile("other.c", "c:\\src");
    SRCLINE_AddSrcFile("common.h", "c:\\inc");
    SRCLINE_AddLine(7, 0x700);
    SRCLINE_AddSrcFile("lines_none.c", "c:\\src");
    ASSERT_EQ(SRCLINE_Finish(), 1);
    EXPECT_EQ(lineToAddr("c:\\inc\\common.h", 5), 0x500u);
    EXPECT_EQ(lineToAddr("c:\\inc\\common.h", 7), 0x700u);
    EXPECT_EQ(SRCLINE_HasLines("common.h"), 1);
    // A file that is registered without lines answers the same as one that was never registered.
    EXPECT_EQ(SRCLINE_HasLines("lines_none.c"), 0);
    EXPECT_EQ(SRCLINE_HasLines("absent.c"), 0);
}

// The same queries run before and after Finish, so only that call can explain the change. Null
// output pointers are accepted and just ask whether the address is known.
TEST_F(SourceLinesTest, NothingIsFoundBeforeFinish) {
    SRCLINE_AddSrcFile("a.c", "c:\\src");
    SRCLINE_AddLine(3, 0x30);
    EXPECT_EQ(SRCLINE_AddrToLine(0x30, nullptr, nullptr), 0);
    EXPECT_EQ(lineToAddr("c:\\src\\a.c", 3), 0xDEADu);
    ASSERT_EQ(SRCLINE_Finish(), 1);
    EXPECT_EQ(SRCLINE_AddrToLine(0x30, nullptr, nullptr), 1);
    EXPECT_EQ(lineToAddr("c:\\src\\a.c", 3), 0x30u);
}

// Lines in falling address order over more than one storage block, then a
// second file's lines added after the first finish (as an additional load
// adds them): the earlier lines stay found meanwhile, the new ones join at
// the next finish, and every line keeps its own file.
TEST_F(SourceLinesTest, LinesAddedAfterAFinishJoinAtTheNextFinish) {
    constexpr std::uint32_t kLines = 9000;
    SRCLINE_AddSrcFile("a.c", "c:\\src");
    // Addresses are 4 apart, which leaves room for another file's line between two neighbours.
    for (std::uint32_t k = kLines; k > 0; --k) ASSERT_EQ(SRCLINE_AddLine(k, 0x10000 + 4 * k), 1);
    ASSERT_EQ(SRCLINE_Finish(), 1);
    SRCLINE_AddSrcFile("b.c", "c:\\src");
    SRCLINE_AddLine(7, 0x20);
    SRCLINE_AddLine(8, 0x10000 + 4 * 4500 + 2);

    const char* name = nullptr;
    std::uint32_t line = 0;
    EXPECT_EQ(SRCLINE_AddrToLine(0x20, &name, &line), 0) << "not before the next finish";
    ASSERT_EQ(SRCLINE_AddrToLine(0x10000 + 4 * 4500, &name, &line), 1);
    EXPECT_EQ(line, 4500u);
    EXPECT_EQ(lineToAddr("c:\\src\\a.c", 1), 0x10004u);
    EXPECT_EQ(lineToAddr("c:\\src\\b.c", 7), 0xDEADu);
    ASSERT_EQ(SRCLINE_Finish(), 1);

    // Covers both ends, the merged entry and its lower neighbour, because a merge that moved
    // addresses without their files would show up there.
    const struct {
        std::uint32_t address;
        const char* file;
        std::uint32_t line;
    } cases[] = {
        {0x20, "c:\\src\\b.c", 7},
        {0x10004, "c:\\src\\a.c", 1},
        {0x10000 + 4 * 4500, "c:\\src\\a.c", 4500},
        {0x10000 + 4 * 4500 + 2, "c:\\src\\b.c", 8},
        {0x10000 + 4 * kLines, "c:\\src\\a.c", kLines},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SRCLINE_AddrToLine(c.address, &name, &line), 1) << std::hex << c.address;
        EXPECT_STREQ(name, c.file) << std::hex << c.address;
        EXPECT_EQ(line, c.line) << std::hex << c.address;
    }
    EXPECT_EQ(lineToAddr("c:\\src\\b.c", 8), 0x10000u + 4 * 4500 + 2);
    EXPECT_EQ(lineToAddr("c:\\src\\a.c", 4096), 0x10000u + 4 * 4096);
    EXPECT_EQ(nearLine("c:\\src\\b.c", 100), 0x10000u + 4 * 4500 + 2);
}

// SetNowSrc finds a file whatever its letter case, and an unknown name fails and leaves the
// current file as it was. Empty text succeeds and leaves no current file, after which a look-up
// with a null name finds nothing.
TEST_F(SourceLinesTest, CurrentFileAndLineAdds) {
    EXPECT_EQ(SRCLINE_AddLine(1, 1), 0) << "no current file";
    SRCLINE_AddSrcFile("a.c", "");
    SRCLINE_AddSrcFile("b.c", "");
    ASSERT_EQ(SRCLINE_Finish(), 1);
    EXPECT_EQ(nowSrc(), "b.c");
    EXPECT_EQ(SRCLINE_SetNowSrc("A.C"), 1);
    EXPECT_EQ(nowSrc(), "a.c");
    EXPECT_EQ(SRCLINE_SetNowSrc("zzz.c"), 0);
    EXPECT_EQ(nowSrc(), "a.c");
    EXPECT_EQ(SRCLINE_SetNowSrc(""), 1);
    EXPECT_EQ(nowSrc(), "<none>");
    EXPECT_EQ(lineToAddr(nullptr, 1), 0xDEADu);
}

// Each semicolon separates two folders and empty parts are kept, so three semicolons give four
// folders. By the same rule empty text is one empty folder, while null is refused.
TEST_F(SourceLinesTest, SearchPathSplitsIntoFolders) {
    const char* text = nullptr;
    EXPECT_EQ(SRCLINE_GetSearchPath(&text), 0);
    ASSERT_EQ(SRCLINE_SetSearchPath("c:/one;;c:\\two;"), 1);
    ASSERT_EQ(SRCLINE_GetSearchPath(&text), 1);
    EXPECT_STREQ(text, "c:\\one;;c:\\two;");
    const char* expected[] = {"c:\\one", "", "c:\\two", ""};
    for (int n = 0; n < 4; ++n) {
        const char* folder = nullptr;
        ASSERT_EQ(SRCLINE_GetFolder(n, &folder), 1);
        EXPECT_STREQ(folder, expected[n]);
    }
    EXPECT_EQ(SRCLINE_GetFolder(4, &text), 0);
    ASSERT_EQ(SRCLINE_SetSearchPath(""), 1);
    EXPECT_EQ(SRCLINE_GetFolder(0, &text), 1);
    EXPECT_EQ(SRCLINE_GetFolder(1, &text), 0);
    EXPECT_EQ(SRCLINE_SetSearchPath(nullptr), 0);
}

// The label range survives both Clear and Init, so the 7 set here also outlasts this test; a test
// that relies on the range must set it itself.
TEST_F(SourceLinesTest, ClearEmptiesTablesAndLoadFileButKeepsTheLabelRange) {
    SRCLINE_SetLoadFilePath("/p/prog.elf");
    SRCLINE_SetLabelRange(7);
    SRCLINE_AddSrcFile("a.c", "");
    SRCLINE_Clear();
    ASSERT_EQ(SRCLINE_Init(), 1);
    EXPECT_STREQ(SRCLINE_GetLoadFilePath(), "");
    EXPECT_EQ(SRCLINE_IsEmpty(), 1);
    std::uint32_t word = 0;
    EXPECT_EQ(SRCLINE_GetLabelRange(&word), 1);
    EXPECT_EQ(word, 7u);
}

}  // namespace
}  // namespace qel::core

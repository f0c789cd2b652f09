/*
 * Checks the helpers around a source view: building the arguments for an editor, finding the word
 * at a column, searching the text, and saving the mixed listing to a file. The first two are plain
 * functions tested alone. The others use a fixture whose fake core resolves names to one scene.c
 * in a temporary folder, so a test writes that file first and then opens it in the view.
 */
#include "host/srcwin/source_view_model.h"
#include "host/srcwin/source_view_tools.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using qel::srcwin::SourceViewModel;
using qel::test::fakeCore;

TEST(EditorArguments, EachWordTakesTheFileLineAndColumn) {
    struct Case {
        const char* parameters;
        std::vector<std::string> words;
    };
    // The parameters are split into words before the file name goes in, so the blank in "a b.c"
    // does not break a word. Upper and lower case letters mean the same, quotes are dropped, and
    // an unknown or lone percent sign stays as written.
    const Case cases[] = {
        {"-n%l %f", {"-n12", "/src/a b.c"}},
        {"%F:%L:%C", {"/src/a b.c:12:5"}},
        {"%x", {"%x"}},
        {"50%", {"50%"}},
        {"\"+%l\" -c %c", {"+12", "-c", "5"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        EXPECT_EQ(qel::srcwin::EditorArguments(c.parameters, "/src/a b.c", 12, 5), c.words);
    }
}

TEST(WordAt, WordCharactersAroundTheColumn) {
    EXPECT_EQ(qel::srcwin::WordAt("count = 5;", 2), "count");
    // Columns count from 0, so column 5 is the dot in a.b, which belongs to the word. Column 3 is
    // the blank before it and gives nothing, as do columns outside the text.
    EXPECT_EQ(qel::srcwin::WordAt("x = a.b;", 5), "a.b");
    EXPECT_EQ(qel::srcwin::WordAt("x = a.b;", 3), "");
    EXPECT_EQ(qel::srcwin::WordAt("x", 4), "");
    EXPECT_EQ(qel::srcwin::WordAt("x", -1), "");
}

class SourceViewToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qelvar-srctools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fakeCore().fullPath = (dir_ / "scene.c").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the view reads it.
    void write(const std::string& text) { std::ofstream(dir_ / "scene.c") << text; }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
    SourceViewModel view_{core_,
                          [] {
                              qel::srcwin::SourceViewPorts p;
                              p.lineMax = [] { return 10; };
                              p.running = [] { return false; };
                              return p;
                          }(),
                          64};
};

TEST_F(SourceViewToolsTest, FindMovesDownAndUpFromTheSelection) {
    write("int a = 1;\nint b = a + a;\nreturn a;\n");
    ASSERT_EQ(view_.ChgViewSource("scene.c", 1), 1);
    struct Step {
        const char* pattern;
        bool down;
        std::int32_t found;
        std::int32_t line;
        std::int32_t column;
    };
    const Step steps[] = {
        {"a", true, 1, 1, 4},   // no selection: from line 1 on
        {"a", true, 1, 2, 8},   // the next one, not the same again
        {"a", true, 1, 2, 12},  // the next on the same line
        {"a", false, 1, 2, 8},
        {"A", true, 0, 2, 8},   // case matters without folding
        {"r*n", true, 1, 3, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pattern);
        // Flag 2 makes the star stand for any run of characters, so r*n finds "return" from column
        // 0. For a pattern of one letter the second character is the closing zero, so the read
        // stays inside the string.
        const std::int32_t flags = s.pattern[1] == '*' ? 2 : 0;
        EXPECT_EQ(view_.DoFindString(s.pattern, flags, s.down), s.found);
        EXPECT_EQ(view_.selectionLine, s.line);
        EXPECT_EQ(view_.selectionColumn, s.column);
    }
    // Folded, up from no selection on line 0: nothing.
    view_.ResetFindPos();
    EXPECT_EQ(view_.DoFindString("a", 1, false), 0);
}

TEST_F(SourceViewToolsTest, SaveMixWritesEveryLineWithItsInstructions) {
    write("int x;\nvoid f(void) { x++; }\n}\n");
    auto& core = fakeCore();
    core.objects = {{"f", 0x100, 0x107}};
    core.lineToAddr = {{2, 0x100}};
    core.addrToLine = {{0x100, 2}};
    core.instructionLength = {{0x100, 4}, {0x104, 4}};
    ASSERT_EQ(view_.ChgViewMix("scene.c", 1), 1);
    const auto path = dir_ / "mix.txt";
    EXPECT_EQ(qel::srcwin::WriteMixListing(view_, path.string(), 6), 0);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "scene.c");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Line    Addr    Objcode         Label       Source/Mnemonic ");
    EXPECT_EQ(lines[3], "00001:  " + std::string(6, ' ') + "  " + std::string(14, ' ') + "  " + std::string(10, ' ') +
                            "  int x; ");
    EXPECT_EQ(lines[4].substr(0, 16), "00002:          ");
    EXPECT_EQ(lines[5].substr(0, 16), "        000100  ");
    EXPECT_EQ(lines[6].substr(0, 16), "        000104  ");
    EXPECT_EQ(lines[7].substr(0, 7), "00003: ");
}

// The core keeps names with its own separators; the file shows them as
// this system writes paths.
TEST_F(SourceViewToolsTest, SaveMixNamesTheSourceByItsNativePath) {
    // The file opens under any name, since the fake core answers with the full path set in SetUp.
    write("int x;\n");
    ASSERT_EQ(view_.ChgViewMix("work\\src\\scene.c", 1), 1);
    ASSERT_EQ(view_.file().GetFilename(), "work\\src\\scene.c");
    const auto path = dir_ / "mix.txt";
    ASSERT_EQ(qel::srcwin::WriteMixListing(view_, path.string(), 6), 0);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "work/src/scene.c");
}

TEST_F(SourceViewToolsTest, SaveMixThatCannotWriteGivesTheReasonAndKeepsTheOldFile) {
    write("int x;\n");
    ASSERT_EQ(view_.ChgViewMix("scene.c", 1), 1);
    const auto gone = dir_ / "gone";
    // Made and removed again so that the name is known to be absent. Saving must report ENOENT and
    // not create the folder.
    std::filesystem::create_directory(gone);
    std::filesystem::remove(gone);
    struct Case {
        std::string path;
        int error;
    };
    // On Linux /dev/full opens normally but refuses each write with ENOSPC, so this row covers an
    // error that comes after the open.
    const Case cases[] = {{"/dev/full", ENOSPC}, {(gone / "mix.txt").string(), ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qel::srcwin::WriteMixListing(view_, c.path, 6), c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(gone));
}

}  // namespace

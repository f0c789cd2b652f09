/*
 * Checks how a source file is loaded and its lines given out, raw for editing or with tabs
 * expanded for display. A test writes bytes to a temporary scene.c, which also sets the path the
 * fake core answers with, then reads the file through that core. Failures are seen in two places:
 * the error id and text left in the fake core, and the object itself, which must end up empty.
 */
#include "host/srcwin/src_file.h"
#include "tests/host/srcwin/fake_core_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using qel::test::fakeCore;

class SrcFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::test::resetFakeCore();
        char pattern[] = "/tmp/qelvar-srcfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the file and makes the symbol tables find it.
    void write(const std::string& bytes) {
        const auto path = dir_ / "scene.c";
        std::ofstream(path, std::ios::binary) << bytes;
        // The name given to ReadFile is not the path opened; the core's answer is, so a test that
        // sets fullPath itself chooses what gets read.
        fakeCore().fullPath = path.string();
    }

    std::filesystem::path dir_;
    qel::host::CoreFunctions core_ = qel::test::fakeCoreFunctions();
};

TEST_F(SrcFileTest, ReadsLinesCuttingLongOnesAndKeepingALastLineWithoutItsEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::string l300(300, 'x');
    const std::string l255(255, 'y');
    // A line keeps at most 255 characters and the rest is dropped, not carried into the next line.
    // The carriage return after 255 characters adds nothing to the text, and a closing line feed
    // starts no further line.
    const Case cases[] = {
        {"no end on last line", "one\ntwo\nthree", {"one", "two", "three"}},
        {"ends in a line feed", "one\n\nthree\n", {"one", "", "three"}},
        {"carriage returns", "one\r\ntwo\r\n", {"one", "two"}},
        {"300 characters", l300 + "\nnext\n", {std::string(255, 'x'), "next"}},
        {"255 and a carriage return", l255 + "\r\nnext", {l255, "next"}},
        {"empty", "", {}},
        {"a zero byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.bytes);
        CSrcFile file(core_);
        ASSERT_EQ(file.ReadFile("src/scene.c"), 1);
        ASSERT_EQ(file.GetFileMaxLine(), static_cast<std::int32_t>(c.lines.size()));
        // Lines are numbered from 1, the vector from 0.
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(file.GetLine_forEdit(static_cast<std::int32_t>(i + 1)), c.lines[i]);
        EXPECT_EQ(file.GetFilename(), "src/scene.c");
        EXPECT_EQ(file.GetFilePath(), fakeCore().fullPath);
        EXPECT_EQ(file.GetFileTime(), std::filesystem::last_write_time(fakeCore().fullPath));
    }
}

TEST_F(SrcFileTest, AcceptsTheLineLimitAndRefusesOneLineMore) {
    for (const std::int32_t count : {CSrcFile::kMaxLines, CSrcFile::kMaxLines + 1}) {
        SCOPED_TRACE(count);
        std::string bytes;
        for (std::int32_t i = 0; i < count; ++i) bytes += "x\n";
        write(bytes);
        fakeCore().errorId = 0;
        CSrcFile file(core_);
        // The refused file is one line too long, yet none of its lines are kept: the count, the
        // name and the path are empty afterwards.
        const bool fits = count <= CSrcFile::kMaxLines;
        EXPECT_EQ(file.ReadFile("scene.c"), fits ? 1 : 0);
        EXPECT_EQ(file.GetFileMaxLine(), fits ? count : 0);
        if (!fits) {
            EXPECT_EQ(fakeCore().errorId, 403u);
            EXPECT_EQ(fakeCore().errorText, "scene.c");
            EXPECT_EQ(fakeCore().errorValue, 65000u);
            EXPECT_EQ(file.GetFilename(), "");
            EXPECT_EQ(file.GetFilePath(), "");
        }
    }
}

TEST_F(SrcFileTest, AFileNotFoundIsError401WithTheBaseNameAndEmptiesTheObject) {
    write("held\n");
    CSrcFile file(core_);
    // Fills the object first, so that the first failing row shows the old lines being dropped and
    // not just an object that was empty from the start.
    ASSERT_EQ(file.ReadFile("scene.c"), 1);
    struct Case {
        const char* name;
        std::string fullPath;
        const char* why;
    };
    const Case cases[] = {
        {"the symbol tables know no path", "", "No such file or directory"},
        {"the path is gone", (dir_ / "gone.c").string(), "No such file or directory"},
        {"the path is a folder", dir_.string(), "a folder, not a file"},
        // Opening it would wait for a writer.
        {"the path is a FIFO", (dir_ / "fifo.c").string(), "not a regular file"},
    };
    ASSERT_EQ(::mkfifo((dir_ / "fifo.c").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeCore().fullPath = c.fullPath;
        fakeCore().errorId = 0;
        // The name mixes both separators, and the error text must still be cut down to scene.c.
        EXPECT_EQ(file.ReadFile("src\\dir/scene.c"), 0);
        EXPECT_EQ(fakeCore().errorId, 401u);
        EXPECT_EQ(fakeCore().errorText, "scene.c");
        EXPECT_EQ(file.GetFileMaxLine(), 0);
        EXPECT_EQ(file.GetLine(1), "");
        EXPECT_EQ(file.ReadFailure(), c.why);
    }
    // A read that works forgets why the last one failed; the file read
    // again under its own name, which the read empties first, is found.
    fakeCore().fullPath = (dir_ / "scene.c").string();
    ASSERT_EQ(file.ReadFile("scene.c"), 1);
    EXPECT_EQ(file.ReadFailure(), "");
    ASSERT_EQ(file.ReadFile(file.GetFilename()), 1);
    EXPECT_EQ(file.GetFilename(), "scene.c");
    EXPECT_EQ(file.GetLine(1), "held");
}

TEST_F(SrcFileTest, ExpandsTabsToTheTabStopForDisplayOnly) {
    // The third line holds 254 characters, a tab and a d, 256 in total, so the cut at 255 loses
    // the d on reading. The tab then fills columns 254 and 255 up to the stop at 256, and the
    // display is longer than the stored line.
    write("a\tb\n\tx\tyy\tz\n" + std::string(254, 'c') + "\td\n");
    CSrcFile file(core_);
    ASSERT_EQ(file.ReadFile("scene.c"), 1);
    struct Case {
        std::int32_t tab;
        std::int32_t line;
        std::string display;
    };
    // A tab fills up to the next multiple of the stop: with 4, the x at column 4 is followed by
    // three blanks and yy starts at 8. Line numbers before the first or after the last give an
    // empty string.
    const Case cases[] = {
        {8, 1, "a       b"},
        {4, 1, "a   b"},
        {1, 1, "a b"},
        {0, 1, "a b"},  // a tab stop below 1 is 1
        {4, 2, "    x   yy  z"},
        {8, 0, ""},
        {8, 4, ""},
        // A tab begun at column 254 still runs to its stop.
        {8, 3, std::string(254, 'c') + std::string(2, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + " line " + std::to_string(c.line));
        // The tab stop is changed on a file already read, so expansion must happen when a line is
        // asked for.
        file.SetTabStop(c.tab);
        EXPECT_EQ(file.GetLine(c.line), c.display);
    }
    EXPECT_EQ(file.GetLine_forEdit(1), "a\tb");
}

}  // namespace

// Breakpoint files: the writer's exact lines and the reader's answer to good
// and malformed lines.
#include "host/srcwin/break_file.h"
#include "platform/system/temporary_files.h"
#include "platform/system/unique_fd.h"

#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace qel::host {
namespace {

using ::testing::ElementsAre;

// Breakpoint entries go through the text form in both directions, first as single strings and then
// through real files. The tables pair an entry with its exact line, and malformed text with the
// line numbers that must be reported and the count of entries that survive. The file tests then
// write with writeBreakFile, load with readBreakFile and compare both the entries and the raw
// bytes. Refusals are checked by their full message, which starts with the path.
struct FormatCase {
    const char* name;
    BreakFileEntry entry;
    const char* line;
};

class BreakLineFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The line goes into the parser with its newline still on, so this also shows that the final
// newline does not count as a further, bad line.
TEST_P(BreakLineFormatTest, WritesTheLineAndReadsItBack) {
    EXPECT_EQ(formatBreakLine(GetParam().entry), GetParam().line);
    const BreakFileContents read = parseBreakFile(GetParam().line);
    // Stops here on a wrong count, since entries[0] below would otherwise read past an empty
    // vector.
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_TRUE(read.skippedLines.empty());
    EXPECT_EQ(read.entries[0], GetParam().entry);
}

// The leading digit tells which fields follow: 1 for the address alone, 2 more with a symbol, 4
// more with a line and file. An entry with all of them gives 1 + 2 + 4 = 7. The file comes last
// and may hold spaces: "/src/a b.c" reads back whole, without the blank that ends the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakLineFormatTest,
    ::testing::Values(
        FormatCase{"address", {true, 0x1234, "", 0, ""}, "1 E  00001234 \n"},
        FormatCase{"symbol", {false, 0xABCDEF, "main", 0, ""}, "3 D  00ABCDEF main \n"},
        FormatCase{"line", {true, 0x100, "", 42, "scene.c"}, "5 E  00000100 42 scene.c \n"},
        FormatCase{"all", {false, 0xFFFFFFFF, "loop", 7, "/src/a b.c"},
                   "7 D  FFFFFFFF loop 7 /src/a b.c \n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MalformedCase {
    const char* name;
    std::string text;
    std::vector<int> skipped;
    std::size_t kept;
};

class MalformedBreakFileTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedBreakFileTest, BadLinesAreNamedAndTheRestLoads) {
    const BreakFileContents read = parseBreakFile(GetParam().text);
    EXPECT_EQ(read.skippedLines, GetParam().skipped);
    EXPECT_EQ(read.entries.size(), GetParam().kept);
}

// An address takes at most eight hex digits, so 123456789 is refused and 12345678 kept. Each digit
// demands its own fields: "5 E 10 12" has a line number but no file and is skipped. Extra text
// after a plain address does no harm, and lines of some 5000 characters still load. Blank lines
// are passed over without being reported, and a carriage return before the newline does not spoil
// the entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedBreakFileTest,
    ::testing::Values(
        MalformedCase{"another_first_character", "1 E 10\n9 E 20\nx\n1 D 30\n", {2, 3}, 2},
        MalformedCase{"missing_fields", "1 E\n3 E 10\n5 E 10 12\n7 E 10 s 12\n1\n", {1, 2, 3, 4, 5}, 0},
        MalformedCase{"nine_digit_address", "1 E 123456789\n1 E 12345678\n", {1}, 1},
        MalformedCase{"non_hex_address", "1 E 12G4\n1 E -1\n", {1, 2}, 0},
        MalformedCase{"bad_line_number", "5 E 10 x f.c\n5 E 10 1234567890 f.c\n", {1, 2}, 0},
        MalformedCase{"long_line", "1 E 10 " + std::string(5000, 'x') + "\n" + "5 E 10 3 " +
                                       std::string(5000, 'p') + "\n",
                      {}, 2},
        MalformedCase{"blank_lines_and_crlf", "\n1 E 10\r\n   \n", {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BreakFileTest, SavedFileLoadsTheSameEntries) {
    system::TemporaryFolder folder{"qelvar-brk-"};
    const auto path = folder.path() / "saved.brk";
    const std::vector<BreakFileEntry> entries{{true, 0x10, "start", 3, "scene.c"},
                                              {false, 0x2A, "", 0, ""}};
    // The two entries differ in every optional field, so the file holds both the fullest line and
    // the shortest.
    ASSERT_TRUE(writeBreakFile(path, entries));
    std::string failure;
    const auto read = readBreakFile(path, failure);
    ASSERT_TRUE(read) << failure;
    EXPECT_EQ(read->entries, entries);
    // Read back as raw bytes, because comparing entries alone would miss a change of layout that
    // writer and reader share.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "7 E  00000010 start 3 scene.c \n1 D  0000002A \n");
}

TEST(BreakFileTest, UnwritableTargetAndMissingFileFail) {
    EXPECT_EQ(writeBreakFile("/nonexistent-folder/x.brk", {}).failure(),
              "/nonexistent-folder/x.brk: No such file or directory");
    // A FIFO with a reader would take the entries and lose them.
    system::TemporaryFolder folder{"qelvar-brk-"};
    const auto fifo = folder.path() / "fifo.brk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read end is opened without blocking, as a plain open would wait for a writer. With a
    // reader there, opening the FIFO for writing can succeed, so the refusal has to come from the
    // check of the file's type.
    const system::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader);
    EXPECT_EQ(writeBreakFile(fifo, {{true, 0x10, "", 0, ""}}).failure(), fifo.string() + ": not a regular file");
    std::string failure;
    EXPECT_FALSE(readBreakFile("/nonexistent-folder/x.brk", failure));
    EXPECT_EQ(failure, "/nonexistent-folder/x.brk: No such file or directory");
}

// A FIFO would hold the load up until someone wrote to it; a huge file or
// line would be read into memory whole.
TEST(BreakFileTest, AFifoOrAnOversizeFileIsRefusedByName) {
    system::TemporaryFolder folder{"qelvar-brk-"};
    const auto fifo = folder.path() / "fifo.brk";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string failure;
    EXPECT_FALSE(readBreakFile(fifo, failure));
    EXPECT_EQ(failure, fifo.string() + ": not a regular file");

    const auto large = folder.path() / "large.brk";
    // The file must exist before resize_file can grow it; one byte over the limit is the smallest
    // size that must be refused.
    std::ofstream{large}.close();
    std::filesystem::resize_file(large, kMaxBreakFileBytes + 1);
    EXPECT_FALSE(readBreakFile(large, failure));
    EXPECT_EQ(failure, large.string() + ": larger than 4 MB");
}

TEST(BreakFileTest, ALineTooLongForABreakpointIsSkippedAndTheNextOneRead) {
    system::TemporaryFolder folder{"qelvar-brk-"};
    const auto path = folder.path() / "long.brk";
    // The prefix "1 E 10 " puts the line seven characters over kMaxBreakLine. The same shape with
    // 5000 characters loads in the table above, so only the length makes this one bad. The stream
    // is a temporary, closed at the end of the statement, so the text is on disk before the read.
    std::ofstream(path) << "1 E 10 " << std::string(kMaxBreakLine, 'x') << "\n1 E 20\n";
    std::string failure;
    const auto read = readBreakFile(path, failure);
    ASSERT_TRUE(read) << failure;
    EXPECT_EQ(read->skippedLines, std::vector<int>{1});
    ASSERT_EQ(read->entries.size(), 1u);
    // The entry left is the second line's: reading picked up again at the right newline, not in
    // the middle of the long line.
    EXPECT_EQ(read->entries[0].address, 0x20u);
}

}  // namespace
}  // namespace qel::host

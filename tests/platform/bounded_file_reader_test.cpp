// Files a user names: only regular files within the reader's limit are read,
// each refusal names the file and the reason, and no line is held longer
// than its reader asked for.
#include "platform/system/bounded_file_reader.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace qel::system {
namespace {

// The fixture gives each test a temporary folder and a way to put files in it, and the tests then
// read those files back through a BoundedFileReader or readBoundedFile. One parameterized test
// covers paths the reader must refuse, and the others cover cutting long lines and the exact size
// limit.
class BoundedFileReaderTest : public ::testing::Test {
protected:
    std::filesystem::path put(const std::string& name, const std::string& text) {
        const auto path = folder_.path() / name;
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // closed before a reader opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // GoogleTest builds a new fixture for each test, so the fixed names inside never collide
    // between cases.
    TemporaryFolder folder_{"qelvar-bounded-"};
};

struct Refusal {
    // Serves as both file name and test name suffix, so it may hold only letters, digits and
    // underscores, and must be unique.
    const char* name;
    const char* reason;
    bool missing;
};

class BoundedFileRefusal : public BoundedFileReaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BoundedFileRefusal, NamesTheFileAndTheReason) {
    const Refusal& c = GetParam();
    const auto fifo = folder_.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder_.path() / "folder");
    // One byte over the 1024 limit given to the reader below.
    put("oversize", std::string(1025, 'x'));
    const auto path = folder_.path() / c.name;

    // Opening the FIFO must not wait for a writer.
    BoundedFileReader reader(path, 1024);
    EXPECT_FALSE(reader);
    EXPECT_EQ(reader.failure(), path.string() + ": " + c.reason);
    EXPECT_EQ(reader.missing(), c.missing);
    std::string line;
    // A refused reader must yield nothing by either way of reading.
    EXPECT_FALSE(reader.readLine(line, 10));
    EXPECT_EQ(reader.readAll(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Files, BoundedFileRefusal,
                         ::testing::Values(Refusal{"fifo", "not a regular file", false},
                                           Refusal{"folder", "a folder, not a file", false},
                                           Refusal{"oversize", "larger than 1 KB", false},
                                           Refusal{"absent", "No such file or directory", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoundedFileReaderTest, ALongLineIsCutAndReadPastWithoutBeingHeld) {
    constexpr std::size_t kLong = 8 << 20;
    // The pieces cover a CR LF ending, a line far over 16 characters, an empty line and a last
    // line without a newline.
    const auto path = put("long", "first\r\n" + std::string(kLong, 'y') + "\nlast\r\n\nno end");
    BoundedFileReader reader(path, 16 << 20);
    std::string line;
    ASSERT_TRUE(reader.readLine(line, 16));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(reader.lineWasCut());
    ASSERT_TRUE(reader.readLine(line, 16));
    EXPECT_EQ(line, std::string(16, 'y'));
    EXPECT_TRUE(reader.lineWasCut());
    // The bound is well above the 16 characters asked for, leaving room for spare capacity, yet
    // far below the 8 MB line.
    EXPECT_LT(line.capacity(), std::size_t(64) << 10) << "the whole line was held";
    ASSERT_TRUE(reader.readLine(line, 16));
    EXPECT_EQ(line, "last");
    ASSERT_TRUE(reader.readLine(line, 16));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(reader.readLine(line, 16));
    EXPECT_EQ(line, "no end");
    EXPECT_FALSE(reader.readLine(line, 16));
    // Running out of lines is not a failure, so the reader still tests true.
    EXPECT_TRUE(reader) << reader.failure();
}

TEST_F(BoundedFileReaderTest, AFileOfExactlyTheLimitReadsWhole) {
    const std::string text(1024, 'z');
    std::string failure;
    EXPECT_EQ(readBoundedFile(put("exact", text), 1024, failure), text);
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace qel::system

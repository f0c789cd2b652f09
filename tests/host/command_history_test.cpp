// The typed commands' history: adding, browsing and its file.
#include "host/srcwin/command_history.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/system/temporary_files.h"
#include "platform/system/unique_fd.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_write_limits.h"

#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace qel::host {
namespace {

using ::testing::ElementsAre;

struct AddCase {
    const char* name;
    bool addSame;
    std::vector<std::string> expected;
};

class HistoryAddTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(HistoryAddTest, RepeatedCommandMovesOrIsAddedAgain) {
    CommandHistory history;
    // The second "b" is the repeated command: moving drops the earlier one, adding keeps both.
    // Entries run from oldest to newest.
    for (const char* text : {"a", "b", "c", "b"}) history.add(text, GetParam().addSame);
    EXPECT_EQ(history.entries(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryAddTest,
                         ::testing::Values(AddCase{"moves", false, {"a", "c", "b"}},
                                           AddCase{"adds", true, {"a", "b", "c", "b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandHistoryTest, TheHundredAndFirstEntryPushesOutTheOldest) {
    CommandHistory history;
    // The bound is inclusive, so 101 commands go in and "cmd 0" is the one that falls out.
    for (int i = 0; i <= 100; ++i) history.add("cmd " + std::to_string(i), false);
    ASSERT_EQ(history.size(), kMaxHistoryEntries);
    EXPECT_EQ(history.entries().front(), "cmd 1");
    EXPECT_EQ(history.entries().back(), "cmd 100");
}

TEST(CommandHistoryTest, BrowsingStopsAtEitherEnd) {
    CommandHistory history;
    EXPECT_EQ(history.browseUp(), std::nullopt);
    for (const char* text : {"old", "mid", "new"}) history.add(text, false);
    std::vector<std::string> shown;
    // Four steps for three entries, so each direction runs into its end and repeats it. Going down
    // starts from "old", so its first result is "mid"; position 0 is the newest entry.
    for (int i = 0; i < 4; ++i) shown.push_back(*history.browseUp());
    for (int i = 0; i < 4; ++i) shown.push_back(*history.browseDown());
    EXPECT_THAT(shown, ElementsAre("new", "mid", "old", "old", "mid", "new", "new", "new"));
    EXPECT_EQ(history.browsePosition(), 0);
    // Browsing stands at the newest entry; without the stop the next step up would give "mid".
    history.stopBrowsing();
    EXPECT_EQ(history.browseUp(), "new");
}

TEST(CommandHistoryTest, FileKeepsTheNewestEntriesAndLoadsAtMostTheCount) {
    system::TemporaryFolder folder{"qelvar-history-"};
    const auto file = folder.path() / "ScrHist.lst";
    CommandHistory history;
    for (int i = 0; i < 50; ++i) history.add("cmd " + std::to_string(i), false);
    // The streamed text is evaluated only on a failure, so a good save runs once.
    ASSERT_TRUE(history.save(file, 10)) << history.save(file, 10).failure();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 7), "cmd 40\n");

    CommandHistory loaded;
    // The count is taken from the front of the file, so the three oldest of the ten saved entries
    // arrive.
    loaded.load(file, 3);
    EXPECT_THAT(loaded.entries(), ElementsAre("cmd 40", "cmd 41", "cmd 42"));
    // A missing file is no failure, yet it empties what was loaded before.
    EXPECT_EQ(loaded.load(folder.path() / "missing.lst", 100), "");
    EXPECT_TRUE(loaded.entries().empty());
}

TEST(CommandHistoryTest, AFifoIsRefusedByNameAndALongLineCutWithoutHoldingIt) {
    system::TemporaryFolder folder{"qelvar-history-"};
    const auto fifo = folder.path() / "fifo.lst";
    // An ordinary open for reading would wait here for a writer, so a load that tried it would
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CommandHistory history;
    EXPECT_EQ(history.load(fifo, 100), fifo.string() + ": not a regular file");
    EXPECT_TRUE(history.entries().empty());

    const auto file = folder.path() / "long.lst";
    // The text ends 4 bytes below the limit: 10 spared, 6 used by the line ends and "next". The
    // rest of the long line is skipped, not turned into further entries.
    std::ofstream(file) << std::string(kMaxHistoryFileBytes - 10, 'c') << "\nnext\n";
    EXPECT_EQ(history.load(file, 100), "");
    EXPECT_THAT(history.entries(), ElementsAre(std::string(kMaxScriptLine, 'c'), "next"));

    std::filesystem::resize_file(file, kMaxHistoryFileBytes + 1);
    EXPECT_EQ(history.load(file, 100), file.string() + ": larger than 1 MB");
}

// A save that cannot be made leaves the old history whole and says which
// file and why; a FIFO in the file's place is refused at once, even with a
// reader at its other end.
TEST(CommandHistoryTest, AFailedSaveKeepsTheOldFileAndNamesIt) {
    system::TemporaryFolder folder{"qelvar-history-"};
    const auto fifo = folder.path() / "fifo.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With a reader present, opening the FIFO for writing would succeed, so the refusal must come
    // from the kind of file.
    const system::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(reader);
    const auto old = folder.path() / "old.lst";
    const std::string oldText = "old 1\nold 2\n";
    std::ofstream(old) << oldText;
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::uint64_t sizeLimit;  // 0: none
        int error;
        std::string failure;
    };
    // The ten newest entries take 7 bytes each, 70 in all, while the last case's limit is 12 + 4 =
    // 16, so that save fails partway.
    const Case cases[] = {
        {"no folder", "/nonexistent-folder/ScrHist.lst", 0, ENOENT,
         "/nonexistent-folder/ScrHist.lst: No such file or directory"},
        {"a FIFO", fifo, 0, EINVAL, fifo.string() + ": not a regular file"},
        {"a full disk", old, oldText.size() + 4, EFBIG, old.string() + ": File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandHistory history;
        for (int i = 0; i < 20; ++i) history.add("new " + std::to_string(i), false);
        std::optional<qel::test::FileSizeLimit> limit;
        if (c.sizeLimit) limit.emplace(c.sizeLimit);
        const auto saved = history.save(c.file, 10);
        // Lifted at once, so that it covers the save and not the checks that follow.
        limit.reset();
        EXPECT_EQ(saved.error, c.error);
        EXPECT_EQ(saved.failure(), c.failure);
    }
    EXPECT_EQ(qel::test::fileContents(old), oldText);
    char buffer[16];
    // Reading gives 0 when no writer is open and nothing was left in the pipe; bytes from a save
    // would be returned instead.
    EXPECT_EQ(::read(reader.get(), buffer, sizeof buffer), 0) << "the FIFO was written";
}

}  // namespace
}  // namespace qel::host

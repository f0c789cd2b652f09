// The typed commands' history: adding, browsing and its file.
#include "host/srcwin/command_history.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/system/temporary_files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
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
    for (const char* text : {"a", "b", "c", "b"}) history.add(text, GetParam().addSame);
    EXPECT_EQ(history.entries(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryAddTest,
                         ::testing::Values(AddCase{"moves", false, {"a", "c", "b"}},
                                           AddCase{"adds", true, {"a", "b", "c", "b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandHistoryTest, TheHundredAndFirstEntryPushesOutTheOldest) {
    CommandHistory history;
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
    for (int i = 0; i < 4; ++i) shown.push_back(*history.browseUp());
    for (int i = 0; i < 4; ++i) shown.push_back(*history.browseDown());
    EXPECT_THAT(shown, ElementsAre("new", "mid", "old", "old", "mid", "new", "new", "new"));
    EXPECT_EQ(history.browsePosition(), 0);
    history.stopBrowsing();
    EXPECT_EQ(history.browseUp(), "new");
}

TEST(CommandHistoryTest, FileKeepsTheNewestEntriesAndLoadsAtMostTheCount) {
    system::TemporaryFolder folder{"qelvar-history-"};
    const auto file = folder.path() / "ScrHist.lst";
    CommandHistory history;
    for (int i = 0; i < 50; ++i) history.add("cmd " + std::to_string(i), false);
    ASSERT_EQ(history.save(file, 10), 0);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 7), "cmd 40\n");

    CommandHistory loaded;
    loaded.load(file, 3);
    EXPECT_THAT(loaded.entries(), ElementsAre("cmd 40", "cmd 41", "cmd 42"));
    EXPECT_EQ(loaded.load(folder.path() / "missing.lst", 100), "");
    EXPECT_TRUE(loaded.entries().empty());
}

TEST(CommandHistoryTest, AFifoIsRefusedByNameAndALongLineCutWithoutHoldingIt) {
    system::TemporaryFolder folder{"qelvar-history-"};
    const auto fifo = folder.path() / "fifo.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CommandHistory history;
    EXPECT_EQ(history.load(fifo, 100), fifo.string() + ": not a regular file");
    EXPECT_TRUE(history.entries().empty());

    const auto file = folder.path() / "long.lst";
    std::ofstream(file) << std::string(kMaxHistoryFileBytes - 10, 'c') << "\nnext\n";
    EXPECT_EQ(history.load(file, 100), "");
    EXPECT_THAT(history.entries(), ElementsAre(std::string(kMaxScriptLine, 'c'), "next"));

    std::filesystem::resize_file(file, kMaxHistoryFileBytes + 1);
    EXPECT_EQ(history.load(file, 100), file.string() + ": larger than 1 MB");
}

TEST(CommandHistoryTest, UnwritableFileGivesTheSystemsErrorNumber) {
    CommandHistory history;
    history.add("x", false);
    EXPECT_NE(history.save("/nonexistent-folder/ScrHist.lst", 10), 0);
}

TEST(CommandHistoryTest, FolderAndNameJoinWithOneSlash) {
    EXPECT_EQ(historyFilePath("/home/u", "h.lst"), "/home/u/h.lst");
    EXPECT_EQ(historyFilePath("/home/u/", "h.lst"), "/home/u/h.lst");
    EXPECT_EQ(historyFilePath("", "h.lst"), "h.lst");
}

}  // namespace
}  // namespace qel::host

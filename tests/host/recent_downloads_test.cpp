// The list of recent downloads against real settings files.
#include "host/frame/download/load_file.h"
#include "host/frame/download/recent_downloads.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "tests/host/host_fixture.h"
#include "tests/host/program_fixture.h"

#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// Two lists are in play. `list_` belongs to the test and is replaced before each one, while
// `recentDownloads()` is the application's own and outlives the test, so the tests that fill it
// leave it empty at the end.
class RecentDownloads : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        list_ = CRecentDownloadList{};
        vqbApp().SetInitial(1);
    }
    void TearDown() override {
        // One test sets the initial value to 0 before it writes the count; putting back 1 here,
        // while the base fixture is still up, keeps that from reaching the next test.
        vqbApp().SetInitial(1);
        HostTest::TearDown();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (int i = 0; i < list_.size(); ++i) out.push_back(list_.GetAt(i)->file);
        return out;
    }
    CRecentDownloadList list_;
};

TEST_F(RecentDownloads, TheSameFileMovesToTheTopWithItsKindAndAFullListDropsTheOldest) {
    list_.SetSize(4);
    list_.Add("/w/a.elf", 4);
    list_.Add("/w/b.elf", 4);
    list_.Add("/w/A.ELF", 4);  // the same file in another case
    EXPECT_EQ(files(), (std::vector<std::string>{"/w/A.ELF", "/w/b.elf"}));
    list_.Add("/w/b.elf", 6);  // another kind: the same entry, downloaded as now
    EXPECT_EQ(files(), (std::vector<std::string>{"/w/b.elf", "/w/A.ELF"}));
    list_.Add("/w/c.elf", 4);
    list_.Add("/w/d.elf", 4);
    EXPECT_EQ(files(), (std::vector<std::string>{"/w/d.elf", "/w/c.elf", "/w/b.elf", "/w/A.ELF"}));
    // Index 2 is b.elf. It was first added with 4, and the later add replaced that with 6, so a
    // move carries the new mode along instead of keeping the stored one.
    EXPECT_EQ(list_.GetAt(2)->mode, 6);
    // The list is full, but the file is already its last entry, so it is moved and nothing is
    // dropped: the size stays 4.
    list_.Add("/w/A.ELF", 4);
    EXPECT_EQ(files().front(), "/w/A.ELF");
    EXPECT_EQ(list_.size(), 4);
    // Adding the newest entry again changes nothing.
    list_.Add("/w/a.elf", 4);
    EXPECT_EQ(files().front(), "/w/A.ELF");
    // With four entries the valid indexes are 0 to 3. One past the end gives null or 0 and leaves
    // the list alone.
    EXPECT_EQ(list_.GetAt(4), nullptr);
    EXPECT_EQ(list_.RemoveAt(4), 0);
    EXPECT_EQ(list_.RemoveAt(0), 1);
    EXPECT_EQ(list_.size(), 3);
}

TEST_F(RecentDownloads, TheProfileHoldsAsManyAsItSaysAndTheSizeIsCapped) {
    // Keys count from 1 while list indexes count from 0. Each mode equals its key's number, so a
    // mode read back tells which key it came from: index 1 must hold 2.
    for (int i = 1; i <= 5; ++i) {
        AfxWriteProfileString("Recent File", ("file" + std::to_string(i)).c_str(),
                              ("/w/p" + std::to_string(i)).c_str(), nullptr);
        AfxWriteProfileInt("Recent File", ("mode" + std::to_string(i)).c_str(), i, nullptr);
    }
    AfxWriteProfileInt("Recent File", "FileNumValid", 2, nullptr);
    // Two limits apply: the 20 asked for is cut to 16, and the saved count of 2 then stops the
    // reading although five files are stored.
    LoadStdProfileSettings(20);
    EXPECT_EQ(recentDownloads().maximum(), 16);
    EXPECT_EQ(recentDownloads().size(), 2);
    EXPECT_EQ(recentDownloads().GetAt(1)->mode, 2);

    // Never written: as many as the maximum; an empty name ends the reading.
    AfxWriteProfileString("Recent File", "FileNumValid", nullptr, nullptr);
    // file5 still holds a name, but the empty file4 comes first, so three entries are read out of
    // a possible eight.
    AfxWriteProfileString("Recent File", "file4", "", nullptr);
    list_.SetSize(8);
    list_.ReadList();
    EXPECT_EQ(files(), (std::vector<std::string>{"/w/p1", "/w/p2", "/w/p3"}));

    // The new entry goes in front of p1, p2 and p3, which is why file1 is the new name and the
    // count comes to 4.
    list_.Add("/w/new", 7);
    list_.WriteList();
    vqbApp().SetInitial(0);
    list_.WriteCount();
    EXPECT_EQ(AfxGetProfileString("Recent File", "file1", ""), "/w/new");
    EXPECT_EQ(AfxGetProfileInt("Recent File", "mode1", 0, nullptr), 7u);
    EXPECT_EQ(AfxGetProfileInt("Recent File", "FileNumValid", 0, nullptr), 4u);
    recentDownloads().clear();
}

// `FileMru` takes a command number, with `kFirstRecentDownload` standing for index 0. It answers 1
// for a slot without an entry and 0 for a load that failed, so a 1 proves a load only when the
// slot is known to be filled.
TEST_F(RecentDownloads, AFailedEntryLeavesTheListOnlyWhenAskedTo) {
    auto& list = recentDownloads();
    list.clear();
    list.SetSize(4);
    EXPECT_EQ(FileMru(static_cast<int>(kFirstRecentDownload)), 1);  // no entry
    list.Add((folder_.path() / "missing.mot").c_str(), 6);
    EXPECT_EQ(FileMru(static_cast<int>(kFirstRecentDownload)), 0);
    EXPECT_EQ(list.size(), 1);
    // The same missing file fails both times; only this setting decides whether its entry is then
    // taken out.
    AfxWriteProfileInt("Recent File", "RemoveMenuFailed", 1, nullptr);
    EXPECT_EQ(FileMru(static_cast<int>(kFirstRecentDownload)), 0);
    EXPECT_EQ(list.size(), 0);
}

TEST_F(RecentDownloads, AnEntryLongerThanTheOldNameBufferLoadsTheFileItNames) {
    // Four folders of 250 characters put the program's path past 1023.
    std::filesystem::path deep = folder_.path();
    // Each folder name stays below the usual limit of 255 for one path element, so only the whole
    // path is long: four times 251 with the separators is 1004, and the temporary folder and file
    // name add the rest. That rest varies, hence the length check below.
    for (char c : {'a', 'b', 'c', 'd'}) deep /= std::string(250, c);
    std::filesystem::create_directories(deep);
    const std::string elf = buildProgram(deep, {{"main.c", "int main(void) { return 0; }\n"}});
    if (elf.empty()) FAIL() << "gcc -m32 cannot build here";
    ASSERT_GT(elf.size(), 1023u);
    AfxWriteProfileInt("OTHER", "FMT", 3, nullptr);
    AfxWriteProfileInt("OTHER", "OMF", 10, nullptr);
    auto& list = recentDownloads();
    list.clear();
    list.SetSize(4);
    list.Add(elf.c_str(), 5);
    EXPECT_EQ(FileMru(static_cast<int>(kFirstRecentDownload)), 1) << currentError();
    recentDownloads().clear();
}

TEST_F(RecentDownloads, TheCommandLanguageAndTheFileMenuShareTheApplicationsList) {
    AfxWriteProfileString("Recent File", "file1", "/w/shared.elf", nullptr);
    AfxWriteProfileInt("Recent File", "mode1", 4, nullptr);
    AfxWriteProfileInt("Recent File", "FileNumValid", 1, nullptr);
    LoadStdProfileSettings(4);
    // What the start-up read is what the File menu lists and what Reload takes.
    ASSERT_EQ(vqbApp().RecentDownloads().size(), 1);
    EXPECT_EQ(vqbApp().RecentDownloads().GetAt(0)->file, "/w/shared.elf");
    // Added through one accessor and read through the other: a separate copy would still show
    // shared.elf at the top.
    vqbApp().RecentDownloads().Add("/w/newer.elf", 5);
    EXPECT_EQ(recentDownloads().GetAt(0)->file, "/w/newer.elf");
    recentDownloads().clear();
}

TEST(DownloadFormat, FollowsTheKindThenTheExtension) {
    struct Case {
        const char* path;
        int kind;
        std::int32_t format;
    };
    // Kind 7 gives 0 even for a.mot. Kind 6 goes by the extension in any case: .hex gives 0 and
    // .mot gives 1. A dot in a folder name is no extension, so dir.hex/a gives 1. Kinds 4 and 5
    // ignore the name and return the third argument, here 3.
    for (const Case& c : {Case{"a.hex", 7, 0}, Case{"a.mot", 7, 0}, Case{"a.HEX", 6, 0}, Case{"a.mot", 6, 1},
                          Case{"a.s28", 8, 1}, Case{"dir.hex/a", 6, 1}, Case{"a.hex", 4, 3},
                          Case{"a.elf", 5, 3}}) {
        EXPECT_EQ(downloadFormat(c.path, c.kind, 3), c.format) << c.path << " " << c.kind;
    }
}

}  // namespace
}  // namespace qel::host::test

// The recent-download list over a real profile: adding, moving and
// dropping entries, what is read back, and the shortened menu names.
#include "host/frame/templates/recent_downloads.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qel::host::test {
namespace {

class RecentDownloadEntries : public ::testing::Test {
protected:
    std::vector<std::string> names(const CRecentDownloadList& list) const {
        std::vector<std::string> out;
        for (int i = 0; i < list.size(); ++i)
            out.push_back(list.GetAt(i)->file + ":" + std::to_string(list.GetAt(i)->mode));
        return out;
    }

    system::TemporaryFolder folder_{"qelvar-recent-"};
    std::filesystem::path profile_ = folder_.path() / "qelvar.ini";
};

TEST_F(RecentDownloadEntries, AddingMovesSameFilesAndDropsTheOldest) {
    CRecentDownloadList list(profile_);
    list.SetSize(4, true);
    list.Add("/w/a.elf", 1);
    list.Add("/w/b.elf", 1);
    // A file is one entry, in any letters and whatever its mode: it moves
    // to the top with the mode of its latest download.
    list.Add("/w/a.elf", 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"/w/a.elf:2", "/w/b.elf:1"}));
    list.Add("/W/A.ELF", 1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"/W/A.ELF:1", "/w/b.elf:1"}));
    // Already at the top in that mode: nothing changes, not even the letters.
    list.Add("/w/a.elf", 1);
    EXPECT_EQ(list.GetAt(0)->file, "/W/A.ELF");
    // At the top in another mode: the mode is the new one.
    list.Add("/w/a.elf", 4);
    EXPECT_EQ(names(list), (std::vector<std::string>{"/w/a.elf:4", "/w/b.elf:1"}));
    list.Add("/w/c.elf", 1);
    list.Add("/w/d.elf", 1);
    list.Add("/w/e.elf", 1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"/w/e.elf:1", "/w/d.elf:1", "/w/c.elf:1", "/w/a.elf:4"}));
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.RemoveAt(4), 0);
    EXPECT_EQ(list.RemoveAt(1), 1);
    EXPECT_EQ(list.size(), 3);
}

// A list saved with a file twice, in two kinds, is read with the file once,
// in the kind of its newer entry; the entries after it keep their order.
TEST_F(RecentDownloadEntries, AFileSavedTwiceIsReadOnce) {
    std::ofstream(profile_) << "[Recent File]\nFileNumValid=4\nfile1=/w/p.elf\nmode1=7\nfile2=/w/q.elf\nmode2=4\n"
                               "file3=/W/P.ELF\nmode3=4\nfile4=/w/r.elf\nmode4=4\n";
    CRecentDownloadList list(profile_);
    list.SetSize(4, true);
    list.ReadList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"/w/p.elf:7", "/w/q.elf:4", "/w/r.elf:4"}));
}

TEST_F(RecentDownloadEntries, TheSavedCountLimitsWhatIsRead) {
    std::ofstream(profile_) << "[Recent File]\nFileNumValid=2\nfile1=/w/1.elf\nmode1=4\nfile2=/w/2.elf\n"
                               "file3=/w/3.elf\nfile4=/w/4.elf\nfile5=/w/5.elf\n";
    CRecentDownloadList list(profile_);
    list.SetSize(20, true);
    EXPECT_EQ(list.maximum(), 16);
    list.ReadList();
    EXPECT_EQ(names(list), (std::vector<std::string>{"/w/1.elf:4", "/w/2.elf:0"}));

    // Without a count every key up to the maximum is read, to the first gap.
    std::ofstream(profile_) << "[Recent File]\nfile1=/w/1.elf\nfile2=/w/2.elf\nfile4=/w/4.elf\n";
    CRecentDownloadList fresh(profile_);
    fresh.SetSize(4, true);
    fresh.ReadList();
    EXPECT_EQ(fresh.size(), 2);
}

TEST_F(RecentDownloadEntries, WrittenListsReadBack) {
    CRecentDownloadList list(profile_);
    list.SetSize(4, true);
    list.Add("/w/a.elf", 4);
    list.Add("/w/b.x", 5);
    list.WriteList();
    list.WriteCount();
    EXPECT_EQ(settings::PrivateProfile(profile_).getInt("Recent File", "FileNumValid", -1), 2);
    CRecentDownloadList back(profile_);
    back.SetSize(4, true);
    back.ReadList();
    EXPECT_EQ(names(back), names(list));
}

TEST(RecentDownloadMenuNames, LongNamesKeepTheFirstFolderAndTheLastThreeElements) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"/work/proj/src/obj/debug/prog.abs", "/work/.../obj/debug/prog.abs"},
        {"/w/p.elf", "/w/p.elf"},
        {"/a/very/long/folder-name/p.elf", "/a/very/long/folder-name/p.elf"},  // four slashes after the first two characters
        {"/averyveryveryverylongname/ww/xx/y/z/p.elf", "/averyveryveryverylongname/.../y/z/p.elf"},
        // Not shorter once cut: shown whole.
        {"/averyveryveryverylongname/w/x/y/z/p.elf", "/averyveryveryverylongname/w/x/y/z/p.elf"},
        {std::string(40, 'n'), std::string(40, 'n')},
    };
    for (const Case& c : cases) EXPECT_EQ(abbreviatedFileName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace qel::host::test

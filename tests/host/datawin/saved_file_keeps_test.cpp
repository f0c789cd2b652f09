// A save over a file that exists, through the settings and through the ASM
// watch window's Save: the file keeps its owner, group, mode and other names
// (hard links), and its new contents are never open to anyone the old file
// kept out, not even while the replacement is made.
#include "asm_watch_fixture.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_write_limits.h"
#include "tests/support/opened_files.h"
#include "tests/support/reachable_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// Ids of no one on the machine, so that only the owner kept can match them.
constexpr uid_t kOtherUser = 4242;
constexpr gid_t kOtherGroup = 4343;

class SavedFileKeepsTest : public AsmWatchTest {
protected:
    system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelvar-keeps-");
};

struct Saver {
    const char* what;
    const char* before;  // the file's text before the save
    std::function<bool(const std::string&)> save;
    const char* saved;   // a line the file holds after it
};

struct Case {
    const char* what;
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool secondName;     // a hard link beside it
    bool throughLink;    // saved through a symbolic link to it
    bool unprivileged;   // saved by "nobody", who may write the file but not give it away
};

TEST_F(SavedFileKeepsTest, ASaveKeepsTheFilesOwnerGroupModeAndNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving files other owners needs root";
    // "nobody" reaches the files and may make new ones beside them.
    fs::permissions(folder_.path(), qel::test::kOpenFolder);
    const Saver savers[] = {
        {"settings", "[OTHER]\nTIMEOUT=30\n",
         [](const std::string& file) { return settings::PrivateProfile(file).putString("OTHER", "TIMEOUT", "45"); },
         "TIMEOUT=45\n"},
        {"watch file", "[WatchPoint]\nwp000=MEM BYTE_ HEX 2\n",
         [this](const std::string& file) {
             model().SaveWatchPoints(file);
             return refusals_.empty();
         },
         "wp000=MEM DWORD BIN 1\n"},
    };
    const Case cases[] = {
        {"the owner's alone (0600)", 0600, 0, 0, false, false, false},
        {"group-readable, of another group (0640)", 0640, 0, kOtherGroup, false, false, false},
        {"another user's (0664)", 0664, kOtherUser, kOtherGroup, false, false, false},
        {"another user's, through a link", 0640, kOtherUser, kOtherGroup, false, true, false},
        {"with a second name", 0644, 0, 0, true, false, false},
        {"another user's that the saver may write but not give away", 0666, kOtherUser, kOtherGroup, false,
         false, true},
    };
    model().InsertMemWatch("1", WatchSizeCode::Dword, WatchRadix::Bin);
    int n = 0;
    for (const Saver& saver : savers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(saver.what) + ": " + c.what);
            const fs::path folder = folder_.path() / std::to_string(n++);
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::all);
            const fs::path file = folder / "points.wpt";
            std::ofstream(file) << saver.before;
            ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            if (c.secondName) fs::create_hard_link(file, folder / "other.wpt");
            const fs::path named = c.throughLink ? folder / "link.wpt" : file;
            if (c.throughLink) fs::create_symlink(file.filename(), named);
            struct stat before {};
            ASSERT_EQ(::stat(file.c_str(), &before), 0);

            std::vector<qel::test::OpenedFiles::Opened> opened;
            if (c.unprivileged) {
                qel::test::PermissionsApply nobody;
                ASSERT_TRUE(nobody);
                EXPECT_TRUE(saver.save(named.string()));
            } else {
                qel::test::OpenedFiles watch(folder);
                EXPECT_TRUE(watch) << "the file system's open events cannot be watched: " << std::strerror(errno);
                EXPECT_TRUE(saver.save(named.string()));
                opened = watch.seen();
            }
            refusals_.clear();

            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(after.st_uid, c.uid);
            EXPECT_EQ(after.st_gid, c.gid);
            EXPECT_NE(qel::test::fileContents(file).find(saver.saved), std::string::npos)
                << qel::test::fileContents(file);
            if (c.secondName) {
                EXPECT_EQ(qel::test::fileContents(folder / "other.wpt"), qel::test::fileContents(file));
                EXPECT_EQ(after.st_nlink, 2u);
            }
            if (c.throughLink) {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(named)));
            }
            // Anyone the old file kept out was kept out of every file opened
            // on the way that held its contents: the temporary included. The
            // writers' lock holds nothing.
            int temporaries = 0;
            for (const auto& open : opened) {
                if (open.path.filename() == "points.wpt.lock") continue;
                temporaries += open.path.filename().string().starts_with(".points.wpt.tmp");
                EXPECT_EQ(open.status.st_mode & 0077 & ~c.mode, 0u)
                    << open.path << " was opened with mode " << std::oct << (open.status.st_mode & 07777);
            }
            // A file with a second name is written where it is; any other is
            // replaced, and its temporary was seen.
            if (!c.unprivileged) {
                EXPECT_EQ(temporaries, c.secondName ? 0 : 1);
            }
            // Nothing was left beside it but the writers' lock.
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "points.wpt" || name == "points.wpt.lock" || name == "other.wpt" ||
                            name == "link.wpt")
                    << name;
            }
        }
    }
}

}  // namespace
}  // namespace qel::host::test

// Files written in a folder kept private (the settings folder) are their
// owner's alone whatever the umask: new ones, replaced ones, appended ones
// and those in its sub-folders; elsewhere the umask and the old mode hold,
// and what a link in the folder leads to outside it keeps its mode.
#include "platform/system/atomic_file_write.h"
#include "platform/system/private_folders.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qel::system {
namespace {

namespace fs = std::filesystem;

// lstat gives a link's own mode, not its target's. A failure returns a bit outside the 07777 mask,
// which cannot equal any real mode, so a missing file fails the comparison.
unsigned privateTestMode(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000u;
}

class PrivateFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_);
        // With 022 a new file would normally come out as 0644, so a 0600 in these tests cannot be
        // the umask's doing.
        oldMask_ = ::umask(022);
        kept_ = root_.path() / "qelvar";
        outside_ = root_.path() / "elsewhere";
        fs::create_directories(kept_ / "product");
        fs::create_directories(outside_);
        keepPrivate(kept_);
    }
    void TearDown() override { ::umask(oldMask_); }

    static void make(const fs::path& file, unsigned mode) {
        // The mode is set by chmod because creation is subject to the umask, which would turn 0664
        // into 0644. The temporary stream has closed the file by then.
        std::ofstream(file) << "old\n";
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }

    TemporaryFolder root_{"qelprivate"};
    fs::path kept_;
    fs::path outside_;
    // Has a value from the start because TearDown runs even when SetUp stops at its first
    // assertion.
    mode_t oldMask_ = 022;
};

TEST_F(PrivateFolders, EveryFileWrittenThereIsTheOwnersAlone) {
    make(kept_ / "old.ini", 0644);
    make(kept_ / "product" / "toolbar.ini", 0664);
    make(kept_ / "history.lst", 0644);
    make(kept_ / "script.sh", 0755);
    // The expected mode is the old one without the bits for group and others: 0755 becomes 0700,
    // so a script stays executable for its owner, and 0664 becomes 0600. New files get 0600. The
    // dotted path leads back into the folder and must be recognised there.
    const struct Case {
        fs::path file;
        bool append;
        unsigned mode;
    } cases[] = {
        {kept_ / "new.ini", false, 0600},
        {kept_ / "product" / "new.ini", false, 0600},
        {kept_ / "old.ini", false, 0600},
        {kept_ / "product" / "toolbar.ini", false, 0600},
        {kept_ / "history.lst", true, 0600},
        {kept_ / "appended.lst", true, 0600},
        {kept_ / "script.sh", false, 0700},
        {kept_ / "." / "product" / ".." / "dotted.ini", false, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const FileWriteResult written = c.append ? appendToFile(c.file, "new\n") : writeFileContents(c.file, "new\n");
        ASSERT_TRUE(written) << written.failure();
        EXPECT_EQ(privateTestMode(c.file), c.mode);
    }
    EXPECT_TRUE(inPrivateFolder(kept_));
    // The name starts with the same letters as the private folder's, so a plain comparison of text
    // prefixes would wrongly match; whole path components have to agree.
    EXPECT_FALSE(inPrivateFolder(root_.path() / "qelvar-other" / "x.ini"));
}

TEST_F(PrivateFolders, ElsewhereTheUmaskAndTheOldModeHold) {
    make(outside_ / "shared.ini", 0664);
    make(outside_ / "target.ini", 0644);
    ASSERT_EQ(::symlink((outside_ / "target.ini").c_str(), (kept_ / "link.ini").c_str()), 0);
    ASSERT_TRUE(writeFileContents(outside_ / "new.ini", "new\n"));
    ASSERT_TRUE(writeFileContents(outside_ / "shared.ini", "new\n"));
    // The path lies in the private folder but leads out of it, and the target's place decides.
    ASSERT_TRUE(writeFileContents(kept_ / "link.ini", "new\n"));
    // 0666 less the umask's 022.
    EXPECT_EQ(privateTestMode(outside_ / "new.ini"), 0644u);
    // Keeps the group's write bit, which the umask would have taken from a new file; the old mode
    // is carried over.
    EXPECT_EQ(privateTestMode(outside_ / "shared.ini"), 0664u);
    EXPECT_EQ(privateTestMode(outside_ / "target.ini"), 0644u) << "a link's target outside was closed";
}

// A file another library writes: made 0600 when missing, closed when the
// user's, left alone through a link.
TEST_F(PrivateFolders, AFileAnotherWriterKeepsIsMadeTheOwnersAlone) {
    makePrivateFile(kept_ / "QtProject.conf");
    EXPECT_EQ(privateTestMode(kept_ / "QtProject.conf"), 0600u);
    make(kept_ / "open.conf", 0644);
    makePrivateFile(kept_ / "open.conf");
    EXPECT_EQ(privateTestMode(kept_ / "open.conf"), 0600u);
    std::ifstream kept(kept_ / "open.conf");
    std::string line;
    // Closing the file changes its mode only; creating it anew or truncating it would lose the
    // other writer's settings.
    EXPECT_TRUE(std::getline(kept, line) && line == "old") << "the file's contents were touched";
    make(outside_ / "linked.conf", 0644);
    ASSERT_EQ(::symlink((outside_ / "linked.conf").c_str(), (kept_ / "linked.conf").c_str()), 0);
    makePrivateFile(kept_ / "linked.conf");
    // Asked of the target by its own path, since lstat on the link would tell nothing about it.
    EXPECT_EQ(privateTestMode(outside_ / "linked.conf"), 0644u);
}

}  // namespace
}  // namespace qel::system

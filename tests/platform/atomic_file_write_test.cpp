// Replacing and appending to a user's file: the new text arrives whole or the
// old file stays, and a refusal carries the system's reason.
#include "platform/system/atomic_file_write.h"
#include "platform/system/temporary_files.h"
#include "tests/support/file_write_limits.h"
#include "tests/support/reachable_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace qel::system {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWrite, ReplacesAndAppendsOrGivesTheReason) {
    TemporaryFolder folder("qelatomic");
    ASSERT_TRUE(folder);
    const fs::path file = folder.path() / "out.txt";
    const fs::path gone = folder.path() / "gone";
    fs::create_directory(gone);
    fs::remove(gone);
    const fs::path fifo = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        const char* what;
        fs::path target;
        bool append;
        int error;
        const char* after;  // the file's text afterwards; null: not looked at
    };
    std::ofstream(file) << "old\n";
    const Case cases[] = {
        {"replace", file, false, 0, "new\n"},
        {"append", file, true, 0, "new\nnew\n"},
        {"append to a new file", folder.path() / "fresh.txt", true, 0, "new\n"},
        {"full disk", "/dev/full", false, ENOSPC, nullptr},
        {"full disk, append", "/dev/full", true, ENOSPC, nullptr},
        {"removed folder", gone / "x.txt", false, ENOENT, nullptr},
        {"removed folder, append", gone / "x.txt", true, ENOENT, nullptr},
        {"a pipe nobody reads", fifo, false, ENXIO, nullptr},
        {"a folder", folder.path(), false, EISDIR, nullptr},
        {"no name", fs::path(), false, ENOENT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int error = c.append ? appendFileContents(c.target, "new\n") : replaceFileContents(c.target, "new\n");
        EXPECT_EQ(error, c.error) << std::strerror(error);
        if (c.after) {
            EXPECT_EQ(contents(c.target), c.after);
        }
    }
    // The device is still a device, and nothing was left beside the files.
    struct stat device{};
    ASSERT_EQ(::stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
    EXPECT_EQ(entries(folder.path()), 3u);
}

}  // namespace
}  // namespace qel::system

namespace qel::system {
namespace {

// Where the file lies (behind a link, in a folder the user may not write)
// and what the write leaves: the text arrives, or the old file stays and the
// failure names the file and the reason.
TEST(AtomicFileWrite, WritesThroughLinksAndIntoFoldersItCannotWriteBeside) {
    TemporaryFolder folder = test::reachableTemporaryFolder("qelatomic");
    ASSERT_TRUE(folder);
    // "nobody" reaches the files below when the test runs as root.
    fs::permissions(folder.path(), test::kOpenFolder);
    const fs::path& top = folder.path();
    fs::create_directory(top / "targets");
    fs::create_symlink("targets/absent.ini", top / "dangling.ini");
    fs::create_symlink(top / "targets" / "absent.log", top / "dangling.log");
    fs::create_symlink("hop.ini", top / "chain.ini");
    fs::create_symlink("targets/chained.ini", top / "hop.ini");
    fs::create_symlink("nowhere/x.ini", top / "no-folder.ini");
    fs::create_symlink("loop.ini", top / "loop.ini");
    const fs::path locked = top / "locked";
    fs::create_directory(locked);
    std::ofstream(locked / "kept.txt") << "old\n";
    std::ofstream(locked / "grown.txt") << "old\n";
    std::ofstream(locked / "full.txt") << "old\n";
    for (const char* name : {"kept.txt", "grown.txt", "full.txt"}) fs::permissions(locked / name, test::kWritableFile);
    fs::permissions(locked, test::kReadOnlyFolder);
    const fs::path fifo = top / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A file the user may not write, in a folder where a file could be made
    // and renamed over it.
    const fs::path shared = top / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    std::ofstream(shared / "read-only.txt") << "old\n";
    fs::permissions(shared / "read-only.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    struct Case {
        const char* what;
        fs::path target;
        bool append;
        OtherFiles others;
        std::uint64_t sizeLimit;  // 0: none
        int error;
        fs::path written;    // where the text must be afterwards; empty: nowhere
        const char* after;   // its text afterwards
        std::string failure; // the result's failure text, when it fails
    };
    const Case cases[] = {
        {"a dangling link has its file created", top / "dangling.ini", false, OtherFiles::WrittenInPlace, 0, 0,
         top / "targets/absent.ini", "new\n", {}},
        {"a dangling link, append", top / "dangling.log", true, OtherFiles::WrittenInPlace, 0, 0,
         top / "targets/absent.log", "new\n", {}},
        {"a chain of relative links", top / "chain.ini", false, OtherFiles::WrittenInPlace, 0, 0,
         top / "targets/chained.ini", "new\n", {}},
        {"a link into a folder that is not there", top / "no-folder.ini", false, OtherFiles::WrittenInPlace, 0,
         ENOENT, {}, nullptr,
         (top / "no-folder.ini").string() + " (a link to " + (top / "nowhere/x.ini").string() +
             "): No such file or directory"},
        {"a link to itself", top / "loop.ini", false, OtherFiles::WrittenInPlace, 0, ELOOP, {}, nullptr,
         (top / "loop.ini").string() + ": Too many levels of symbolic links"},
        {"a writable file in a read-only folder", locked / "kept.txt", false, OtherFiles::WrittenInPlace, 0, 0,
         locked / "kept.txt", "new\n", {}},
        {"the same, append", locked / "grown.txt", true, OtherFiles::WrittenInPlace, 0, 0, locked / "grown.txt",
         "old\nnew\n", {}},
        {"the same, without room", locked / "full.txt", false, OtherFiles::WrittenInPlace, 2, EFBIG,
         locked / "full.txt", "old\n", (locked / "full.txt").string() + ": File too large"},
        {"a new file in a read-only folder", locked / "new.txt", false, OtherFiles::WrittenInPlace, 0, EACCES, {},
         nullptr, (locked / "new.txt").string() + ": Permission denied"},
        {"a pipe where only regular files go", fifo, false, OtherFiles::Refused, 0, EINVAL, {}, nullptr,
         fifo.string() + ": not a regular file"},
        {"a file the user may not write", shared / "read-only.txt", false, OtherFiles::WrittenInPlace, 0, EACCES,
         shared / "read-only.txt", "old\n", (shared / "read-only.txt").string() + ": Permission denied"},
        {"the same, append", shared / "read-only.txt", true, OtherFiles::WrittenInPlace, 0, EACCES,
         shared / "read-only.txt", "old\n", (shared / "read-only.txt").string() + ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWriteResult result;
        {
            // Root would write the locked folder as any other.
            std::optional<test::PermissionsApply> unprivileged;
            if (c.target.parent_path() == locked || c.target.parent_path() == shared) {
                unprivileged.emplace();
                ASSERT_TRUE(*unprivileged);
            }
            std::optional<test::FileSizeLimit> limit;
            if (c.sizeLimit) limit.emplace(c.sizeLimit);
            result = c.append ? appendToFile(c.target, "new\n", c.others) : writeFileContents(c.target, "new\n", c.others);
        }
        EXPECT_EQ(result.error, c.error) << result.failure();
        EXPECT_EQ(bool(result), c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(result.failure(), c.failure);
        }
        if (!c.written.empty()) {
            EXPECT_EQ(contents(c.written), c.after);
        }
    }
    // The links are still links, and nothing was left beside the files.
    for (const char* link : {"dangling.ini", "dangling.log", "chain.ini", "hop.ini", "no-folder.ini"})
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(top / link))) << link;
    EXPECT_EQ(entries(top / "targets"), 3u);
    EXPECT_EQ(entries(locked), 3u);
    EXPECT_EQ(entries(shared), 1u);
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace qel::system

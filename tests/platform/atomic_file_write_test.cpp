// Replacing and appending to a user's file: the new text arrives whole or the
// old file stays, and a refusal carries the system's reason.
#include "platform/system/atomic_file_write.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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

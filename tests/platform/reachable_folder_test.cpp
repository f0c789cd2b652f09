/*
 * Checks that a folder from reachableTemporaryFolder can be read by another user, for several
 * modes of $TMPDIR and of the folder above it. Each case builds its own $TMPDIR inside an outer
 * folder, points the environment at it for one block, and has a child process give up root and
 * read a probe file. The folder object dies with that block, so the checks after it see what
 * stayed on disk. Without root the test is skipped.
 */
#include "tests/platform/child_process.h"
#include "tests/support/reachable_folder.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qel::test {
namespace {

namespace fs = std::filesystem;

struct ReachableCase {
    const char* what;
    fs::perms above;  // of the folder that holds $TMPDIR
    fs::perms tmpdir;
    // True when the new folder must sit directly in $TMPDIR, false when it must be placed
    // elsewhere.
    bool belowTmpdir;  // where the folder is wanted
};

void PrintTo(const ReachableCase& c, std::ostream* out) { *out << c.what; }

class ReachableFolder : public ::testing::TestWithParam<ReachableCase> {};

// Whatever $TMPDIR is, "nobody" reads a file in the folder once the folder's
// own mode lets it, and the folder goes with the object; an open $TMPDIR is
// kept to.
TEST_P(ReachableFolder, AnotherUserReadsInsideAndNothingStays) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const auto& c = GetParam();
    system::TemporaryFolder outer = reachableTemporaryFolder("qelvar-reach-");
    ASSERT_TRUE(outer);
    const fs::path tmpdir = outer.path() / "tmp";
    fs::create_directory(tmpdir);
    fs::permissions(tmpdir, c.tmpdir);
    fs::permissions(outer.path(), c.above);

    fs::path made;
    {
        ScopedEnvironment environment("TMPDIR", tmpdir.c_str());
        system::TemporaryFolder folder = reachableTemporaryFolder("qelvar-reached-");
        ASSERT_TRUE(folder) << "no folder was made for " << tmpdir;
        // Copied out because the path is checked again after the folder object is gone.
        made = folder.path();
        EXPECT_EQ(made.parent_path() == tmpdir, c.belowTmpdir) << made;
        fs::permissions(made, fs::perms(0755));
        const fs::path probe = made / "probe";
        std::ofstream(probe) << "seen";
        fs::permissions(probe, fs::perms(0644));
        testing::ChildProcess other([&] {
            // The order matters: once setuid has given up root, setgroups and setgid would be
            // refused.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
            const int fd = ::open(probe.c_str(), O_RDONLY);
            if (fd < 0) return 3;
            char text[4] = {};
            // The four bytes carry no terminator, so the length is given to std::string.
            const bool read = ::read(fd, text, sizeof text) == 4 && std::string(text, 4) == "seen";
            ::close(fd);
            return read ? 0 : 4;
        });
        EXPECT_EQ(other.wait(), 0) << "\"nobody\" could not read " << probe << " (2: no change of user, 3: not opened)";
    }
    EXPECT_FALSE(fs::exists(made)) << made << " was left";
    fs::permissions(outer.path(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(tmpdir)) << tmpdir << " was written";
}

// Search permission for others decides: 0711 on both levels is enough to stay in $TMPDIR, while
// 0700 on either level sends the folder elsewhere.
const ReachableCase kCases[] = {
    {"APrivateTmpdir", fs::perms(0755), fs::perms(0700), false},
    {"AnOpenTmpdirInAPrivateFolder", fs::perms(0700), fs::perms(0755), false},
    {"AnOpenTmpdirOnlySearchable", fs::perms(0711), fs::perms(0711), true},
    {"AnOpenTmpdir", fs::perms(0755), fs::perms(0755), true},
};

INSTANTIATE_TEST_SUITE_P(Tmpdir, ReachableFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qel::test

// A settings file changed by another process between two calls.
#include "platform/settings/private_profile.h"
#include "platform/settings/profile_buffers.h"
#include "platform/system/lock_file.h"
#include "child_process.h"
#include "profile_test_support.h"
#include "tests/support/child_end.h"
#include "tests/support/reachable_folder.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qel::settings {
namespace {

using testing::ProfileFolder;

// Runs the body in a child process and waits for it.
template <class Body>
void inChild(Body body) {
    // The child works on a copy of this process's memory, so only its files and its exit status
    // reach the test.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child must not return from here, or it would run the rest of the test and the
        // tear-down a second time. A body may also end the child itself with a status of its own.
        body();
        ::_exit(0);
    }
    // The wait is bounded, so a stuck child fails the test and does not hang it. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    const auto end = qel::test::waitForChild(pid, std::chrono::seconds(60));
    ASSERT_TRUE(end.ended) << end.said;
    const int status = end.status;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProfileFolder, EditByAnotherProcessIsSeenAtOnce) {
    putText("[OTHER]\nTIMEOUT=1\n");
    PrivateProfile profile(file());
    ASSERT_EQ(profile.getInt("OTHER", "TIMEOUT", 0), 1);

    // Same size, same second: a cache keyed on size or time stamp would miss it.
    const std::string path = file();
    // _exit flushes no C++ streams. The temporary stream closes at the end of its statement, so
    // the text is in the file before the child ends.
    inChild([&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << "[OTHER]\nTIMEOUT=2\n"; });
    EXPECT_EQ(profile.getInt("OTHER", "TIMEOUT", 0), 2);

    inChild([&] { writePrivateProfileString("PARLEX", "Port", "COM1", path.c_str()); });
    // Section and key are found whatever their case: PARLEX was written, parlex is asked for.
    EXPECT_EQ(profile.getString("parlex", "port"), "COM1");
    EXPECT_EQ(profile.sectionNames(), (std::vector<std::string>{"OTHER", "PARLEX"}));
}

// Every writer adds keys of its own, w0k0 to w3k9, so none replaces another's. Fewer than 40 at
// the end means that one write put back a text without another's key.
TEST_F(ProfileFolder, WritersInSeveralProcessesAtOnceLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 10;
    const std::string path = file();
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Forked here and not through inChild, which waits for its child and would run the writers
        // one after the other.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
                // The write stands before the && so that it is still made after an earlier one has
                // failed.
                ok = writePrivateProfileString("Shared", key.c_str(), "1", path.c_str()) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        const auto end = qel::test::waitForChild(pid, std::chrono::seconds(60));
        ASSERT_TRUE(end.ended) << end.said;
        const int status = end.status;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(PrivateProfile(path).keyNames("Shared").size(), std::size_t(kWriters * kKeysEach));
}

// Two users writing one shared settings file (0666, in a folder anyone may
// write) at the same time, each writer a process of its own under its own
// user and group: every key of both is kept, both report success, and the
// file keeps its owner and mode. Only root can become other users.
TEST_F(ProfileFolder, WritersUnderDifferentUsersLoseNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (id -u is not 0) to run writers as two other users";
    constexpr uid_t kRoot = 0;
    constexpr uid_t kNobody = 65534;
    constexpr uid_t kOther = 4242;
    constexpr int kKeysEach = 200;
    struct Case {
        const char* what;
        uid_t owner;  // of the settings file, its group the same number
        uid_t writers[2];
        // A lock file the first writer left behind, open to them alone.
        bool leftLockFile;
    };
    const Case cases[] = {
        {"two users, the file a third's", kRoot, {kNobody, kOther}, false},
        {"the file's owner and another user", kOther, {kOther, kNobody}, false},
        {"root and another user", kNobody, {kRoot, kNobody}, false},
        {"a lock file the other user may not open", kOther, {kOther, kNobody}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so keys and lock files of the case before cannot count in
        // this one.
        system::TemporaryFolder shared = qel::test::reachableTemporaryFolder("qelshared");
        ASSERT_TRUE(shared);
        std::filesystem::permissions(shared.path(), std::filesystem::perms::all);
        const std::string path = (shared.path() / "qelvar.ini").string();
        std::ofstream(path) << "[Shared]\n";
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        // Set explicitly, because the umask takes bits away from the mode of a newly made file.
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        if (c.leftLockFile) {
            const std::string lock = path + ".lock";
            std::ofstream{lock};
            ASSERT_EQ(::chown(lock.c_str(), c.writers[0], c.writers[0]), 0);
            // With 0600 only the first writer's user may open it: in the last case 4242 can and
            // 65534 cannot.
            ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
        }
        // Both start at once: when the start pipe closes.
        int start[2];
        // Nothing is ever written to this pipe. A read blocks while some write end is open and
        // returns 0 once the last is closed, which the parent does after both forks. Each child
        // closes its inherited write end first, or its own read would never return.
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < 2; ++w) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(start[1]);
                const uid_t user = c.writers[w];
                // Groups go first and the user last: after setuid the process is no longer root
                // and may not change its groups. A writer that is to be root skips all three.
                if (user != kRoot && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
                    ::_exit(2);
                char go = 0;
                (void)!::read(start[0], &go, 1);
                int failed = 0;
                PrivateProfile profile(path);
                for (int k = 0; k < kKeysEach; ++k)
                    if (!profile.putString("Shared", "w" + std::to_string(w) + "k" + std::to_string(k), "1")) ++failed;
                ::_exit(failed == 0 ? 0 : 1);
            }
            writers.push_back(pid);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t pid : writers) {
            const auto end = qel::test::waitForChild(pid, std::chrono::seconds(60));
            ASSERT_TRUE(end.ended) << end.said;
            const int status = end.status;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed or ended with " << status;
        }
        // Two writers with 200 keys each: 400.
        EXPECT_EQ(PrivateProfile(path).keyNames("Shared").size(), std::size_t(2 * kKeysEach));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // A file put in place by a rename belongs to whoever made it, so owner, group and mode are
        // checked after both users have written.
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.owner);
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(after.st_mode & 07777, 0666u);
    }
}

// Another writer that keeps the lock, as a process stuck in the middle of
// its write would: it holds on until told to let go.
class LockKeeper {
public:
    explicit LockKeeper(const std::string& lockPath)
        : child_([&] {
              // The lock lives as long as this lambda runs: returning lets it go, just before the
              // child ends.
              system::LockFile lock(lockPath, std::chrono::seconds(1));
              if (!lock) return 1;
              held_.post();
              // If no word comes within 10 seconds the child ends with 2, so a test that stops
              // early does not leave the lock held for good.
              return release_.await(std::chrono::seconds(10)) == '!' ? 0 : 2;
          }) {
        // The constructor waits for the child's word, so the lock is already held when a test uses
        // the keeper.
        EXPECT_EQ(held_.await(), '!');
    }
    // Waits for the child's end, so the lock is free once this returns; 0 means that it was told
    // to let go.
    int release() {
        release_.post();
        return child_.wait();
    }

private:
    // Both pipes must be declared before child_: members are initialised in this order, and the
    // child uses the pipes as soon as it starts.
    qel::testing::StepPipe held_;
    qel::testing::StepPipe release_;
    qel::testing::ChildProcess child_;
};

TEST_F(ProfileFolder, AWriterGivesUpWhenAnotherKeepsTheLockAndGoesOnOnceItIsFree) {
    putText("[OTHER]\nTimeOut=5\n");
    constexpr auto kWait = std::chrono::milliseconds(100);
    PrivateProfile profile(file(), kWait);
    LockKeeper keeper(file() + ".lock");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(profile.putInt("OTHER", "TimeOut", 7));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the writer did wait for the lock; the upper one leaves a busy
    // machine two seconds over the 100 ms.
    EXPECT_GE(took, kWait);
    EXPECT_LT(took, kWait + std::chrono::seconds(2));
    // A write given up leaves the file as it was.
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=5\n");
    // Readers never wait for writers.
    EXPECT_EQ(profile.getInt("OTHER", "TimeOut", 0), 5);

    EXPECT_EQ(keeper.release(), 0);
    // The same profile object is used again: one failed write does not spoil the next.
    EXPECT_TRUE(profile.putInt("OTHER", "TimeOut", 7));
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"qelvar.ini"}) << "the lock file goes with its holder";
}

TEST_F(ProfileFolder, AWriterThatDiedWithTheLockHoldsNobodyUp) {
    const std::string lockPath = file() + ".lock";
    // The kernel drops a dead process's flock, but the lock file's name stays. A writer must go by
    // the lock and not by the file's being there.
    inChild([&] {
        system::LockFile lock(lockPath, std::chrono::seconds(1));
        if (lock) ::_exit(0);  // leaves without letting go or removing the file
        ::_exit(1);
    });
    // Without the file left behind, the write below would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(lockPath));
    EXPECT_TRUE(PrivateProfile(file(), std::chrono::milliseconds(100)).putInt("OTHER", "TimeOut", 7));
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
}

TEST_F(ProfileFolder, AnotherProgramLockingTheFolderHoldsNoWriterUp) {
    qel::testing::StepPipe held;
    qel::testing::StepPipe release;
    const std::string folder = folder_.path().string();
    qel::testing::ChildProcess child([&] {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // This locks the folder itself, not the lock file in it. A writer that locked the folder
        // would find it taken and give up after 100 ms. The descriptor stays open, and so locked,
        // until the child ends.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        held.post();
        release.await(std::chrono::seconds(10));
        return 0;
    });
    // The write must not start before the folder is locked, or it could succeed without meeting
    // the lock.
    ASSERT_EQ(held.await(), '!');
    EXPECT_TRUE(PrivateProfile(file(), std::chrono::milliseconds(100)).putInt("OTHER", "TimeOut", 7));
    release.post();
    EXPECT_EQ(child.wait(), 0);
}

}  // namespace
}  // namespace qel::settings

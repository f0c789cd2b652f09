// What another user of a shared settings folder may leave at the settings
// lock's name, or beside the file, and what a file system may refuse: a
// write never hangs, spins, follows a link or fails for a name it could
// have avoided; it succeeds, or fails with its reason within its wait. And
// a reader never sees half of a write made in place.
#include "platform/settings/private_profile.h"
#include "platform/system/lock_file.h"
#include "child_process.h"
#include "profile_test_support.h"
#include "tests/support/fifo_trap.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace qel::settings {
namespace {

using namespace std::chrono_literals;
using testing::ProfileFolder;
using Lines = PrivateProfile::SectionLines;

constexpr auto kWriteWait = 3s;

// One write of the settings file through the real writer: what became of it
// and how long it took, in time and in processor time.
struct Written {
    system::FileWriteResult result;
    std::chrono::steady_clock::duration took;
    std::chrono::microseconds processor;
};

std::chrono::microseconds processorTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

Written writeKey(const std::string& file, std::chrono::milliseconds wait = kWriteWait) {
    const auto start = std::chrono::steady_clock::now();
    const auto processor = processorTime();
    auto result = PrivateProfile(file, wait).rewriteSectionLines("OTHER", [](const auto&) { return Lines{"TimeOut=7"}; });
    return {std::move(result), std::chrono::steady_clock::now() - start, processorTime() - processor};
}

// What lies at the lock's name before the write.
struct LockPathCase {
    const char* what;
    std::function<void(const std::string& lock, const std::filesystem::path& folder)> put;
    bool written;             // the write succeeds
    const char* reasonHas;    // else its reason says so
};

const LockPathCase kLockPaths[] = {
    {"a FIFO", [](const std::string& lock, const auto&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, false,
     "qelvar.ini.lock is not a regular file"},
    {"a link to a FIFO",
     [](const std::string& lock, const std::filesystem::path& folder) {
         ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0666), 0);
         std::filesystem::create_symlink(folder / "pipe", lock);
     },
     false, "qelvar.ini.lock is a symbolic link"},
    {"a dangling link",
     [](const std::string& lock, const std::filesystem::path& folder) {
         std::filesystem::create_symlink(folder / "nowhere", lock);
     },
     false, "qelvar.ini.lock is a symbolic link"},
    {"a link to another file",
     [](const std::string& lock, const std::filesystem::path& folder) {
         std::ofstream(folder / "victim") << "kept\n";
         std::filesystem::create_symlink(folder / "victim", lock);
     },
     false, "qelvar.ini.lock is a symbolic link"},
    {"a link to a device", [](const std::string& lock, const auto&) { std::filesystem::create_symlink("/dev/null", lock); },
     false, "qelvar.ini.lock is a symbolic link"},
    {"a stale lock file", [](const std::string& lock, const auto&) { std::ofstream{lock}; }, true, ""},
};

class LockPath : public ProfileFolder, public ::testing::WithParamInterface<LockPathCase> {};

TEST_P(LockPath, TheWriteEndsAtOnceWithoutFollowingOrSpinning) {
    const LockPathCase& c = GetParam();
    putText("[OTHER]\nTimeOut=5\n");
    const std::string lock = file() + ".lock";
    c.put(lock, folder_.path());
    if (HasFatalFailure()) return;
    // Should the writer open what is there as a FIFO, it would wait for ever.
    qel::test::FifoTrap trap(std::filesystem::is_fifo(lock) ? std::filesystem::path(lock) : folder_.path() / "pipe");
    qel::test::FifoTrap::Watch watch(trap, 10s);
    const Written written = writeKey(file());
    EXPECT_FALSE(watch.end()) << "the writer waited in open() on the lock's FIFO";
    EXPECT_EQ(bool(written.result), c.written) << written.result.failure();
    EXPECT_LT(written.took, 1s) << "the write took its whole wait";
    EXPECT_LT(written.processor, 500ms) << "the writer spun";
    if (c.written) {
        EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock))) << "the lock file stayed";
        return;
    }
    EXPECT_NE(written.result.failure().find(c.reasonHas), std::string::npos) << written.result.failure();
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=5\n");
    // What was there stays as it was, and nothing a link led to is touched.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(lock)));
    if (std::filesystem::exists(folder_.path() / "victim")) {
        EXPECT_EQ(text("victim"), "kept\n");
    }
}

INSTANTIATE_TEST_SUITE_P(WhatIsThere, LockPath, ::testing::ValuesIn(kLockPaths),
                         [](const ::testing::TestParamInfo<LockPathCase>& info) { return "Case" + std::to_string(info.index); });

// The name of the temporary file the next write of the settings file makes
// beside it, as the folder's watch saw it made.
std::string temporaryNameOfAWrite(const std::string& file, const std::filesystem::path& folder) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return {};
    const bool written = bool(writeKey(file).result);
    alignas(inotify_event) char events[16384];
    std::string name;
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; written && at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string_view(event->name).starts_with(".qelvar.ini.tmp")) name = event->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    return name;
}

// Links at the temporary names the next write of this process would take,
// were they foreseeable: the names of the last write's temporary file with
// the count that follows it. The write goes to a name nobody could make
// ready, and replaces the file by a rename, not in place.
TEST_F(ProfileFolder, SquattedTemporaryNamesLeaveTheWriteToAnotherName) {
    putText("[OTHER]\nTimeOut=5\n");
    const std::string seen = temporaryNameOfAWrite(file(), folder_.path());
    const std::string prefix = ".qelvar.ini.tmp" + std::to_string(::getpid()) + "-";
    ASSERT_TRUE(seen.starts_with(prefix)) << "no temporary file of the write was seen: " << seen;
    std::size_t digits = prefix.size();
    while (digits < seen.size() && std::isdigit(static_cast<unsigned char>(seen[digits]))) ++digits;
    ASSERT_GT(digits, prefix.size()) << seen;
    const unsigned long count = std::stoul(seen.substr(prefix.size(), digits - prefix.size()));
    const std::string rest = seen.substr(digits);
    for (unsigned long n = count + 1; n <= count + 1000; ++n)
        std::filesystem::create_symlink(folder_.path() / "elsewhere", folder_.path() / (prefix + std::to_string(n) + rest));
    putText("[OTHER]\nTimeOut=5\n");
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    const Written written = writeKey(file());
    EXPECT_TRUE(written.result) << written.result.failure();
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "elsewhere"));
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "every name the write tried was taken: it wrote the file in place";
}

// NFS grants an exclusive flock only on a descriptor open for writing.
int nfsLock(int fd, int operation) {
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

// On NFS, another user's lock file (left by a crash, or held) can be opened
// only for reading, which locks nothing there: the writer locks the
// settings file itself, waiting for the holder, and writes it in place.
TEST_F(ProfileFolder, OnAFileSystemThatLocksOnlyWhatIsOpenForWritingAnotherUsersLockFileHoldsNoWriterUp) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (id -u is not 0) to run the writer as another user";
    constexpr uid_t kNobody = 65534;
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::all);
    putText("[OTHER]\nTimeOut=5\n");
    ASSERT_EQ(::chmod(file().c_str(), 0666), 0);
    const std::string lock = file() + ".lock";
    std::ofstream{lock};
    ASSERT_EQ(::chmod(lock.c_str(), 0644), 0);  // root's, read-only to others
    const std::string path = file();
    qel::testing::ChildProcess writer([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 2;
        system::replaceLockCall(&nfsLock);
        const Written written = writeKey(path, 2s);
        if (!written.result) {
            std::fprintf(stderr, "%s\n", written.result.failure().c_str());
            return 1;
        }
        return written.took < 1s ? 0 : 3;
    });
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u) << "written in place, the file stays its owner's";
}

// The same file system for the owner of the lock file: opened for writing,
// it locks as anywhere else.
TEST_F(ProfileFolder, OnAFileSystemThatLocksOnlyWhatIsOpenForWritingTheWriterOpensTheLockFileForWriting) {
    putText("[OTHER]\nTimeOut=5\n");
    std::ofstream{file() + ".lock"};
    const system::LockCall previous = system::replaceLockCall(&nfsLock);
    const Written written = writeKey(file());
    system::replaceLockCall(previous);
    EXPECT_TRUE(written.result) << written.result.failure();
    EXPECT_EQ(text(), "[OTHER]\nTimeOut=7\n");
}

// Every key of one section, each value the same text.
std::vector<std::pair<std::string, std::string>> keysOf(char letter, std::size_t length) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int k = 0; k < 2000; ++k) entries.emplace_back("key" + std::to_string(k), std::string(length, letter));
    return entries;
}

// A writer that writes in place (a file with a second name is never
// replaced by a rename) while this process reads on: every read sees one
// whole write, never a part of one over a part of another.
TEST_F(ProfileFolder, ReadersNeverSeeHalfOfAWriteMadeInPlace) {
    const auto longer = keysOf('a', 60);
    const auto shorter = keysOf('b', 3);
    ASSERT_TRUE(PrivateProfile(file()).replaceSection("S", longer));
    std::filesystem::create_hard_link(file(), folder_.path() / "second-name.ini");
    const std::string path = file();
    qel::testing::StepPipe started;
    qel::testing::ChildProcess writer([&] {
        started.post();
        PrivateProfile profile(path);
        for (int w = 0; w < 300; ++w)
            if (!profile.replaceSection("S", w % 2 == 0 ? shorter : longer)) return 1;
        return 0;
    });
    ASSERT_EQ(started.await(), '!');
    int reads = 0;
    int torn = 0;
    const PrivateProfile profile(path);
    for (;;) {
        int status = 0;
        const bool writing = ::waitpid(writer.pid(), &status, WNOHANG) == 0;
        const auto document = profile.snapshot();
        ++reads;
        bool whole = document.has_value();
        if (whole) {
            const auto keys = document->keyNames("S");
            const auto first = document->value("S", "key0");
            whole = keys.size() == longer.size() && first &&
                    (*first == longer[0].second || *first == shorter[0].second);
            for (std::size_t k = 0; whole && k < keys.size(); ++k) whole = document->value("S", keys[k]) == *first;
        }
        if (!whole) ++torn;
        if (!writing) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
            break;
        }
    }
    EXPECT_GT(reads, 1);
    EXPECT_EQ(torn, 0) << torn << " of " << reads << " reads saw half a write";
}

}  // namespace
}  // namespace qel::settings

// A writer that waited its whole wait for a lock file another writer keeps
// names that writer, however the wait's end falls between its tries. The
// wait is measured on a clock that moves on a millisecond at each reading,
// so that the deadline passes between any two readings, as it may on a
// busy machine.
#include "platform/system/lock_file.h"
#include "platform/system/temporary_files.h"
#include "profile_test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

namespace qel::system {
namespace {

using namespace std::chrono_literals;

std::atomic<int> readings{0};

// Each reading a millisecond after the last.
std::chrono::steady_clock::time_point steppingClock() {
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(readings.fetch_add(1)));
}

class LockFileHolder : public settings::testing::ProfileFolder, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        readings = 0;
        previous_ = replaceLockClock(&steppingClock);
    }
    void TearDown() override { replaceLockClock(previous_); }

    LockClock previous_ = nullptr;
};

TEST_P(LockFileHolder, TheLastTryNamesTheWriterThatKeepsIt) {
    const std::string path = file() + ".lock";
    // Another writer's lock: another open of the file, so flock refuses it
    // to this process's own second open as to any other.
    LockFile kept(path, 0ms, LockOn::OwnFile, file());
    ASSERT_TRUE(kept) << kept.reason();
    readings = 0;

    const LockFile waiting(path, std::chrono::milliseconds(GetParam()), LockOn::OwnFile, file());
    EXPECT_FALSE(waiting);
    EXPECT_EQ(waiting.error(), EWOULDBLOCK);
    const std::string reason = waiting.reason();
    EXPECT_NE(reason.find("held by a writer that has not finished"), std::string::npos) << reason;
    EXPECT_NE(reason.find("(process " + std::to_string(::getpid())), std::string::npos)
        << "a wait of " << GetParam() << " ms named nobody: " << reason;
}

INSTANTIATE_TEST_SUITE_P(WaitsOfMilliseconds, LockFileHolder, ::testing::Values(0, 1, 2, 3, 4, 5, 30));

}  // namespace
}  // namespace qel::system

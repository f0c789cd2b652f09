// A writer of this program that keeps its locks past the patience, as one
// does on a busy machine (not given the processor, or waiting for the disk
// to take its flush): a reader meanwhile waits for it and reads what it
// wrote, and nobody is told that another program keeps the file locked.
// Such a message at start-up holds a second start on a box nobody answers.
#include "platform/settings/private_profile.h"
#include "platform/system/lock_file.h"
#include "platform/system/read_lock.h"
#include "platform/ui/recording_ui_services.h"
#include "profile_test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace qel::settings {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SlowWriter : public testing::ProfileFolder {
protected:
    void SetUp() override {
        ui::installUiServices(ui_);
        putText("[INIT]\nMULTIBOOT=0\n");
    }
    void TearDown() override { ui::installUiServices(nullptr); }

    std::shared_ptr<ui::RecordingUiServices> ui_ = std::make_shared<ui::RecordingUiServices>();
};

TEST_F(SlowWriter, AReaderWaitsForItAndReadsWhatItWroteWithoutAMessage) {
    // The writer's locks as PrivateProfile's rewrite takes them: its lock
    // file beside the file, then the file's own.
    std::optional<system::LockFile> lockFile;
    lockFile.emplace(file() + ".lock", 1s, system::LockOn::OwnFile, file());
    ASSERT_TRUE(*lockFile) << lockFile->reason();
    std::optional<system::LockFile> fileLock;
    fileLock.emplace(file(), 1s, system::LockOn::TheFile);
    ASSERT_TRUE(*fileLock) << fileLock->reason();

    // Held three patiences from the moment the read begins, then the new
    // text is put in place as the writer does (a rename) and both locks
    // are let go. A reader that takes the lock for another program's
    // returns after one patience, before this.
    std::atomic<Clock::rep> readBegan{0};
    std::atomic<bool> written{false};
    std::thread writer([&] {
        const auto bound = Clock::now() + 30s;
        while (readBegan.load() == 0 && Clock::now() < bound) std::this_thread::sleep_for(1ms);
        const auto until = Clock::time_point(Clock::duration(readBegan.load())) + 3 * system::kKeptLockPatience;
        while (Clock::now() < until && Clock::now() < bound) std::this_thread::sleep_for(5ms);
        std::ofstream(file("new.ini"), std::ios::binary) << "[INIT]\nMULTIBOOT=1\n";
        written = true;
        std::filesystem::rename(file("new.ini"), file());
        fileLock.reset();
        lockFile.reset();
    });
    // A wait far past the writer's hold: the reader ends because the
    // writer let go, not because its wait ran out.
    const PrivateProfile reader(file(), 60s);
    readBegan = Clock::now().time_since_epoch().count();
    const int value = reader.getInt("INIT", "MULTIBOOT", -1);
    const bool afterTheWrite = written.load();
    writer.join();

    EXPECT_TRUE(afterTheWrite) << "the read ended while the writer still held its locks";
    EXPECT_EQ(value, 1) << "the value before the write was read";
    EXPECT_TRUE(ui_->callsOf(ui::UiCall::Kind::MessageBox).empty())
        << "told: " << ui_->callsOf(ui::UiCall::Kind::MessageBox).front().text;
}

}  // namespace
}  // namespace qel::settings

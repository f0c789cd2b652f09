// A writer of this program stopped while it holds its locks on the settings
// file (the lock file beside it, and the file's own lock or not): a start
// that reads and saves settings meanwhile waits for it once, not at every
// read or save, reads every value as it stands, and its one message names
// the stopped writer, not "another program". Once the writer is gone, saves
// go through again.
#include "platform/settings/private_profile.h"
#include "platform/system/lock_file.h"
#include "platform/system/read_lock.h"
#include "platform/ui/recording_ui_services.h"
#include "profile_test_support.h"

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace qel::settings {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct StoppedWriterCase {
    const char* name;
    bool holdsTheFile;  // besides the lock file, the file's own lock
    bool saveFirst;     // the start's first touch of the file is a save, not a read
};

void PrintTo(const StoppedWriterCase& c, std::ostream* out) { *out << c.name; }

const StoppedWriterCase kCases[] = {
    {"BothLocksReadFirst", true, false},
    {"BothLocksSaveFirst", true, true},
    {"LockFileOnlySaveFirst", false, true},
};

class StoppedWriter : public testing::ProfileFolder, public ::testing::WithParamInterface<StoppedWriterCase> {
protected:
    void SetUp() override {
        ui::installUiServices(ui_);
        putText("[INIT]\nMULTIBOOT=1\nTIMEOUT=30\n");
    }
    void TearDown() override {
        endWriter();
        ui::installUiServices(nullptr);
    }

    // A child of this process takes the locks as a rewrite takes them and
    // stops itself; true once it is seen stopped.
    bool startStoppedWriter(bool holdsTheFile, std::string& why) {
        const std::string settings = file();
        writer_ = ::fork();
        if (writer_ < 0) {
            why = "fork failed";
            return false;
        }
        if (writer_ == 0) {
            std::optional<system::LockFile> lockFile;
            lockFile.emplace(settings + ".lock", 0ms, system::LockOn::OwnFile, settings);
            std::optional<system::LockFile> fileLock;
            if (holdsTheFile) fileLock.emplace(settings, 0ms, system::LockOn::TheFile);
            if (!*lockFile || (fileLock && !*fileLock)) ::_exit(3);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        const auto bound = Clock::now() + 30s;
        while (Clock::now() < bound) {
            int status = 0;
            const pid_t seen = ::waitpid(writer_, &status, WUNTRACED | WNOHANG);
            if (seen == writer_ && WIFSTOPPED(status)) return true;
            if (seen == writer_) {
                writer_ = -1;
                why = "the writer ended before it stopped, status " + std::to_string(status);
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        why = "the writer was not seen stopped within 30 s";
        return false;
    }
    void endWriter() {
        if (writer_ <= 0) return;
        ::kill(writer_, SIGKILL);
        ::waitpid(writer_, nullptr, 0);
        writer_ = -1;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }

    pid_t writer_ = -1;
    std::shared_ptr<ui::RecordingUiServices> ui_ = std::make_shared<ui::RecordingUiServices>();
};

TEST_P(StoppedWriter, CostsAStartOneWaitAndIsNamedAsItIs) {
    std::string why;
    ASSERT_TRUE(startStoppedWriter(GetParam().holdsTheFile, why)) << why;
    const pid_t writer = writer_;

    // What a start does: reads and saves, each through a profile of its own.
    int wrong = 0;
    int saved = 0;
    const auto read = [&] {
        if (PrivateProfile(file()).getInt("INIT", "TIMEOUT", -1) != 30) ++wrong;
        if (PrivateProfile(file()).getString("INIT", "MULTIBOOT", "absent") != "1") ++wrong;
    };
    const auto save = [&](int n) {
        if (PrivateProfile(file()).putString("OTHER", "KEY" + std::to_string(n), "x")) ++saved;
    };
    const auto start = Clock::now();
    if (GetParam().saveFirst)
        save(0);
    else
        read();
    const auto firstTook = Clock::now() - start;
    const auto restStart = Clock::now();
    for (int n = 0; n < 10; ++n) read();
    for (int n = 1; n < 4; ++n) save(n);
    read();
    const auto restTook = Clock::now() - restStart;
    const auto ms = [](Clock::duration took) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms";
    };

    EXPECT_EQ(wrong, 0) << "values read as absent or wrong";
    EXPECT_EQ(saved, 0) << "a save was told as done while the writer held the lock";
    // Done right, the first touch waits the writer's whole wait (5 s) and
    // the rest take milliseconds. Twice the wait, and five patiences for
    // the 25 reads and saves after it, leave a busy machine room; a wait
    // at each of them, even a patience each, takes far longer.
    EXPECT_LT(firstTook, 2 * PrivateProfile::kWriterLockWait) << "the first touch took " << ms(firstTook);
    EXPECT_LT(restTook, 5 * system::kKeptLockPatience)
        << "the reads and saves after the first waited for the stopped writer again: " << ms(restTook);
    const auto told = messages();
    ASSERT_EQ(told.size(), 1u) << "one message on the saves that failed; told: " << ::testing::PrintToString(told);
    EXPECT_NE(told[0].find("could not be saved"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("nother program"), std::string::npos) << "a writer of this program blamed: " << told[0];
    EXPECT_NE(told[0].find("process " + std::to_string(writer)), std::string::npos) << "the writer not named: " << told[0];
    EXPECT_NE(told[0].find("stopped"), std::string::npos) << told[0];

    // Gone (its locks with it), it holds nothing up any more.
    endWriter();
    EXPECT_TRUE(PrivateProfile(file()).putString("OTHER", "AFTER", "y"));
    EXPECT_EQ(PrivateProfile(file()).getString("OTHER", "AFTER", "absent"), "y");
}

INSTANTIATE_TEST_SUITE_P(OfThisProgram, StoppedWriter, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoppedWriterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qel::settings

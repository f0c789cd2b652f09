// Another user who may only read the settings file keeps a lock on it, as
// anyone who may read a file can: the reads and writes of this process go
// on at once, every value is read as it stands, every key is kept, and the
// person hears of it in one message, which names the process keeping it.
#include "platform/settings/private_profile.h"
#include "platform/system/read_lock.h"
#include "platform/ui/recording_ui_services.h"
#include "profile_test_support.h"
#include "tests/support/kept_lock.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace qel::settings {
namespace {

using qel::test::KeptLock;
using testing::ProfileFolder;

struct KeptLockCase {
    const char* name;
    KeptLock::Kind kind;
};

void PrintTo(const KeptLockCase& c, std::ostream* out) { *out << c.name; }

const KeptLockCase kKinds[] = {{"Exclusive", KeptLock::Kind::Exclusive}, {"Shared", KeptLock::Kind::Shared}};

class KeptLockOnTheFile : public ProfileFolder, public ::testing::WithParamInterface<KeptLockCase> {
protected:
    void SetUp() override {
        ui::installUiServices(ui_);
        // Another user reaches the file and may read it, no more.
        std::filesystem::permissions(folder_.path(), std::filesystem::perms(0755));
        std::string text;
        for (int s = 0; s < 3; ++s) {
            text += "[S" + std::to_string(s) + "]\n";
            for (int k = 0; k < 100; ++k) text += "key" + std::to_string(k) + "=" + std::to_string(s * 1000 + k) + "\n";
        }
        putText(text);
        ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
    }
    void TearDown() override { ui::installUiServices(nullptr); }

    int messagesNaming(const std::string& words) const {
        int count = 0;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox))
            if (call.text.find(words) != std::string::npos) ++count;
        return count;
    }

    std::shared_ptr<ui::RecordingUiServices> ui_ = std::make_shared<ui::RecordingUiServices>();
};

// Many reads and writes, as a start-up and a close make them, cost a moment
// together, not a wait each.
TEST_P(KeptLockOnTheFile, ReadsAndWritesGoOnAtOnceAndKeepEveryKey) {
    if (const std::string why = KeptLock::unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    auto held = KeptLock::hold(file(), GetParam().kind, why);
    ASSERT_TRUE(held) << why;
    const auto start = std::chrono::steady_clock::now();
    const PrivateProfile reader(file());
    int wrong = 0;
    for (int n = 0; n < 20; ++n) {
        const int s = n % 3;
        const int k = n * 7 % 100;
        if (reader.getString("S" + std::to_string(s), "key" + std::to_string(k), "absent") !=
            std::to_string(s * 1000 + k))
            ++wrong;
    }
    PrivateProfile writer(file());
    for (int n = 0; n < 5; ++n) EXPECT_TRUE(writer.putString("New", "key" + std::to_string(n), std::to_string(n)));
    for (int n = 0; n < 20; ++n)
        if (reader.getInt("S2", "key" + std::to_string(n), -1) != 2000 + n) ++wrong;
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(wrong, 0) << "values read as absent or wrong";
    // Done right, one read or write waits the patience out (0.5 s) and the
    // rest take milliseconds: 0.6 to 0.8 s in all on 2 busy cores. The lock
    // waited for at each of the first 20 reads costs 20 patiences (10 s).
    // Six patiences leave a loaded machine five for the work and fail a
    // wait repeated six times.
    EXPECT_LT(took, 6 * system::kKeptLockPatience) << "the reads and writes waited for the other user's lock";
    const auto document = reader.snapshot();
    ASSERT_TRUE(document);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(document->keyNames("S" + std::to_string(s)).size(), 100u);
    EXPECT_EQ(document->keyNames("New").size(), 5u);
    EXPECT_EQ(messagesNaming("Another program keeps " + file() + " locked"), 1);
    EXPECT_EQ(messagesNaming("Another program keeps " + file() + " locked (process " + std::to_string(held->pid()) +
                             " (flock))"),
              1)
        << "the message does not name the lock's holder";
    EXPECT_EQ(messagesNaming("could not be saved"), 0);
}

INSTANTIATE_TEST_SUITE_P(ByAnotherUser, KeptLockOnTheFile, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KeptLockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qel::settings

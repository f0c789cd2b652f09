// The link time-out the core reads from the settings file, as the emulation
// memory command uses it: it raises the time-out for the command and puts
// the user's back afterwards, or, where the user's is below the smallest the
// link takes, the one the link held before (the transport's own here).
#include "core/target/core_frame.h"
#include "core/target/monitor/core_wiring.h"
#include "monitor_fixture.h"
#include "platform/system/temporary_files.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace qel::core::monitor::test {
namespace {

class LinkTimeOutTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        previous_ = coreFrame().settings().file().path();
        coreFrame().settings().setFile(settingsFile_.string());
        // The core's own hook, on the scripted link.
        connectToCore(monitor());
        monitor().context.protocol.setLink(&link);
        monitor().context.hooks.raiseEvent = [this](std::int32_t e) { events.push_back(e); };
    }
    void TearDown() override {
        coreFrame().settings().setFile(previous_);
        MonitorTest::TearDown();
    }

    system::TemporaryFolder folder_{"qelvar-time-out-"};
    std::filesystem::path settingsFile_ = folder_.path() / "qelvar.ini";
    std::string previous_;
};

// Out of a day's range the stored value reads as the default, as the target
// GUI's start-up takes it: the command's raised time-out stays a number.
TEST_F(LinkTimeOutTest, TheStoredSecondsAreTakenWithinADayElseTheDefault) {
    struct Case {
        const char* stored;  // null: no key
        std::int32_t seconds;
        std::int32_t back;  // what the link is set back to
    };
    const Case cases[] = {
        {nullptr, 30, 30},  {"600", 600, 600},       {"0", 0, 4},   {"3", 3, 4},
        {"4", 4, 4},        {"86400", 86400, 86400}, {"86401", 30, 30}, {"2147483647", 30, 30},
        {"-1", 30, 30},     {"-2147483648", 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        {
            std::ofstream out(settingsFile_, std::ios::trunc);
            out << "[OTHER]\n";
            if (c.stored) out << "TIMEOUT=" << c.stored << "\n";
        }
        EXPECT_EQ(monitor().context.hooks.linkTimeOut(), c.back);
        link.timeOutsSet.clear();
        link.send("(0)");
        EXPECT_EQ(emulationMemory(2, '0'), '0');
        EXPECT_EQ(link.timeOutsSet, (std::vector<std::int32_t>{std::max(c.seconds + 50, 80), c.back}));
    }
}

}  // namespace
}  // namespace qel::core::monitor::test

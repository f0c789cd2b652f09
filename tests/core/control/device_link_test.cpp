// Connecting through the links whose hardware qelvarsim stands in for: the
// USB device, the parallel port (driver and registers) and the parallel card.
// The firmware check and download run for real over each, and a target
// stopped for a while leaves each in step.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "platform/settings/private_profile.h"
#include "platform/window/window_registry.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"
#include "transport/transport_library.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unistd.h>

namespace qel::test {
namespace {

struct StallCase;

class DeviceLinkCore : public TargetTest {
protected:
    void stallEach(std::span<const StallCase> cases);
    void readLargestCountSlowly(std::span<const StallCase> cases);
    void SetUp() override {
        // Device sockets are per scope: this test's simulator and nobody else's.
        setenv("QELVAR_IPC_SCOPE", ("core" + std::to_string(getpid())).c_str(), 1);
        TargetTest::SetUp();
    }
    bool startDevice(const std::vector<std::string>& args) {
        std::string why;
        sim_ = SimProcess::start("qelvarsim", args, why);
        if (!sim_ || sim_->firstLine().rfind("serving ", 0) != 0) {
            ADD_FAILURE() << why << (sim_ ? sim_->firstLine() : "");
            return false;
        }
        return true;
    }
    // The monitor's pauses (its restart after a download) pass at once, while
    // the reply deadlines, which links handing out a byte per receive read the
    // clock for again and again, never run out.
    static void fastPauses() {
        auto clock = std::make_shared<std::uint32_t>(0);
        core::monitor::monitor().context.protocol.setTicks({[clock] { return *clock; }, [clock] { *clock += 1000; }});
    }
    std::string commType() {
        const char* text = nullptr;
        return IN1_GetCommType(&text) == 1 && text ? text : "<none>";
    }
    std::string setting(const char* section, const char* key) {
        return settings::PrivateProfile(iniFile_).getString(section, key, "<none>");
    }
};

TEST_P(DeviceLinkCore, UsbDownloadsTheFirmwareAndOpensAgain) {
    ASSERT_TRUE(startDevice({"--usb", "--kind", "A", "--fw-version", "2.00.00"}));
    fastPauses();
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 1), 1);
    char serial[] = "";
    char notify[] = "1";
    ASSERT_EQ(IN1_Init(299, serial, notify), 1) << core::errorState().error();
    EXPECT_EQ(IN1_Get_ParlexType(), 299);
    EXPECT_EQ(commType(), "USB");
    EXPECT_NE(std::string(IN1_Get_FwVersion()).find("V.2.10.00"), std::string::npos) << IN1_Get_FwVersion();
    EXPECT_EQ(core::control::targetControl().link().openKind(), 11);
    EXPECT_EQ(IN1_init_inter(), 1) << core::errorState().error();
    poke(0x3000, {1, 2, 3});
    EXPECT_EQ(peek(0x3000, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_P(DeviceLinkCore, WithoutADeviceTheOpenFailsWithTheTransportsError) {
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 1), 1);
    char serial[] = "";
    char notify[] = "0";
    EXPECT_EQ(IN1_Init(299, serial, notify), 0);
    EXPECT_EQ(core::errorState().error(), 16005u);
}

TEST_P(DeviceLinkCore, ParallelPortRecordsTheOpenedModeAndReopensItAfterADownload) {
    struct Case {
        std::int32_t portKind;
        const char* modes;
        const char* eppType;
        const char* text;
    };
    const Case cases[] = {{288, "ecp,byte", "2", "LPT:ECP"},  {289, "epp", "1", "LPT:EPP"},
                          {290, "ecp", "2", "LPT:ECP"},       {291, "byte", "3", "LPT:BYTE"},
                          {292, "nibble", "4", "LPT:NIBBLE"}, {288, "byte,nibble", "3", "LPT:BYTE"}};
    // Through the port driver and, where no driver serves the port, register by register.
    for (const char* link : {"--lpt", "--lpt-port"})
    for (const auto& c : cases) {
        SCOPED_TRACE(link);
        sim_.reset();
        ASSERT_TRUE(startDevice({link, "378", "--lpt-modes", c.modes, "--kind", "A", "--fw-version", "2.00.00"}));
        fastPauses();
        ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 1), 1);
        char none[] = "";
        char base[] = "888";  // 0x378
        ASSERT_EQ(IN1_Init(c.portKind, none, base), 1) << c.portKind << " " << core::errorState().error();
        EXPECT_EQ(setting("PARLEX", "EPPTYPE"), c.eppType) << c.portKind;
        EXPECT_EQ(commType(), c.text) << c.portKind;
        EXPECT_NE(std::string(IN1_Get_FwVersion()).find("V.2.10.00"), std::string::npos) << c.portKind;
        EXPECT_EQ(IN1_init_inter(), 1) << c.portKind << " " << core::errorState().error();
        IN1_Dis_Connect();
    }
}

TEST_P(DeviceLinkCore, AMismatchWithoutDownloadIsAWarningOnTheParallelPort) {
    ASSERT_TRUE(startDevice({"--lpt", "278", "--kind", "A", "--fw-version", "2.00.00"}));
    ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 0), 1);
    char none[] = "";
    char base[] = "632";  // 0x278
    EXPECT_EQ(IN1_Init(291, none, base), 1);
    EXPECT_EQ(core::errorState().error(), 16220u);
    EXPECT_EQ(setting("PARLEX", "EPPTYPE"), "3");
}

TEST_P(DeviceLinkCore, ParallelCardsByDriverAndByRegisters) {
    struct Case {
        std::int32_t portKind;
        const char* option;
        const char* card;
    };
    for (const Case c : {Case{286, "--card", "5:100"}, Case{287, "--card", "4:FFD0"}, Case{286, "--card-port", "5:100"},
                         Case{287, "--card-port", "4:FFD0"}}) {
        SCOPED_TRACE(std::string(c.option) + " " + c.card);
        sim_.reset();
        ASSERT_TRUE(startDevice({c.option, c.card, "--kind", "A", "--fw-version", "2.00.00"}));
        fastPauses();
        ASSERT_EQ(IN1_SetEnv("MONTIVO", 5, 1), 1);
        char none[] = "";
        char base[] = "65535";
        ASSERT_EQ(IN1_Init(c.portKind, none, base), 1) << core::errorState().error();
        EXPECT_EQ(commType(), "PARALLEL");
        EXPECT_NE(std::string(IN1_Get_FwVersion()).find("V.2.10.00"), std::string::npos);
        EXPECT_EQ(IN1_init_inter(), 1) << core::errorState().error();
        poke(0x3000, {9, 8, 7});
        EXPECT_EQ(peek(0x3000, 3), (std::vector<std::uint8_t>{9, 8, 7}));
        IN1_Dis_Connect();
    }
}

// A link to stall: what qelvarsim serves, and the port kind and number the
// core opens it with.
struct StallCase {
    const char* name;
    std::vector<std::string> serve;
    std::int32_t portKind;
    const char* number;
};

// A target stopped past the link's time-out: the read under way fails with
// the link's error after one time-out; a read begun while it still stands
// still and resumed during that read's wait gets its own bytes, and so does
// every read after it, neither a late reply to the failed one nor the error
// of a link given up.
void DeviceLinkCore::stallEach(std::span<const StallCase> cases) {
    using namespace std::chrono_literals;
    // The desktop's shortest time-out, each of its seconds this long here.
    constexpr std::int32_t kTimeOutSeconds = 4;
    constexpr auto kSecond = 300ms;
    constexpr auto kTimeOut = kTimeOutSeconds * kSecond;
    struct Region {
        std::uint32_t address;
        std::uint8_t fill;
    };
    const Region regions[] = {{0x300000, 0xA1}, {0x310000, 0xB2}, {0x320000, 0xC3}};
    // Enough to tell the regions apart, few enough for a port read register by register.
    constexpr std::uint32_t kSize = 0x40;
    transport::transportLibrary().setSecondLength(kSecond);
    const struct SecondsBack {
        ~SecondsBack() { transport::transportLibrary().setSecondLength(1s); }
    } secondsBack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        ASSERT_TRUE(startDevice(c.serve));
        fastPauses();
        ASSERT_EQ(IN1_SetEnv("MONTIVO", kTimeOutSeconds, 0), 1);
        char none[] = "";
        std::string number = c.number;
        ASSERT_EQ(IN1_Init(c.portKind, none, number.data()), 1) << core::errorState().error();
        for (const auto& r : regions) poke(r.address, std::vector<std::uint8_t>(kSize, r.fill));

        {
            // Counts the waits that ended in silence: a busy machine
            // lengthens each, never adds one.
            CountingInFront inFront(core::monitor::monitor().context.protocol, false);
            StallAtMost stall(sim_->pid(), 5 * kTimeOut);
            std::vector<std::uint8_t> out(kSize);
            core::errorState().clear();
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(IN1_Get_MemNC(regions[0].address, kSize, out.data()), 0) << "the target said nothing";
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(core::errorState().error(), 16013u);
            // One time-out; a second wait on the silent target would be
            // another silence. The clock only bounds what is not silence.
            const auto& silences = inFront.link().silences;
            EXPECT_LE(silences.size(), 1u) << "the failing read waited more than one time-out";
            const auto inSilence = silences.empty() ? std::chrono::steady_clock::duration{} : silences[0].waited;
            EXPECT_LT(took - inSilence, 10 * kTimeOut) << "the failing read never ended";

            // The target runs again while the next read waits for it: a
            // message the link's wait delivers resumes it.
            int resumed = 0;
            auto window = win::windowRegistry().registerWindow([&](const win::WindowMessage&) -> win::LResult {
                ++resumed;
                stall.release();
                return 0;
            });
            win::postMessage(window.handle(), 0x400, 0, 0);
            EXPECT_EQ(peek(regions[1].address, kSize), std::vector<std::uint8_t>(kSize, regions[1].fill))
                << "the read begun while the target stood still did not give its own bytes";
            EXPECT_EQ(resumed, 1) << "the read did not wait for the target";
        }
        for (const auto& r : {regions[2], regions[0]}) {
            EXPECT_EQ(peek(r.address, kSize), std::vector<std::uint8_t>(kSize, r.fill))
                << std::hex << "the read of " << r.address << " did not give its own bytes";
        }
        IN1_Dis_Connect();
    }
}

// Over each link a driver stands in for, and the card's port device.
TEST_P(DeviceLinkCore, AStallPastTheTimeOutFailsOneReadAndTheNextReadsGetTheirOwnBytesThroughADriver) {
    const StallCase cases[] = {
        {"usb", {"--usb"}, 299, "0"},
        {"parallel port driver", {"--lpt", "378"}, 291, "888"},
        {"card driver", {"--card", "5:100"}, 286, "65535"},
        {"card port", {"--card-port", "5:100"}, 286, "65535"},
    };
    stallEach(cases);
}

// Over the parallel port register by register, in each of its modes.
TEST_P(DeviceLinkCore, AStallPastTheTimeOutFailsOneReadAndTheNextReadsGetTheirOwnBytesRegisterByRegister) {
    const StallCase cases[] = {
        {"parallel port EPP", {"--lpt-port", "378"}, 289, "888"},
        {"parallel port ECP", {"--lpt-port", "378"}, 290, "888"},
        {"parallel port byte", {"--lpt-port", "378"}, 291, "888"},
        {"parallel port nibble", {"--lpt-port", "378"}, 292, "888"},
    };
    stallEach(cases);
}

// A link whose target hands out its reply slowly: 16 pauses of a tenth of a
// second in a read of the largest count, so that the reply takes longer than
// the time-out of a second while no silence comes near it. The read comes
// whole; a target that then stands still fails the next read with the link's
// error, and once it goes on the read after gets its bytes.
void DeviceLinkCore::readLargestCountSlowly(std::span<const StallCase> cases) {
    constexpr std::int32_t kTimeOutSeconds = 1;
    constexpr std::uint32_t kArea = 0x300000;
    constexpr std::uint32_t kCount = 0xFFFF;
    // A filler, and marks that show a piece lost, repeated or shifted, with
    // the bytes the link escapes among them.
    constexpr std::uint8_t kFiller = 0x5A;
    constexpr std::uint32_t kMarkEvery = 4093;
    const auto markAt = [](std::uint32_t k) { return std::vector<std::uint8_t>{0x11, 0x13, 0x1B, 0x21, std::uint8_t(k)}; };
    std::vector<std::uint8_t> written(kCount, kFiller);
    for (std::uint32_t k = 0; k * kMarkEvery + 5 <= kCount; ++k) {
        const auto mark = markAt(k);
        std::copy(mark.begin(), mark.end(), written.begin() + k * kMarkEvery);
    }
    const auto firstDifference = [&](const std::vector<std::uint8_t>& read) {
        const auto at = std::mismatch(read.begin(), read.end(), written.begin());
        return at.first == read.end() ? std::string("none") : std::to_string(at.first - read.begin());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_.reset();
        auto serve = c.serve;
        serve.insert(serve.end(), {"--pace", "100"});
        ASSERT_TRUE(startDevice(serve));
        ASSERT_EQ(IN1_SetEnv("MONTIVO", kTimeOutSeconds, 0), 1);
        char none[] = "";
        std::string number = c.number;
        ASSERT_EQ(IN1_Init(c.portKind, none, number.data()), 1) << core::errorState().error();
        ASSERT_EQ(IN1_Fill(kArea, kArea + kCount - 1, kFiller, 1), 1) << core::errorState().error();
        for (std::uint32_t k = 0; k * kMarkEvery + 5 <= kCount; ++k) poke(kArea + k * kMarkEvery, markAt(k));

        std::vector<std::uint8_t> read(kCount);
        EXPECT_EQ(IN1_Get_MemNC(kArea, kCount, read.data()), 1)
            << "the slow read failed with " << core::errorState().error();
        EXPECT_TRUE(read == written) << "first byte not as written: " << firstDifference(read);

        {
            // Stopped before the read and released at the latest after a few
            // time-outs, so that a read that waited on would succeed.
            StallAtMost stall(sim_->pid(), 5 * std::chrono::seconds(kTimeOutSeconds));
            core::errorState().clear();
            EXPECT_EQ(IN1_Get_MemNC(kArea, kCount, read.data()), 0) << "the read went on with the target stopped";
            const auto error = core::errorState().error();
            EXPECT_TRUE(error == 16013u || error == 16014u) << "the stopped read failed with " << error;
        }
        const std::uint32_t last = (kCount - 5) / kMarkEvery;
        EXPECT_EQ(peek(kArea + last * kMarkEvery, 5), markAt(last)) << "the read after the stop";
        IN1_Dis_Connect();
    }
}

TEST_P(DeviceLinkCore, ASlowLinksLargestReadOutlastsTheTimeOutThroughADriver) {
    const StallCase cases[] = {
        {"card driver", {"--card", "5:100"}, 286, "65535"},
        {"parallel port driver", {"--lpt", "378"}, 291, "888"},
        {"usb", {"--usb"}, 299, "0"},
    };
    readLargestCountSlowly(cases);
}

TEST_P(DeviceLinkCore, ASlowLinksLargestReadOutlastsTheTimeOutRegisterByRegister) {
    const StallCase cases[] = {
        {"card port", {"--card-port", "5:100"}, 286, "65535"},
        {"parallel port EPP", {"--lpt-port", "378"}, 289, "888"},
    };
    readLargestCountSlowly(cases);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceLinkCore, ::testing::Values(Link::Tcp), linkName);

}  // namespace
}  // namespace qel::test

// A target that stalls past the link's time-out in the middle of a piece of
// work (a read, a fill, a write, a load, an upload, a client's raw block)
// and then goes on, over every link qelvarsim serves: by the second command
// after the target answers again the link is right, and that comes within
// a time-out of the target going on, not after several.
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/control/target_control.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "platform/window/message_pump.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {
namespace stalled_work {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The desktop's shortest time-out, each of its seconds this long here: the
// transport's waits and the monitor's own deadlines count the same seconds.
constexpr std::int32_t kTimeOutSeconds = 4;
constexpr auto kSecond = 250ms;
constexpr auto kTimeOut = kTimeOutSeconds * kSecond;

// What the monitor's deadlines count in: milliseconds of the shortened second.
core::monitor::TickSource shortSeconds() {
    return {[] {
                const auto real = std::chrono::duration_cast<std::chrono::microseconds>(
                    Clock::now().time_since_epoch());
                return static_cast<std::uint32_t>(real.count() / (kSecond.count()));
            },
            [] { std::this_thread::sleep_for(1ms); }};
}

// A link as qelvarsim serves it and the core opens it.
struct LinkCase {
    const char* name;
    std::vector<std::string> serve;  // empty: the fixture's own TCP or shared-memory link
    std::int32_t portKind;
    const char* number;
    bool pty = false;
};

struct Region {
    std::uint32_t address;
    std::uint8_t fill;
};
constexpr Region kRegions[] = {{0x300000, 0xA1}, {0x310000, 0xB2}, {0x320000, 0xC3}};
constexpr std::uint32_t kRegionSize = 4096;

// The largest count of one read or write.
constexpr std::uint32_t kLarge = 65535;
constexpr std::uint32_t kLargeAt = 0x340000;

class StalledWork;

// A piece of work, and the sign that it is under way far enough to stall it.
struct WorkCase {
    const char* name;
    // Runs the work; its result is not asserted: a stalled piece fails, one
    // the target finished before the stop succeeds.
    std::function<void(StalledWork&)> run;
    // The bytes the work has sent so far (and the receives it has begun) that
    // make the sign.
    std::size_t sentBytes;
    int receives;
    // A raw block's answer that nobody took is the next command's (the raw
    // blocks' own contract): that command may succeed with it.
    bool firstMayBeWrong = false;
};

class StalledWork : public TargetTest {
public:
    std::filesystem::path file(const char* name) const { return folder_ / name; }
    std::vector<std::uint8_t> rawFrame;

protected:
    void SetUp() override {
        // Device sockets are per scope: this test's simulator and nobody else's.
        setenv("QELVAR_IPC_SCOPE", ("work" + std::to_string(getpid())).c_str(), 1);
        TargetTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("qelvar-stalled-work-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        transport::transportLibrary().setSecondLength(kSecond);
        ASSERT_EQ(LOAD_Init(), 1) << core::errorState().error();
    }
    void TearDown() override {
        auto& link = core::control::targetControl().link();
        IN1_Dis_Connect();
        if (link.isOpen()) link.close();
        LOAD_Inval();
        transport::transportLibrary().setSecondLength(1s);
        TargetTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The failures the test has had so far.
    static int failures() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    }

    bool open(const LinkCase& link) {
        const int before = failures();
        sim_.reset();
        // The monitor's pauses (its restart after a check) in short seconds too.
        core::monitor::monitor().context.protocol.setTicks(shortSeconds());
        // The link's time-out, also during a download and after it.
        std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\nTIMEOUT=" << kTimeOutSeconds
                                << "\nTimeOutOnDownload=" << kTimeOutSeconds << "\n"
                                << (link.pty ? "MonitorDebug=1\n[PARLEX]\nPort=0\n" : "");
        if (link.serve.empty() && !link.pty) {
            if (!connect({})) return false;
        } else {
            std::string why;
            std::vector<std::string> serve = link.pty ? std::vector<std::string>{"--pty"} : link.serve;
            sim_ = SimProcess::start("qelvarsim", serve, why);
            if (!sim_) {
                ADD_FAILURE() << why;
                return false;
            }
            std::string number = link.number;
            if (link.pty) number = sim_->firstLine();
            else if (sim_->firstLine().rfind("serving ", 0) != 0) {
                ADD_FAILURE() << "qelvarsim printed: " << sim_->firstLine();
                return false;
            }
            char none[] = "";
            char speed[] = "4";
            EXPECT_EQ(IN1_SetEnv("MONTIVO", kTimeOutSeconds, 0), 1);
            const int opened = link.pty ? IN1_Init(link.portKind, number.data(), speed)
                                        : IN1_Init(link.portKind, none, number.data());
            if (opened != 1 || IN1_init_inter() != 1) {
                ADD_FAILURE() << "the link did not open: " << core::errorState().error() << " "
                              << (core::errorState().text(0) ? core::errorState().text(0) : "");
                return false;
            }
        }
        EXPECT_TRUE(core::control::targetControl().link().setTimeOut(kTimeOutSeconds));
        for (const Region& r : kRegions) poke(r.address, std::vector<std::uint8_t>(kRegionSize, r.fill));
        return failures() == before;
    }

    // Each piece of work in turn on a fresh link: stalled once under way,
    // released once the work has returned; then the link is right by the
    // second command, within a time-out and a half of the target going on.
    void stallEachWork(const LinkCase& link);

    std::filesystem::path folder_;
};

// Reads a region; true when its own bytes came.
bool readsRight(const Region& r) {
    std::vector<std::uint8_t> bytes(kRegionSize, 0);
    return IN1_Get_MemNC(r.address, kRegionSize, bytes.data()) == 1 &&
           bytes == std::vector<std::uint8_t>(kRegionSize, r.fill);
}

std::vector<std::uint8_t> largePattern() {
    std::vector<std::uint8_t> pattern(kLarge);
    for (std::uint32_t i = 0; i < kLarge; ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return pattern;
}

const std::vector<WorkCase>& workCases() {
    static const std::vector<WorkCase> cases = {
        {"read",
         [](StalledWork&) {
             std::vector<std::uint8_t> bytes(kLarge);
             IN1_Get_MemNC(kLargeAt, kLarge, bytes.data());
         },
         1, 3},
        {"fill", [](StalledWork&) { IN1_Fill(0x400000, 0x4FFFFF, 0x5A, 1); }, 1, 1},
        {"write",
         [](StalledWork&) {
             const auto pattern = largePattern();
             IN1_Put_Mem(kLargeAt, kLarge, pattern.data());
         },
         8192, 0},
        {"load",
         [](StalledWork& t) {
             const auto path = t.file("image.bin");
             const std::uint32_t at = 0x100000;
             const int loaded = LOAD_File(path.c_str(), "", 8, 9, -1, &at, 0, "", "");
             std::printf("load %d %u\n", loaded, core::errorState().error());
         },
         16 * 1024, 0},
        {"upload",
         [](StalledWork& t) {
             const auto path = t.file("up.bin");
             LOAD_UploadBin(0x100000, 0x1FFFFF, path.c_str());
         },
         64, 3},
        {"raw block",
         [](StalledWork& t) {
             const auto& entry = core::coreFrame().transport().entryPoints();
             entry.sendBlock(reinterpret_cast<const char*>(t.rawFrame.data()), std::int32_t(t.rawFrame.size()));
             std::vector<char> answer(64);
             entry.receiveBlock(answer.data(), std::int32_t(answer.size()));
         },
         0, 0, true},
    };
    return cases;
}

void StalledWork::stallEachWork(const LinkCase& link) {
    {
        // The load's image: 4 MiB of bytes that differ from their neighbours.
        std::vector<char> image(4u << 20);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + i / 4093);
        std::ofstream(file("image.bin"), std::ios::binary).write(image.data(), std::streamsize(image.size()));
    }
    for (const WorkCase& work : workCases()) {
        SCOPED_TRACE(std::string(link.name) + ", stalled " + work.name);
        const auto opening = Clock::now();
        if (!open(link)) return;
        std::printf("opened in %lld ms\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opening).count());
        auto& protocol = core::monitor::monitor().context.protocol;
        core::monitor::MonitorLink& real = protocol.link();
        CountingMonitorLink counting(real, true);
        protocol.setLink(&counting);
        // The raw block a client sends: the frame of a read of a region.
        {
            std::vector<std::uint8_t> bytes(kRegionSize);
            counting.sent.clear();
            ASSERT_EQ(IN1_Get_MemNC(kRegions[0].address, kRegionSize, bytes.data()), 1);
            rawFrame.assign(counting.sent.begin(), counting.sent.end());
            counting.sent.clear();
        }
        std::optional<StallAtMost> stall;
        int receives = 0;
        const auto stopped = Clock::now();
        Clock::time_point stoppedAt{};
        OnceHandlerPump stop(
            [&] {
                stall.emplace(sim_->pid(), 4 * kTimeOut);
                stoppedAt = Clock::now();
            },
            [&] { return counting.sent.size() >= work.sentBytes && ++receives >= work.receives; });
        if (work.sentBytes == 0) {
            stall.emplace(sim_->pid(), 4 * kTimeOut);
            stoppedAt = Clock::now();
        } else {
            win::setMessagePump(&stop);
        }
        work.run(*this);
        win::setMessagePump(nullptr);
        protocol.setLink(&real);
        ASSERT_TRUE(stall) << "the work never got under way";
        const auto heldFor = Clock::now() - stoppedAt;
        const auto resumed = Clock::now();
        stall.reset();
        (void)stopped;

        // The first command may fail; the second is right.
        const bool first = readsRight(kRegions[1]);
        const auto firstTook = Clock::now() - resumed;
        const bool second = readsRight(kRegions[2]);
        const auto secondDone = Clock::now() - resumed;
        const bool third = readsRight(kRegions[0]);
        std::uint32_t pc = 0;
        const int pcRead = IN1_Get_PC(&pc);
        std::printf("%s, %s: held %lld ms; first %s in %lld ms, second %s by %lld ms, third %s, pc %d\n", link.name,
                    work.name, (long long)std::chrono::duration_cast<std::chrono::milliseconds>(heldFor).count(),
                    first ? "right" : "wrong",
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(firstTook).count(),
                    second ? "right" : "wrong",
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(secondDone).count(),
                    third ? "right" : "wrong", pcRead);
        EXPECT_TRUE(second) << "the second command after the target went on: " << core::errorState().error();
        EXPECT_TRUE(third) << "the third command: " << core::errorState().error();
        EXPECT_EQ(pcRead, 1) << core::errorState().error();
        EXPECT_LT(secondDone, kTimeOut + kTimeOut / 2) << "the link took long to come back";
        IN1_Dis_Connect();
        auto& target = core::control::targetControl().link();
        if (target.isOpen()) target.close();
    }
}

TEST_P(StalledWork, Tcp) { stallEachWork({"tcp", {}, 282, "0"}); }
TEST_P(StalledWork, Pty) { stallEachWork({"pty", {}, 284, "", true}); }
TEST_P(StalledWork, Usb) { stallEachWork({"usb", {"--usb"}, 299, "0"}); }
TEST_P(StalledWork, Lpt) { stallEachWork({"lpt", {"--lpt", "378"}, 291, "888"}); }
TEST_P(StalledWork, Card) { stallEachWork({"card", {"--card", "5:100"}, 286, "65535"}); }
TEST_P(StalledWork, CardPort) { stallEachWork({"cardport", {"--card-port", "5:100"}, 286, "65535"}); }
TEST_P(StalledWork, LptPort) { stallEachWork({"lptport", {"--lpt-port", "378"}, 289, "888"}); }

INSTANTIATE_TEST_SUITE_P(Links, StalledWork, ::testing::Values(Link::Tcp), linkName);

class StalledSharedMemoryWork : public StalledWork {};
TEST_P(StalledSharedMemoryWork, SharedMemory) { stallEachWork({"shared memory", {}, 0, ""}); }
INSTANTIATE_TEST_SUITE_P(Links, StalledSharedMemoryWork, ::testing::Values(Link::SharedMemory), linkName);

}  // namespace stalled_work
}  // namespace
}  // namespace qel::test

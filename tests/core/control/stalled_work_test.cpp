// A target that stalls past the link's time-out in the middle of a piece of
// work (a read, a fill, two reads held still throughout, a write, two
// writes in a row, a load, an upload, a client's raw block, two uploads in
// a row), silent through several calls in a row, or stopped in two large
// reads a moment apart, and then goes on, over every link qelvarsim serves:
// each call to the silent target waits one time-out, and the first command
// after the target answers again is right within a second, with no time-out
// of silence at all: nothing the link waits for then is owed and never comes.
//
// Time-outs are counted, not timed: a link in front of the real one counts
// each wait that ended in silence (a receive that brought nothing, a send the
// target did not take), and how long each lasted, which is the link's own
// time-out and one last poll of it. A clock over a whole call would also
// count what a busy machine adds: over the card a call is many status polls,
// each a round trip to the simulator, and two busy loops on two cores
// stretch them by seconds. That clock stays only as a bound on what is not
// silence, so that a call looping on something else still fails.
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/api/raw_blocks.h"
#include "core/target/control/target_control.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "platform/window/message_pump.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/processor_wait.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

long long millisecondsOf(Clock::duration d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// The desktop's shortest time-out, each of its seconds this long here: the
// transport's waits and the monitor's own deadlines count the same seconds.
constexpr std::int32_t kTimeOutSeconds = 4;
constexpr auto kSecond = 250ms;
constexpr auto kTimeOut = kTimeOutSeconds * kSecond;
constexpr std::int32_t kSetUpTimeOutSeconds = 8 * kTimeOutSeconds;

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
    // Register by register, a byte a request or two: a stalled read there
    // is of a region, not of the largest count, whose rest alone would take
    // as long as a read of it.
    bool byteByByte = false;
    // What reaches its end of what went to or came from the held target.
    enum class Keeps {
        // A stream or mailbox: the target takes what was sent late, and its
        // late replies wait in the link.
        Everything,
        // The card, the drivers and the port hold the target's late replies
        // for the host; a block sent while the target is held fails, and how
        // much of it an access left unanswered still hands over later is in
        // doubt.
        LateReplies,
    } keeps = Keeps::Everything;
};
using Keeps = LinkCase::Keeps;

struct Region {
    std::uint32_t address;
    std::uint8_t fill;
};
// The fourth is read only once a target silent for a while goes on: any
// late reply of the others shows there as other bytes.
constexpr Region kRegions[] = {{0x300000, 0xA1}, {0x310000, 0xB2}, {0x320000, 0xC3}, {0x330000, 0xD4}};
constexpr std::uint32_t kRegionSize = 4096;
// Register by register a write of a region takes seconds: there regions are
// smaller, and the work is stopped after fewer bytes have gone.
constexpr std::uint32_t kSlowLinkRegionSize = 256;
constexpr std::size_t kSlowLinkDivisor = 16;

// The largest count of one read or write.
constexpr std::uint32_t kLarge = 65535;
constexpr std::uint32_t kLargeAt = 0x340000;

class StalledWork;

// A receive that brought less than it asked for.
constexpr std::int32_t kShortReceive = 16009;

// A piece of work, and the sign that it is under way far enough to stall it.
struct WorkCase {
    const char* name;
    // Runs the work; its result is not asserted: a stalled piece fails, one
    // the target finished before the stop succeeds.
    std::function<void(StalledWork&, const LinkCase&)> run;
    // The bytes the work has sent so far (and the receives it has begun) that
    // make the sign.
    std::size_t sentBytes;
    int receives;
    // The calls the work makes to the silent target, each of which waits
    // one time-out. A raw block's answer, which nobody took, comes in front
    // of the next command's reply, which gets its own all the same.
    int calls = 1;
};

// What is not silence, bounded only so that a call that loops on something
// else still ends in a failure: reads at the link's pace take a fraction of it.
constexpr auto kBeyondSilences = 10 * kTimeOut;
// Each silence is one wait of the link's own: its time-out, and what the
// last poll of it took on a busy machine.
constexpr auto kOneSilence = 2 * kTimeOut;
// The first command after the target answers again is right within this, a
// second of the user's.
constexpr auto kRightAgainWithin = 1s;

// The longest of the silences that ended from `from` on.
Clock::duration longestSilenceSince(const CountingMonitorLink& link, Clock::time_point from) {
    Clock::duration longest{};
    for (const auto& s : link.silences)
        if (s.end >= from) longest = std::max(longest, s.waited);
    return longest;
}

class StalledWork : public TargetTest {
public:
    // The work of workCases() from `first`, `count` of them.
    struct Kinds {
        std::size_t first;
        std::size_t count;
    };
    std::filesystem::path file(const char* name) const { return folder_ / name; }
    void uploadAll() const { LOAD_UploadBin(0x100000, 0x1FFFFF, file("up.bin").c_str()); }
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
        // The regions are written at a time-out a busy machine's pauses do
        // not reach: they are the case's setting, not what it measures.
        EXPECT_TRUE(core::control::targetControl().link().setTimeOut(kSetUpTimeOutSeconds));
        regionSize_ = link.byteByByte ? kSlowLinkRegionSize : kRegionSize;
        for (const Region& r : kRegions) poke(r.address, std::vector<std::uint8_t>(regionSize_, r.fill));
        EXPECT_TRUE(core::control::targetControl().link().setTimeOut(kTimeOutSeconds));
        return failures() == before;
    }

    // Each piece of work in turn on a fresh link: stalled once under way,
    // released once the work has returned; then the link is right by the
    // second command, within a time-out and a half of the target going on.
    void stallEachWork(const LinkCase& link, Kinds kinds);
    // A call while the target still stands still after a read it left cut
    // off in its reply.
    void callWhileStillSilent(const LinkCase& link);
    // A client's raw block whose send into the held target fails part-way,
    // told to the core as the transport reported it.
    enum class CutOff {
        // The frames of many small reads: the monitor answers those it took
        // whole once it goes on, and never the rest.
        InManyFrames,
        // One download frame: the monitor is left inside its binary data,
        // where "(" and ")" are data and its end is still to come.
        InADownloadFrame,
    };
    void rawBlockCutOff(const LinkCase& link, CutOff cut);
    // A client's receive with nothing owed, on a link whose target answers
    // every status read and has nothing to hand over.
    void receiveWithNothingOwed(const LinkCase& link);
    // A connection over `link`, whose peripheral refuses the mode asked for.
    void refusedMode(const LinkCase& link);
    // A read the stopped target fails, the target going on for a moment
    // and stopping again, then a read of another address: it never gets
    // the first read's bytes, and the link is right once the target goes on.
    void stallAgain(const LinkCase& link);
    // A target silent through `calls` calls in a row, each a read of
    // another region, then going on.
    void silentThroughCalls(const LinkCase& link, int calls);
    // Two pieces of work in a row, each stopped once its reply has begun to
    // come, the target going on for `apart` between them.
    void stalledTwice(const LinkCase& link, const char* what, const std::function<void()>& work,
                      std::chrono::milliseconds apart);
    // The first read after the target went on at `resumed`: its own bytes,
    // with no wait of silence; the next one too.
    void rightAfterGoingOn(const CountingMonitorLink& counting, Clock::time_point resumed);

    std::filesystem::path folder_;
    std::uint32_t regionSize_ = kRegionSize;
};

// What a read of `size` bytes of a region gave: its own bytes, a failure,
// or a success with bytes that are not its own.
enum class Read { Right, Failed, Wrong };
Read readOf(const Region& r, std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    core::errorState().clear();
    if (IN1_Get_MemNC(r.address, size, bytes.data()) != 1) return Read::Failed;
    return bytes == std::vector<std::uint8_t>(size, r.fill) ? Read::Right : Read::Wrong;
}
bool readsRight(const Region& r, std::uint32_t size) { return readOf(r, size) == Read::Right; }

std::vector<std::uint8_t> largePattern() {
    std::vector<std::uint8_t> pattern(kLarge);
    for (std::uint32_t i = 0; i < kLarge; ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return pattern;
}

const std::vector<WorkCase>& workCases() {
    static const std::vector<WorkCase> cases = {
        {"read",
         [](StalledWork&, const LinkCase& link) {
             const std::uint32_t count = link.byteByByte ? kSlowLinkRegionSize : kLarge;
             std::vector<std::uint8_t> bytes(count);
             IN1_Get_MemNC(kLargeAt, count, bytes.data());
         },
         1, 3},
        {"fill", [](StalledWork&, const LinkCase&) { IN1_Fill(0x400000, 0x4FFFFF, 0x5A, 1); }, 1, 1},
        // Held still before the first of two reads and through both.
        {"long stall",
         [](StalledWork&, const LinkCase& link) {
             const std::uint32_t count = link.byteByByte ? kSlowLinkRegionSize : kLarge;
             std::vector<std::uint8_t> bytes(count);
             IN1_Get_MemNC(kLargeAt, count, bytes.data());
             IN1_Get_MemNC(kLargeAt, count, bytes.data());
         },
         0, 0, 2},
        {"write",
         [](StalledWork&, const LinkCase&) {
             const auto pattern = largePattern();
             IN1_Put_Mem(kLargeAt, kLarge, pattern.data());
         },
         8192, 0},
        {"two writes",
         [](StalledWork&, const LinkCase&) {
             const auto pattern = largePattern();
             IN1_Put_Mem(kLargeAt, kLarge, pattern.data());
             IN1_Put_Mem(kLargeAt, kLarge, pattern.data());
         },
         8192, 0, 2},
        {"load",
         [](StalledWork& t, const LinkCase&) {
             const auto path = t.file("image.bin");
             const std::uint32_t at = 0x100000;
             LOAD_File(path.c_str(), "", 8, 9, -1, &at, 0, "", "");
         },
         16 * 1024, 0},
        {"upload",
         [](StalledWork& t, const LinkCase&) {
             const auto path = t.file("up.bin");
             LOAD_UploadBin(0x100000, 0x1FFFFF, path.c_str());
         },
         64, 3},
        {"raw block",
         [](StalledWork& t, const LinkCase&) {
             // As a client's SendBlock and ReceiveBlock go through the
             // automation server, which tells the core what went and came.
             const auto& entry = core::coreFrame().transport().entryPoints();
             const char* frame = reinterpret_cast<const char*>(t.rawFrame.data());
             raw_blocks::sendAndTell(entry.sendBlock, &QEL_RawBlockSent, frame, std::int32_t(t.rawFrame.size()));
             // The server tells what came, a short receive's bytes too.
             std::vector<char> answer(64);
             std::int32_t came = std::int32_t(answer.size());
             if (!entry.receiveBlock(answer.data(), came)) {
                 const bool someCame = entry.getLastError() == kShortReceive && entry.returnDataSize(&came);
                 came = someCame ? std::clamp(came, 0, std::int32_t(answer.size())) : 0;
             }
             QEL_RawBlockTaken(answer.data(), came);
         },
         0, 0},
    };
    return cases;
}

constexpr StalledWork::Kinds kReadFill{0, 3};
constexpr StalledWork::Kinds kWriteLoad{3, 3};
constexpr StalledWork::Kinds kUploadRawBlock{6, 2};

void StalledWork::stallEachWork(const LinkCase& link, Kinds kinds) {
    {
        // The load's image: 4 MiB of bytes that differ from their neighbours.
        std::vector<char> image(4u << 20);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + i / 4093);
        std::ofstream(file("image.bin"), std::ios::binary).write(image.data(), std::streamsize(image.size()));
    }
    ASSERT_LE(kinds.first + kinds.count, workCases().size());
    for (std::size_t k = kinds.first; k < kinds.first + kinds.count; ++k) {
        const WorkCase& work = workCases()[k];
        SCOPED_TRACE(std::string(link.name) + ", stalled " + work.name);
        if (!open(link)) return;
        // In front of the real link until the case ends.
        CountingInFront inFront(core::monitor::monitor().context.protocol, true);
        CountingMonitorLink& counting = inFront.link();
        // A healthy read, which also gives the raw block a client sends: the
        // frame of a read of a region.
        const auto healthyStart = Clock::now();
        ASSERT_TRUE(readsRight(kRegions[0], regionSize_)) << core::errorState().error();
        const auto healthy = Clock::now() - healthyStart;
        rawFrame.assign(counting.sent.begin(), counting.sent.end());
        counting.sent.clear();

        // Stopped once the work is under way (a raw block: before it), and
        // going on once the work has returned.
        std::optional<StallAtMost> stall;
        Clock::time_point stoppedAt{};
        int receives = 0;
        OnceHandlerPump stop(
            [&] {
                stall.emplace(sim_->pid(), 4 * kTimeOut);
                stoppedAt = Clock::now();
            },
            [&] {
                const std::size_t sign = link.byteByByte ? work.sentBytes / kSlowLinkDivisor : work.sentBytes;
                return counting.sent.size() >= std::max<std::size_t>(sign, 1) && ++receives >= work.receives;
            });
        if (work.sentBytes == 0) {
            stall.emplace(sim_->pid(), 4 * kTimeOut);
            stoppedAt = Clock::now();
        } else {
            win::setMessagePump(&stop);
        }
        const auto workStart = Clock::now();
        work.run(*this, link);
        win::setMessagePump(nullptr);
        const int workSilences = counting.silencesSince(workStart);
        const auto workInSilence = counting.waitedInSilencesSince(workStart);
        const auto workLongestSilence = longestSilenceSince(counting, workStart);
        ASSERT_TRUE(stall) << "the work never got under way";
        const auto heldFor = Clock::now() - stoppedAt;
        stall.reset();
        // Counted once the target goes on: the release waits for a thread of
        // the test's own, which a busy machine may leave waiting for seconds.
        const auto resumed = Clock::now();

        // The call the silent target failed waited one time-out, not more
        // (a raw block's two calls go past the protocol, each one wait of
        // the transport's own).
        EXPECT_LE(workSilences, work.calls) << "the work waited on the silent target more than a time-out a call";
        EXPECT_LT(workLongestSilence, kOneSilence)
            << "a wait of the work on the silent target lasted " << millisecondsOf(workLongestSilence)
            << " ms, past its time-out of " << millisecondsOf(kTimeOut) << " ms";
        EXPECT_LT(heldFor - workInSilence, kBeyondSilences) << "the work never ended";
        // The first command is right, where the work left a reply broken
        // off too; after a raw block it passes the block's answer over and
        // never succeeds with it.
        const Read firstRead = readOf(kRegions[1], regionSize_);
        const auto firstDone = Clock::now() - resumed;
        const auto firstInSilence = counting.waitedInSilencesSince(resumed);
        const bool first = firstRead == Read::Right;
        const bool second = readsRight(kRegions[2], regionSize_);
        const auto secondDone = Clock::now() - resumed;
        const int silences = counting.silencesSince(resumed);
        const auto inSilence = counting.waitedInSilencesSince(resumed);
        const auto longestSilence = longestSilenceSince(counting, resumed);
        const bool third = readsRight(kRegions[0], regionSize_);
        std::uint32_t pc = 0;
        const int pcRead = IN1_Get_PC(&pc);
        std::printf("%s, %s: the work returned %lld ms after the stop, %d silent; after it went on, the first "
                    "read %s by %lld ms, the second %s by %lld ms, %d silent for %lld ms of it (a healthy read "
                    "%lld ms)\n",
                    link.name, work.name, millisecondsOf(heldFor), workSilences,
                    first ? "right" : firstRead == Read::Failed ? "failed" : "wrong", millisecondsOf(firstDone),
                    second ? "right" : "not right", millisecondsOf(secondDone), silences, millisecondsOf(inSilence),
                    millisecondsOf(healthy));
        // The answer a raw block left is counted: it is no reply of the
        // read after it, nor of any later one.
        EXPECT_EQ(firstRead, Read::Right) << "the first command after the target went on "
                                          << (firstRead == Read::Failed ? "failed: " : "got another's bytes: ")
                                          << core::errorState().error();
        EXPECT_LT(firstDone - firstInSilence, kRightAgainWithin)
            << "the first command after the target went on took " << millisecondsOf(firstDone) << " ms, "
            << millisecondsOf(firstInSilence) << " ms of it in silence";
        EXPECT_TRUE(second) << "the second command after the target went on: " << core::errorState().error();
        EXPECT_TRUE(third) << "the third command: " << core::errorState().error();
        EXPECT_EQ(pcRead, 1) << core::errorState().error();
        // What is left of the stalled work and the two reads go at the
        // link's pace: a mark whose send failed to the held target (the
        // mailbox full, a driver or port owing its answer), or a raw block
        // whose send failed, owes no answer that only a silence could end.
        EXPECT_EQ(silences, 0) << "the link waited out " << silences
                               << " time-outs of silence after the target went on";
        EXPECT_LT(longestSilence, kOneSilence)
            << "a wait after the target went on lasted " << millisecondsOf(longestSilence) << " ms, past its time-out of "
            << millisecondsOf(kTimeOut) << " ms";
        EXPECT_LT(secondDone - inSilence, kBeyondSilences + 8 * healthy) << "the link took long to come back";
        IN1_Dis_Connect();
        auto& target = core::control::targetControl().link();
        if (target.isOpen()) target.close();
    }
}

void StalledWork::callWhileStillSilent(const LinkCase& link) {
    if (!open(link)) return;
    CountingInFront inFront(core::monitor::monitor().context.protocol, true);
    CountingMonitorLink& counting = inFront.link();
    std::optional<StallAtMost> stall;
    int receives = 0;
    // Stopped once the read's reply has begun to come.
    OnceHandlerPump stop([&] { stall.emplace(sim_->pid(), 4 * kTimeOut); },
                         [&] { return !counting.sent.empty() && ++receives >= 3; });
    win::setMessagePump(&stop);
    const std::uint32_t count = link.byteByByte ? kSlowLinkRegionSize : kLarge;
    std::vector<std::uint8_t> bytes(count);
    const int read = IN1_Get_MemNC(kLargeAt, count, bytes.data());
    win::setMessagePump(nullptr);
    ASSERT_TRUE(stall) << "the read never got under way";
    EXPECT_NE(read, 1) << "the read the target stopped in succeeded";
    // The rest of that reply never comes while the target stands still:
    // the next call waits for it once, and not again for its own frame.
    const auto callStart = Clock::now();
    std::uint32_t pc = 0;
    EXPECT_NE(IN1_Get_PC(&pc), 1) << "a call to the stopped target succeeded";
    const int silences = counting.silencesSince(callStart);
    const auto longest = longestSilenceSince(counting, callStart);
    const auto callTook = Clock::now() - callStart;
    stall.reset();
    EXPECT_EQ(silences, 1) << "the call to the silent target waited out " << silences << " time-outs";
    EXPECT_LT(longest, kOneSilence) << "the call's wait on the silent target lasted " << millisecondsOf(longest)
                                    << " ms, past its time-out of " << millisecondsOf(kTimeOut) << " ms";
    // A time-out, or the failure of the access the stopped target left
    // unanswered, as its link reports it.
    EXPECT_NE(core::errorState().error(), 0u);
    EXPECT_LT(callTook - counting.waitedInSilencesSince(callStart), kBeyondSilences) << "the call never ended";
    // The rest of the stalled reply is passed over as it comes after the
    // target goes on: the link is right again.
    int tries = 1;
    while (!readsRight(kRegions[1], regionSize_) && tries < 4) ++tries;
    EXPECT_LT(tries, 4) << "no read was right after the target went on: " << core::errorState().error();
    EXPECT_TRUE(readsRight(kRegions[2], regionSize_)) << core::errorState().error();
}

void StalledWork::stallAgain(const LinkCase& link) {
    // How long the target runs between its two stops: the late reply may
    // have gone whole by then, in part, or not at all.
    for (const auto running : {20ms, 200ms, 2000ms}) {
        SCOPED_TRACE(::testing::Message() << link.name << ", running " << running.count() << " ms between the stops");
        if (!open(link)) return;
        {
            StallAtMost stall(sim_->pid(), 4 * kTimeOut);
            EXPECT_EQ(readOf(kRegions[0], regionSize_), Read::Failed) << "a read of the stopped target succeeded";
        }
        std::this_thread::sleep_for(running);
        {
            StallAtMost stall(sim_->pid(), 4 * kTimeOut);
            EXPECT_NE(readOf(kRegions[1], regionSize_), Read::Wrong)
                << "the read of another address took the first read's bytes";
        }
        EXPECT_NE(readOf(kRegions[2], regionSize_), Read::Wrong) << "the first read after the target went on";
        EXPECT_TRUE(readsRight(kRegions[1], regionSize_)) << "the second read after the target went on: "
                                                          << core::errorState().error();
        IN1_Dis_Connect();
        auto& target = core::control::targetControl().link();
        if (target.isOpen()) target.close();
    }
}

void StalledWork::rightAfterGoingOn(const CountingMonitorLink& counting, Clock::time_point resumed) {
    const Read first = readOf(kRegions[3], regionSize_);
    const auto firstDone = Clock::now() - resumed;
    const int silences = counting.silencesSince(resumed);
    EXPECT_EQ(first, Read::Right) << "the first read after the target went on "
                                  << (first == Read::Failed ? "failed: " : "got another read's bytes: ")
                                  << core::errorState().error();
    EXPECT_EQ(silences, 0) << "the first read after the target went on waited out " << silences
                           << " time-outs of silence";
    EXPECT_LT(firstDone - counting.waitedInSilencesSince(resumed), kRightAgainWithin)
        << "the first read after the target went on took " << millisecondsOf(firstDone) << " ms";
    EXPECT_TRUE(readsRight(kRegions[0], regionSize_)) << "the second read: " << core::errorState().error();
}

void StalledWork::silentThroughCalls(const LinkCase& link, int calls) {
    SCOPED_TRACE(::testing::Message() << link.name << ", silent through " << calls << " calls");
    if (!open(link)) return;
    CountingInFront inFront(core::monitor::monitor().context.protocol, true);
    CountingMonitorLink& counting = inFront.link();
    {
        StallAtMost stall(sim_->pid(), calls * kBeyondSilences);
        for (int i = 0; i < calls; ++i) {
            const auto callStart = Clock::now();
            EXPECT_EQ(readOf(kRegions[i % 3], regionSize_), Read::Failed)
                << "read " << i + 1 << " of the stopped target succeeded";
            const auto took = Clock::now() - callStart;
            EXPECT_LE(counting.silencesSince(callStart), 1)
                << "read " << i + 1 << " of the stopped target waited out more than one time-out";
            EXPECT_LT(longestSilenceSince(counting, callStart), kOneSilence)
                << "a wait of read " << i + 1 << " lasted past its time-out of " << millisecondsOf(kTimeOut) << " ms";
            EXPECT_LT(took - counting.waitedInSilencesSince(callStart), kBeyondSilences)
                << "read " << i + 1 << " never ended";
        }
    }
    rightAfterGoingOn(counting, Clock::now());
}

void StalledWork::stalledTwice(const LinkCase& link, const char* what, const std::function<void()>& work,
                               std::chrono::milliseconds apart) {
    SCOPED_TRACE(::testing::Message() << link.name << ", " << what << " stalled " << apart.count() << " ms apart");
    if (!open(link)) return;
    CountingInFront inFront(core::monitor::monitor().context.protocol, true);
    CountingMonitorLink& counting = inFront.link();
    for (int round = 0; round < 2; ++round) {
        if (round > 0) std::this_thread::sleep_for(apart);  // the target running between the stops
        std::optional<StallAtMost> stall;
        int receives = 0;
        OnceHandlerPump stop([&] { stall.emplace(sim_->pid(), 4 * kTimeOut); },
                             [&] { return !counting.sent.empty() && ++receives >= 3; });
        win::setMessagePump(&stop);
        const auto callStart = Clock::now();
        work();
        win::setMessagePump(nullptr);
        ASSERT_TRUE(stall) << what << ", " << round + 1 << ": never got under way";
        EXPECT_LE(counting.silencesSince(callStart), 1)
            << what << ", " << round + 1 << ": waited out more than one time-out";
        EXPECT_LT(longestSilenceSince(counting, callStart), kOneSilence)
            << what << ", " << round + 1 << ": a wait lasted past its time-out";
    }
    rightAfterGoingOn(counting, Clock::now());
}

void StalledWork::rawBlockCutOff(const LinkCase& link, CutOff cut) {
    SCOPED_TRACE(link.name);
    if (!open(link)) return;
    CountingInFront inFront(core::monitor::monitor().context.protocol, true);
    CountingMonitorLink& counting = inFront.link();
    ASSERT_TRUE(readsRight(kRegions[0], 1)) << core::errorState().error();
    const std::string read = counting.sent;
    // More bytes than the link holds for a target that takes nothing: the
    // send fails part-way, and the read at its end never goes.
    constexpr std::size_t kMoreThanTheLinkHolds = 32u << 20;
    std::string block;
    if (cut == CutOff::InManyFrames) {
        while (block.size() < kMoreThanTheLinkHolds) block += read;
    } else {
        block = "(0B1000000000";
        block.append(kMoreThanTheLinkHolds, 'Z');
        block += read;
    }
    const auto& entry = core::coreFrame().transport().entryPoints();
    int whole = 1;
    {
        StallAtMost stall(sim_->pid(), 4 * kTimeOut);
        whole = raw_blocks::sendAndTell(entry.sendBlock, &QEL_RawBlockSent, block.data(), std::int32_t(block.size()));
    }
    ASSERT_EQ(whole, 0) << "the link took the whole block while the target took nothing";
    const auto resumed = Clock::now();
    const Read first = readOf(kRegions[1], regionSize_);
    const auto firstDone = Clock::now() - resumed;
    EXPECT_EQ(first, Read::Right) << "the first command after the cut-off block "
                                  << (first == Read::Failed ? "failed: " : "got another's bytes: ")
                                  << core::errorState().error();
    EXPECT_EQ(counting.silencesSince(resumed), 0) << "the first command waited for an answer that never comes";
    EXPECT_LT(firstDone - counting.waitedInSilencesSince(resumed), kRightAgainWithin)
        << "the first command after the cut-off block took " << millisecondsOf(firstDone) << " ms";
    EXPECT_TRUE(readsRight(kRegions[2], regionSize_)) << core::errorState().error();
}

void StalledWork::receiveWithNothingOwed(const LinkCase& link) {
    SCOPED_TRACE(link.name);
    if (!open(link)) return;
    // Seconds a twenty-fifth of the matrix's, so that the card's fixed count of
    // status polls, each a round trip to the simulator, would last several
    // time-outs.
    constexpr auto kShortSecond = kSecond / 25;
    constexpr auto kShortTimeOut = kTimeOutSeconds * kShortSecond;
    auto& target = core::control::targetControl().link();
    transport::transportLibrary().setSecondLength(kShortSecond);
    EXPECT_TRUE(target.setTimeOut(kTimeOutSeconds));
    const auto& entry = core::coreFrame().transport().entryPoints();
    std::vector<char> answer(64);
    const ProcessorWait waited;
    {
        raw_blocks::Gathered gathered(&QEL_RawBlockTaken);
        EXPECT_EQ(entry.receiveBlock(answer.data(), std::int32_t(answer.size())), 0)
            << "an answer came where nothing was sent";
        std::int32_t came = 0;
        if (entry.returnDataSize(&came) == 0) came = 0;
        gathered.bytes.assign(answer.data(), std::size_t(std::clamp(came, 0, std::int32_t(answer.size()))));
    }
    const auto running = waited.running();
    transport::transportLibrary().setSecondLength(kSecond);
    EXPECT_TRUE(target.setTimeOut(kTimeOutSeconds));
    EXPECT_LT(running, 4 * kShortTimeOut) << "the receive with nothing owed waited " << millisecondsOf(running)
                                          << " ms, past its time-out of " << millisecondsOf(kShortTimeOut) << " ms";
    EXPECT_TRUE(readsRight(kRegions[1], regionSize_)) << core::errorState().error();
}

void StalledWork::refusedMode(const LinkCase& link) {
    SCOPED_TRACE(link.name);
    std::string why;
    sim_ = SimProcess::start("qelvarsim", link.serve, why);
    ASSERT_TRUE(sim_) << why;
    ASSERT_EQ(sim_->firstLine().rfind("serving ", 0), 0u) << "qelvarsim printed: " << sim_->firstLine();
    std::ofstream(iniFile_) << "[OTHER]\nSTOPEMULATOR=1\nTIMEOUT=" << kTimeOutSeconds << "\n";
    // Seconds a twenty-fifth of the matrix's, so that the port's fixed
    // count of status reads in each wait of the refused negotiation, each
    // a round trip to the simulator, would last several time-outs.
    constexpr auto kShortSecond = kSecond / 25;
    constexpr std::int32_t kOpenTimeOutSeconds = 4;
    transport::transportLibrary().setSecondLength(kShortSecond);
    char none[] = "";
    std::string number = link.number;
    EXPECT_EQ(IN1_SetEnv("MONTIVO", kTimeOutSeconds, 0), 1);
    const ProcessorWait waited;
    EXPECT_NE(IN1_Init(link.portKind, none, number.data()), 1) << "the peripheral's refusal opened the link";
    const auto running = waited.running();
    transport::transportLibrary().setSecondLength(kSecond);
    // The negotiation's wait for the answer and the pause after it.
    EXPECT_LT(running, 6 * kOpenTimeOutSeconds * kShortSecond)
        << "the refused connection took " << millisecondsOf(running) << " ms, with a time-out of "
        << millisecondsOf(kOpenTimeOutSeconds * kShortSecond) << " ms";
}

// The links qelvarsim serves, as the core opens them.
const LinkCase kTcp{"tcp", {}, 282, "0"};
const LinkCase kPty{"pty", {}, 284, "", true};
const LinkCase kUsb{"usb", {"--usb"}, 299, "0", false, false, Keeps::LateReplies};
const LinkCase kLpt{"lpt", {"--lpt", "378"}, 291, "888", false, false, Keeps::LateReplies};
const LinkCase kCard{"card", {"--card", "5:100"}, 286, "65535", false, true, Keeps::LateReplies};
const LinkCase kCardPort{"cardport", {"--card-port", "5:100"}, 286, "65535", false, true, Keeps::LateReplies};
const LinkCase kLptPort{"lptport", {"--lpt-port", "378"}, 289, "888", false, true, Keeps::LateReplies};
const LinkCase kSharedMemory{"shared memory", {}, 0, ""};
// The port in EPP mode, whose peripheral offers the nibble mode only.
const LinkCase kLptPortNibbleOnly{"lptport, nibble mode only", {"--lpt-port", "378", "--lpt-modes", "nibble"}, 289,
                                  "888"};

// Each link's work in three cases, which the test run gives entries of their
// own: each waits out the time-out several times over.
TEST_P(StalledWork, ReadFillOverTcp) { stallEachWork(kTcp, kReadFill); }
TEST_P(StalledWork, WriteLoadOverTcp) { stallEachWork(kTcp, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverTcp) { stallEachWork(kTcp, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverTcp) { stallAgain(kTcp); }
TEST_P(StalledWork, ARawBlockCutOffOverTcp) { rawBlockCutOff(kTcp, CutOff::InADownloadFrame); }
TEST_P(StalledWork, ReadFillOverPty) { stallEachWork(kPty, kReadFill); }
TEST_P(StalledWork, WriteLoadOverPty) { stallEachWork(kPty, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverPty) { stallEachWork(kPty, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverPty) { stallAgain(kPty); }
TEST_P(StalledWork, ARawBlockCutOffOverPty) {
    rawBlockCutOff(kPty, CutOff::InManyFrames);
    rawBlockCutOff(kPty, CutOff::InADownloadFrame);
}
TEST_P(StalledWork, ReadFillOverUsb) { stallEachWork(kUsb, kReadFill); }
TEST_P(StalledWork, WriteLoadOverUsb) { stallEachWork(kUsb, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverUsb) { stallEachWork(kUsb, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverUsb) { stallAgain(kUsb); }
TEST_P(StalledWork, ReadFillOverLpt) { stallEachWork(kLpt, kReadFill); }
TEST_P(StalledWork, WriteLoadOverLpt) { stallEachWork(kLpt, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverLpt) { stallEachWork(kLpt, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverLpt) { stallAgain(kLpt); }
TEST_P(StalledWork, ReadFillOverCard) { stallEachWork(kCard, kReadFill); }
TEST_P(StalledWork, WriteLoadOverCard) { stallEachWork(kCard, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverCard) { stallEachWork(kCard, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverCard) {
    stallAgain(kCard);
    receiveWithNothingOwed(kCard);
}
TEST_P(StalledWork, ReadFillOverCardPort) { stallEachWork(kCardPort, kReadFill); }
TEST_P(StalledWork, WriteLoadOverCardPort) { stallEachWork(kCardPort, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverCardPort) { stallEachWork(kCardPort, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverCardPort) {
    stallAgain(kCardPort);
    receiveWithNothingOwed(kCardPort);
}
TEST_P(StalledWork, ReadFillOverLptPort) { stallEachWork(kLptPort, kReadFill); }
TEST_P(StalledWork, WriteLoadOverLptPort) { stallEachWork(kLptPort, kWriteLoad); }
TEST_P(StalledWork, UploadRawBlockOverLptPort) { stallEachWork(kLptPort, kUploadRawBlock); }
TEST_P(StalledWork, StalledAgainOverLptPort) {
    stallAgain(kLptPort);
    refusedMode(kLptPortNibbleOnly);
}

// A target silent through three calls, then going on; and over the serial
// line two large reads stalled a moment apart; over the links that hold the
// target's late replies, two uploads in a row stalled.
TEST_P(StalledWork, SilentThroughThreeCallsOverTcp) { silentThroughCalls(kTcp, 3); }
TEST_P(StalledWork, SilentThroughCallsThenStalledTwiceOverPty) {
    silentThroughCalls(kPty, 3);
    std::vector<std::uint8_t> bytes(kLarge);
    stalledTwice(kPty, "two large reads", [&] { IN1_Get_MemNC(kLargeAt, kLarge, bytes.data()); }, 200ms);
}
TEST_P(StalledWork, SilentThroughThreeCallsOverUsb) { silentThroughCalls(kUsb, 3); }
TEST_P(StalledWork, SilentThroughThreeCallsOverLpt) { silentThroughCalls(kLpt, 3); }
TEST_P(StalledWork, SilentThroughCallsThenStalledTwiceOverCard) {
    silentThroughCalls(kCard, 3);
    stalledTwice(kCard, "two uploads", [this] { uploadAll(); }, 0ms);
}
TEST_P(StalledWork, SilentThroughCallsThenStalledTwiceOverCardPort) {
    silentThroughCalls(kCardPort, 3);
    stalledTwice(kCardPort, "two uploads", [this] { uploadAll(); }, 0ms);
}
TEST_P(StalledWork, SilentThroughCallsThenStalledTwiceOverLptPort) {
    silentThroughCalls(kLptPort, 3);
    stalledTwice(kLptPort, "two uploads", [this] { uploadAll(); }, 0ms);
}

TEST_P(StalledWork, ACallWhileTheTargetStillStandsStillWaitsOneTimeOut) {
    for (const LinkCase* link : {&kUsb, &kLpt, &kCard, &kCardPort, &kLptPort}) {
        SCOPED_TRACE(link->name);
        callWhileStillSilent(*link);
        IN1_Dis_Connect();
        auto& target = core::control::targetControl().link();
        if (target.isOpen()) target.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, StalledWork, ::testing::Values(Link::Tcp), linkName);

class StalledSharedMemoryWork : public StalledWork {};
TEST_P(StalledSharedMemoryWork, ReadFillOverSharedMemory) { stallEachWork(kSharedMemory, kReadFill); }
TEST_P(StalledSharedMemoryWork, WriteLoadOverSharedMemory) { stallEachWork(kSharedMemory, kWriteLoad); }
TEST_P(StalledSharedMemoryWork, UploadRawBlockOverSharedMemory) { stallEachWork(kSharedMemory, kUploadRawBlock); }
TEST_P(StalledSharedMemoryWork, SilentThroughThreeCallsOverSharedMemory) { silentThroughCalls(kSharedMemory, 3); }
TEST_P(StalledSharedMemoryWork, StalledAgainOverSharedMemory) { stallAgain(kSharedMemory); }
TEST_P(StalledSharedMemoryWork, ACallWhileTheTargetStillStandsStillWaitsOneTimeOut) {
    callWhileStillSilent(kSharedMemory);
}
INSTANTIATE_TEST_SUITE_P(Links, StalledSharedMemoryWork, ::testing::Values(Link::SharedMemory), linkName);

}  // namespace stalled_work
}  // namespace
}  // namespace qel::test

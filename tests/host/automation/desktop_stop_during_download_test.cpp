// A person's desktop (offscreen, its real progress box) over qelvarsim: one
// client downloads 5 MiB (a load of the big program), or uploads the first
// MiB of its block to a file through a command line, and another client's Stop_exe
// comes a little later each round, 10 ms apart (or a fortieth of the work
// where it takes longer, as under a sanitizer), from the start of the work
// to past its end. Each Stop_exe is answered; the work ends
// soon after it, cancelled or complete and whole; and the program counter
// and a read are answered after every round, each with its own answer (as
// after the work alone): the link is in step.
// A load's last round gives its Stop_exe once the load downloads (its
// records wait at the slowed simulator): the load ends cancelled, its
// block's end not downloaded. An upload's last rounds, one a command (uploadmot, uploadhex),
// do the same with the simulator held still from before the command, so
// that the upload's first read waits for it: the upload ends cancelled,
// its file without a termination record.
#include "core/api/link_time_out.h"
#include "tests/host/automation/person_desktop_fixture.h"
#include "tests/support/slowed_process.h"
#include "tests/support/tcp_listening.h"
#include "tests/support/time_scale.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDelayStep = 10ms;
// At most about this many rounds within the work: a round lasts about as
// long as the work does, so a slower build (a sanitizer's) would otherwise
// take rounds times longer as many times.
constexpr int kRoundsInTheWork = 40;
// The upload's range: the first MiB of the block, a third of a second's
// work, so that its rounds are as many as the load's.
constexpr std::size_t kUploadSize = std::size_t(1) << 20;
// Past the end of the work, a few rounds find nothing under way.
constexpr int kRoundsPastTheEnd = 4;
// What Check_run answers while work owns the target.
constexpr int kWorkUnderWay = 260;
// The bytes at the block's end that a cancelled load must leave alone.
constexpr int kTailBytes = 16;
// The simulator slowed while a load's STOP is placed: a few milliseconds of
// every tenth of a second.
constexpr auto kSlowedRunning = 5ms;
constexpr auto kSlowedStopped = 100ms;
// Bytes waiting at the simulator that only the download's records make up.
constexpr long kRecordsWaiting = 16 * 1024;

using qel::test::scaled;

// How long a call may take before it counts as never answered: past the
// link's time-out (the product's default) that a reply the simulator does
// not send in time runs out first, and past the ten seconds a busy machine
// has been seen to leave the desktop and the simulator waiting for a
// processor.
constexpr auto kUnanswered = std::chrono::seconds(core::kLinkTimeOutDefault) + 10s;

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The last record of a file: an upload that completed ends with its
// termination record (S7, S8 or S9; HEX type 01).
std::string lastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty() && line != "\r") last = line;
    }
    return last;
}

bool terminationRecord(const std::string& line) {
    return (line.size() > 2 && line[0] == 'S' && line[1] >= '7' && line[1] <= '9') || line == ":00000001FF";
}

// The upload commands and their files' extensions.
struct UploadCommand {
    const char* command;
    const char* extension;
};
constexpr UploadCommand kUploadMot{"uploadmot", ".mot"};
constexpr UploadCommand kUploadHex{"uploadhex", ".hex"};

class DesktopStopDuringDownloadTest : public PersonDesktopTest {
protected:
    enum class Work { Load, Upload };

    // Sends the work and gives its request's id; an upload goes to a file
    // of its own each round.
    int start(SocketClient& worker, Work work, int round, UploadCommand upload = kUploadMot) {
        if (work == Work::Load) return worker.send("LoadFile", {QString::fromStdString(big_.string()), 4});
        upload_ = folder_.path() / ("block-" + std::to_string(round) + upload.extension);
        char line[256];
        std::snprintf(line, sizeof line, "%s %X,%X,%s", upload.command, unsigned(kBlockAddress),
                      unsigned(kBlockAddress + kUploadSize - 1), upload_.c_str());
        return worker.send("Cmd_parse", {line});
    }

    // Whole when it succeeded: the block's ends on the target, or the
    // file's termination record.
    void expectWholeWhenDone(SocketClient& checker, Work work, const QJsonObject& reply) {
        if (ret(reply) != 1) return;
        if (work == Work::Upload) {
            const std::string last = lastLine(upload_);
            EXPECT_TRUE(terminationRecord(last)) << "the upload said done and is cut short: " << last;
            return;
        }
        const int tail = int(kBlockSize) - 16;
        const QJsonObject head = checker.call("Get_Mem_Array", {int(kBlockAddress), 16, 1}, scaled(kUnanswered));
        const QJsonObject end = checker.call("Get_Mem_Array", {int(kBlockAddress) + tail, 16, 1}, scaled(kUnanswered));
        EXPECT_EQ(head.value("out").toObject().value("values").toArray(), blockBytes(0, 16));
        EXPECT_EQ(end.value("out").toObject().value("values").toArray(), blockBytes(std::size_t(tail), 16));
    }

    // What the program counter and a read answer while the link is in
    // step; taken after the work ran whole.
    struct InStep {
        int pc = -1;
        QJsonArray bytes;
        // What the two calls answered, for a failure's message.
        std::string said;
    };
    InStep inStepAnswers(SocketClient& checker) {
        const auto asked = Clock::now();
        const QJsonObject pc = checker.call("Get_PC", {}, scaled(kUnanswered));
        // Recorded, not bounded: a link that waited out its time-out after
        // the stopped work shows here as a second count of several seconds.
        slowestGetPc_ = std::max(slowestGetPc_, since(asked));
        const QJsonObject read = checker.call("Get_Mem_Array", {0x400, 16, 1}, scaled(kUnanswered));
        const auto text = [](const QJsonObject& reply) {
            if (reply.isEmpty()) return std::string("no answer");
            return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
        };
        return {pc.value("hr").toInt(-1) == 0 ? pc.value("out").toObject().value("pc").toInt(-1) : -1,
                read.value("out").toObject().value("values").toArray(),
                "Get_PC: " + text(pc) + "; Get_Mem_Array: " + text(read) + "; " + lastErr()};
    }

    // The link is in step: the program counter and a read are answered,
    // each with its own answer, not one left over from the work. (How soon
    // is the machine's: a busy one holds a call for seconds at times.)
    void expectInStep(SocketClient& checker) {
        const InStep now = inStepAnswers(checker);
        EXPECT_EQ(now.pc, inStep_.pc) << "Get_PC failed or answered another command's reply: " << now.said;
        EXPECT_EQ(now.bytes, inStep_.bytes) << "the read failed or answered another command's reply: " << now.said;
    }

    // Waits, asking Check_run, until the work owns the target; false when
    // it never does within the time.
    static bool seenUnderWay(SocketClient& asker) {
        const auto until = Clock::now() + scaled(20s);
        while (Clock::now() < until) {
            const QJsonObject run = asker.call("Check_run", {}, scaled(kUnanswered));
            if (run.value("out").toObject().value("state").toInt() == kWorkUnderWay) return true;
        }
        return false;
    }

    // Waits until the load downloads: the simulator, slowed, has not yet
    // read the records the load sent it, more bytes than anything the load
    // sends before its records. False when that never comes within the time.
    bool downloadSeen() const {
        const int port = sim_->tcpPort().value_or(0);
        const auto until = Clock::now() + scaled(60s);
        while (Clock::now() < until) {
            if (qel::test::tcpReceiveQueue(port) >= kRecordsWaiting) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // A Stop_exe given to a load while it downloads cancels it: the call
    // answers 0 and the block's last bytes, cleared first, stay clear. The
    // simulator is slowed until the STOP is in, so that the download is
    // still going when it comes.
    void expectAStopCancelsTheLoadUnderWay(SocketClient& worker, SocketClient& stopper, SocketClient& checker,
                                           int round) {
        SCOPED_TRACE("Stop_exe once the load downloads");
        const int tail = int(kBlockAddress + kBlockSize) - kTailBytes;
        ASSERT_EQ(ret(checker.call("Fill", {tail, kTailBytes, 1, 0}, scaled(kUnanswered))), 1) << lastErr();
        std::optional<qel::test::SlowedProcess> slowed(std::in_place, sim_->pid(), kSlowedRunning, kSlowedStopped);
        const int id = start(worker, Work::Load, round);
        ASSERT_TRUE(downloadSeen()) << "the load never sent its records to the simulator";
        // Served in the poll that reads it, so bound to the load while it
        // downloads. Its answer waits for the load to end, which waits for
        // the simulator to answer what was sent before the STOP: slowed on
        // a busy machine, that can take longer than any wait.
        const int stop = stopper.send("Stop_exe");
        ASSERT_TRUE(takenWithin(stopper, scaled(10s))) << "the desktop never read the Stop_exe";
        slowed.reset();
        EXPECT_TRUE(answered(stopper.reply(stop, scaled(kUnanswered)))) << "Stop_exe unanswered " << lastErr();
        const QJsonObject reply = worker.reply(id, scaled(20s));
        ASSERT_TRUE(answered(reply)) << "the load never ended " << lastErr();
        EXPECT_EQ(ret(reply), 0) << "the STOP did not cancel the download it was given to";
        QJsonArray cleared;
        for (int i = 0; i < kTailBytes; ++i) cleared.append(0);
        const QJsonObject end = checker.call("Get_Mem_Array", {tail, kTailBytes, 1}, scaled(kUnanswered));
        EXPECT_EQ(end.value("out").toObject().value("values").toArray(), cleared)
            << "the stopped load downloaded its block to the end";
        expectInStep(checker);
    }

    // Waits until the upload has made its file, which it does just before
    // its first read; false when it never does within the time.
    bool fileMade() const {
        const auto until = Clock::now() + scaled(20s);
        while (Clock::now() < until) {
            if (std::filesystem::exists(upload_)) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // A Stop_exe given to an upload under way cancels it: the call answers 0
    // and the file has no termination record, so no one takes it for a whole
    // upload. The simulator is held still until the desktop has read the
    // STOP, so that the upload cannot end before it; its answer comes once
    // the upload has ended on it.
    void expectAStopCancelsTheUploadUnderWay(SocketClient& worker, SocketClient& stopper, SocketClient& checker,
                                             int round, UploadCommand upload) {
        SCOPED_TRACE(std::string("Stop_exe once the upload is under way: ") + upload.command);
        std::optional<qel::test::HeldProcess> held(std::in_place, sim_->pid());
        const int id = start(worker, Work::Upload, round, upload);
        ASSERT_TRUE(fileMade()) << "the upload never made " << upload_;
        ASSERT_TRUE(seenUnderWay(stopper)) << "Check_run never answered " << kWorkUnderWay << " during the upload";
        const int stop = stopper.send("Stop_exe");
        ASSERT_TRUE(takenWithin(stopper, scaled(10s))) << "the desktop never read the Stop_exe";
        held.reset();
        EXPECT_TRUE(answered(stopper.reply(stop, scaled(20s)))) << "Stop_exe unanswered " << lastErr();
        const QJsonObject reply = worker.reply(id, scaled(20s));
        ASSERT_TRUE(answered(reply)) << "the upload never ended " << lastErr();
        EXPECT_EQ(ret(reply), 0) << "the STOP did not cancel the upload it was given to";
        const std::string last = lastLine(upload_);
        EXPECT_FALSE(terminationRecord(last)) << "the stopped upload's file ends as a whole one: " << last;
        expectInStep(checker);
    }

    void stopAtEveryDelay(Work work) {
        big_ = bigProgram();
        if (big_.empty()) FAIL() << "objcopy or gcc -m32 is not usable here";
        SocketClient worker(socket_, scaled(30s));
        SocketClient stopper(socket_);
        SocketClient checker(socket_);
        ASSERT_TRUE(worker.connected() && stopper.connected() && checker.connected()) << lastErr();
        // The upload reads the block a load put there; the first round of
        // each is timed whole, without a stop.
        if (work == Work::Upload) {
            ASSERT_EQ(ret(worker.call("LoadFile", {QString::fromStdString(big_.string()), 4}, scaled(120s))), 1);
        }
        const auto timed = Clock::now();
        const QJsonObject whole = worker.reply(start(worker, work, 0), scaled(120s));
        const auto length = since(timed);
        ASSERT_EQ(ret(whole), 1) << "the work alone failed " << lastErr();
        inStep_ = inStepAnswers(checker);
        ASSERT_GE(inStep_.pc, 0) << "Get_PC failed after the work alone";
        ASSERT_EQ(inStep_.bytes.size(), 16) << "the read failed after the work alone";
        RecordProperty("work_ms", int(length.count()));
        const auto step = std::max<std::chrono::milliseconds>(kDelayStep, length / kRoundsInTheWork);

        int round = 1;
        int cancelled = 0;
        auto slowestStop = 0ms;
        for (auto delay = 0ms; delay <= length + kRoundsPastTheEnd * step; delay += step, ++round) {
            SCOPED_TRACE("Stop_exe " + std::to_string(delay.count()) + " ms after the request");
            const int id = start(worker, work, round);
            std::this_thread::sleep_for(delay);
            const auto asked = Clock::now();
            const QJsonObject stop = stopper.call("Stop_exe", {}, scaled(kUnanswered));
            // Answered within the call's wait, which only a hang outlasts. How
            // soon is the machine's: on a starved one the simulator answers
            // the STOP that a round given after the work sends, and the
            // desktop reaches its next pump, as late as they are run.
            EXPECT_TRUE(answered(stop)) << "Stop_exe unanswered " << lastErr();
            slowestStop = std::max(slowestStop, since(asked));
            const QJsonObject reply = worker.reply(id, scaled(20s));
            ASSERT_TRUE(answered(reply)) << "the work never ended " << lastErr();
            cancelled += ret(reply) == 1 ? 0 : 1;
            expectWholeWhenDone(checker, work, reply);
            expectInStep(checker);
            if (HasFailure()) return;
        }
        RecordProperty("rounds", round - 1);
        RecordProperty("cancelled", cancelled);
        RecordProperty("slowest_stop_ms", int(slowestStop.count()));
        RecordProperty("slowest_get_pc_ms", int(slowestGetPc_.count()));
        if (work == Work::Load) expectAStopCancelsTheLoadUnderWay(worker, stopper, checker, round);
        if (work == Work::Upload) {
            expectAStopCancelsTheUploadUnderWay(worker, stopper, checker, round, kUploadMot);
            expectAStopCancelsTheUploadUnderWay(worker, stopper, checker, round + 1, kUploadHex);
        }
    }

    std::filesystem::path big_;
    std::filesystem::path upload_;
    InStep inStep_;
    std::chrono::milliseconds slowestGetPc_{0};
};

TEST_F(DesktopStopDuringDownloadTest, AStopAtAnyMomentOfALoadIsAnsweredAndLeavesTheLinkInStep) {
    stopAtEveryDelay(Work::Load);
}

TEST_F(DesktopStopDuringDownloadTest, AStopAtAnyMomentOfAnUploadIsAnsweredAndLeavesTheLinkInStep) {
    stopAtEveryDelay(Work::Upload);
}

}  // namespace
}  // namespace qel::host::automation::test

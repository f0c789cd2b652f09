// The synchronisation mark after a refused download: our "!" is answered
// "!" by the monitor once all it owed before has gone. A monitor that gives
// no answer costs the wait of one time-out and nothing more; one that
// answers late has that "!" taken as the answer wherever it arrives, never
// as a refusal of a later frame.
#include "core/loaders/load_target.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "monitor_fixture.h"
#include "reply_bytes.h"
#include "protocol_monitor.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace qel::core::monitor::test {
namespace {

namespace modes = loaders::download_modes;

// The monitor answers each frame it received whole, in order: the
// download's begin "(0)", the download frame as `downloadAnswer` says, a
// reset vector read with the number of the frame it answers.
std::string syncReply(std::size_t received, const std::string& frame, const std::string& downloadAnswer) {
    if (frame == "0B") return "(0)";
    if (frame.starts_with("41")) return probeAnswer(static_cast<unsigned>(std::stoul(frame.substr(9), nullptr, 16)));
    if (frame.starts_with("0B")) return downloadAnswer;
    char reply[16];
    std::snprintf(reply, sizeof reply, "(0%06zX)", received);
    return reply;
}

class SyncMark : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        peer.usualReply = [this](std::size_t received, const std::string& frame) {
            return syncReply(received, frame, downloadAnswer);
        };
        peer.setMarkReading(ScriptedMonitor::MarkReading::Answers);
        peer.setReadsDownloadData(true);
        monitor().context.protocol.setLink(&peer);
        // The monitor's clock is the protocol's.
        monitor().context.protocol.setTicks({[this] { return peer.time; }, [this] { ++peer.time; }});
    }

    // The bare "!"s the host sent (a data byte 0x21 travels escaped).
    std::size_t marksSent() const {
        std::size_t marks = 0;
        for (const auto& block : peer.sent)
            marks += static_cast<std::size_t>(std::count(block.begin(), block.end(), '!'));
        return marks;
    }

    // Begin, one record and the end of a download the monitor refuses "o".
    void refusedDownload() {
        downloadAnswer = "(o)";
        auto& target = loaders::loadTarget();
        const std::uint8_t bytes[] = {1, 2, 0x21, 4};
        ASSERT_EQ(target.download(0, {}, modes::kBegin), '0') << error();
        ASSERT_EQ(target.download(0x1000, bytes, modes::kRecord), '0') << error();
        ASSERT_EQ(target.download(0, {}, modes::kEnd), 'o') << error();
        ASSERT_EQ(error(), 16356u);
    }

    // The reset vector read answers with the number of the frame it answers.
    // The frames before it count the probes that proved the link, if any.
    void expectOwnReply() {
        std::uint32_t value = 0;
        EXPECT_EQ(in3_cmd_1F(&value, '1'), '0') << error();
        EXPECT_EQ(value, peer.received());
    }

    ProtocolMonitor peer;
    std::string downloadAnswer = "(0)";
};

TEST_F(SyncMark, AnsweredPromptlyAfterARefusedDownloadAndKeepsTheRefusal) {
    refusedDownload();
    if (HasFatalFailure()) return;
    const std::size_t before = peer.timeOuts;
    loaders::loadTarget().resynchronise();
    EXPECT_EQ(marksSent(), 1u);
    EXPECT_EQ(peer.sent.back(), "!");
    EXPECT_EQ(peer.timeOuts, before) << "the answer to the mark was waited for past it";
    EXPECT_EQ(error(), 16356u) << "the download's error was not kept";
    expectOwnReply();
    EXPECT_EQ(peer.timeOuts, before);
}

TEST_F(SyncMark, AMonitorThatNeverAnswersCostsOneSilenceAndNotTheLink) {
    peer.setMarkReading(ScriptedMonitor::MarkReading::Ignores);
    refusedDownload();
    if (HasFatalFailure()) return;
    const std::size_t before = peer.timeOuts;
    loaders::loadTarget().resynchronise();
    EXPECT_EQ(marksSent(), 1u);
    EXPECT_EQ(peer.timeOuts, before + 1);
    EXPECT_EQ(error(), 16356u);
    // The next commands are answered right at once.
    expectOwnReply();
    expectOwnReply();
    EXPECT_EQ(peer.timeOuts, before + 1);
    EXPECT_EQ(marksSent(), 1u);
}

TEST_F(SyncMark, ALateAnswerIsNoRefusalOfALaterFrame) {
    refusedDownload();
    if (HasFatalFailure()) return;
    peer.stall();
    const std::size_t before = peer.timeOuts;
    loaders::loadTarget().resynchronise();
    EXPECT_EQ(peer.timeOuts, before + 1);
    // The monitor goes on: its answer lies in front of the next reply.
    peer.goOn();
    expectOwnReply();
    expectOwnReply();
    EXPECT_EQ(marksSent(), 1u) << "the late answer was taken as a refusal and answered";
    EXPECT_EQ(peer.timeOuts, before + 1);
}

// Frames whose sends failed (all of them may have gone) owe nothing once the
// monitor has answered the mark; a mark whose send failed as well is not
// waited for: the next frames go without a wait.
TEST_F(SyncMark, FramesTheMonitorNeverAnsweredAreOwedNothingAfterTheAnswer) {
    peer.failSends = true;
    std::uint32_t value = 0;
    ASSERT_EQ(in3_cmd_1F(&value, '1'), '{');
    ASSERT_EQ(in3_cmd_1F(&value, '1'), '{');
    peer.failSends = false;
    in3_send_command(code::kResetVector);
    ASSERT_EQ(in3_send_bin_init(), 1) << error();
    const std::size_t before = peer.timeOuts;
    EXPECT_EQ(in3_receive_bin_init(), 1) << error();
    expectOwnReply();
    expectOwnReply();
    EXPECT_EQ(peer.timeOuts, before) << "a frame or a mark that never went was still waited for";
}

// A mark of the binary channel whose send failed may not have gone: the
// answer to the next mark, which did go, is the answer to every mark that
// surely went, and the wait ends with it rather than at a silence.
TEST_F(SyncMark, AMarkWhoseSendFailedIsNotWaitedForBesideOneThatWent) {
    in3_send_command(code::kResetVector);
    peer.failSends = true;
    in3_send_bin_init();
    peer.failSends = false;
    ASSERT_EQ(marksSent(), 0u) << "the failed send went in part";
    in3_send_command(code::kResetVector);
    ASSERT_EQ(in3_send_bin_init(), 1) << error();
    const std::size_t before = peer.timeOuts;
    EXPECT_EQ(in3_receive_bin_init(), 1) << error();
    EXPECT_EQ(peer.timeOuts, before) << "the mark that never went was waited for";
    expectOwnReply();
    EXPECT_EQ(peer.timeOuts, before);
}

// A download frame whose send failed right after an escape: the monitor
// holds the frame in part, and would take a bare "!" for the byte escaped.
// The mark that brings the link in step has a space before it, which ends
// the pair: the "!" ends the frame, and the next command gets its own reply
// at once.
TEST_F(SyncMark, AMarkAfterASendCutInAnEscapePairEndsTheFrame) {
    auto& target = loaders::loadTarget();
    ASSERT_EQ(target.download(0, {}, modes::kBegin), '0') << error();
    const std::uint8_t bytes[] = {1, 2, 0x21, 4};
    ASSERT_EQ(target.download(0x1000, bytes, modes::kRecord), '0') << error();
    // "(0B", the address and count digits, two bytes, then the escape.
    peer.failSends = true;
    peer.failedSendsGo = 3 + 6 + 4 + 2 + 1;
    EXPECT_NE(target.download(0, {}, modes::kEnd), '0');
    peer.failSends = false;
    const std::size_t before = peer.timeOuts;
    expectOwnReply();
    EXPECT_EQ(peer.timeOuts, before) << "the mark was taken as the byte escaped";
}

// A "!" put into a binary frame drops that frame and is the mark as well:
// its answer is no refusal of the next frame.
TEST_F(SyncMark, AMarkInsideAFrameIsAnsweredAsTheMark) {
    in3_send_command(code::kMonitorDownload);
    ASSERT_EQ(in3_send_bin_action(), 1) << error();
    const std::uint8_t record[] = {0x10, 0x21, 0x28};
    ASSERT_EQ(in3_put_hex_data(0x2000, sizeof record, record), 1) << error();
    ASSERT_EQ(in3_send_bin_char('!', nullptr), 1) << error();
    const std::size_t before = peer.timeOuts;
    const std::size_t sentBefore = peer.sent.size();
    expectOwnReply();
    expectOwnReply();
    // The frame given up leaves the link in doubt: the next command proves
    // it in step with a probe; no answer is answered.
    EXPECT_EQ(std::vector<std::string>(peer.sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), peer.sent.end()),
              (std::vector<std::string>{" !" + probeFrame(), "(1F)", "(1F)"}))
        << "a mark's answer was taken as a refusal and answered";
    EXPECT_EQ(peer.timeOuts, before);
}

// A peer that floods the link with anything but "!" is no monitor: the wait
// for the answer ends after as many characters as a monitor might owe.
TEST_F(SyncMark, TheWaitForTheAnswerIsBoundedInLength) {
    peer.setMarkReading(ScriptedMonitor::MarkReading::Ignores);
    peer.send(std::string(MonitorProtocol::kMostOwed, 'x') + "!");
    in3_send_command(code::kResetVector);
    ASSERT_EQ(in3_send_bin_init(), 1) << error();
    EXPECT_EQ(in3_receive_bin_init(), 0);
    EXPECT_EQ(error(), 16007u);
}

}  // namespace
}  // namespace qel::core::monitor::test

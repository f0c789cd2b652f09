// Long writes of target memory against qelvarsim: a STOP given between two
// of their exchanges (as a client's Stop_exe served by the pump is) ends
// them with an error that says how far they got, and the target holds
// exactly that part; a 4-byte fill written piece by piece leaves the same
// bytes as ever at every alignment.
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor_link.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "tests/support/target_fixture.h"

#include <functional>

namespace qel::test {
namespace {

using core::errorState;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kArea = 0x300000;
constexpr std::uint32_t kWriteStopped = 16390;

// Delivers a STOP, as a client's Stop_exe served by the pump would be, at
// its first pass.
class StoppingPump final : public win::MessagePump {
public:
    void pumpPending() override {
        if (stopped_) return;
        stopped_ = true;
        const win::EventDelivery delivery;
        stopAnswer_ = IN1_Stop_exe();
    }
    bool queueEmpty() const override { return stopped_; }
    int stopAnswer() const { return stopAnswer_; }

private:
    bool stopped_ = false;
    int stopAnswer_ = -1;
};

// A link whose every reply is there at once: nothing is delivered while it
// waits, as over a fast link where no wait gets past its first look.
class QuietLink final : public core::monitor::MonitorLink {
public:
    explicit QuietLink(core::monitor::MonitorLink& inner) : inner_(inner) {}
    bool isOpen() override { return inner_.isOpen(); }
    bool sendBlock(std::span<const char> data) override {
        return still([&] { return inner_.sendBlock(data); });
    }
    bool receiveBlock(std::span<char> buffer) override {
        return still([&] { return inner_.receiveBlock(buffer); });
    }
    std::int32_t dataSize() override { return inner_.dataSize(); }
    std::uint32_t lastError() override { return inner_.lastError(); }
    bool setTimeOut(std::int32_t seconds) override { return inner_.setTimeOut(seconds); }
    std::int32_t timeOut() override { return inner_.timeOut(); }

private:
    template <typename Call>
    bool still(Call call) {
        win::MessagePump& outer = win::messagePump();
        win::setMessagePump(&still_);
        const bool done = call();
        win::setMessagePump(&outer);
        return done;
    }
    class StillPump final : public win::MessagePump {
    public:
        void pumpPending() override {}
        bool queueEmpty() const override { return true; }
    };
    core::monitor::MonitorLink& inner_;
    StillPump still_;
};

class LongWriteTest : public TargetTest {
protected:
    // Runs the write with the stopping pump installed; its result.
    int withAStop(const std::function<int()>& write) {
        win::setMessagePump(&pump_);
        const int result = write();
        win::setMessagePump(nullptr);
        return result;
    }

    // The write ended on the STOP, after `done` of `total` bytes as its error
    // says; gives `done`.
    std::uint32_t stoppedAfter(int result, std::uint32_t total) {
        EXPECT_EQ(pump_.stopAnswer(), 1) << "the STOP was not answered";
        EXPECT_EQ(result, 0) << "the write did not take the STOP";
        EXPECT_EQ(errorState().error(), kWriteStopped);
        EXPECT_EQ(errorState().value(1), total);
        const std::uint32_t done = errorState().value(0);
        EXPECT_LT(done, total);
        return done;
    }

    // The target's bytes, read in pieces a single read may take.
    Bytes held(std::uint32_t address, std::uint32_t count) {
        Bytes out;
        for (std::uint32_t at = 0; at < count; at += 0x8000) {
            const Bytes piece = peek(address + at, std::min<std::uint32_t>(0x8000, count - at));
            out.insert(out.end(), piece.begin(), piece.end());
        }
        return out;
    }

    StoppingPump pump_;
};

std::uint8_t valueByte(std::uint32_t i) { return std::uint8_t(i % 251 + 1); }
std::uint8_t patternByte(std::uint32_t i) { return std::uint8_t(0x11 * (i % 4 + 1)); }

TEST_P(LongWriteTest, AStopEndsAValueArrayBetweenTwoValues) {
    ASSERT_TRUE(connect({}));
    constexpr std::uint32_t kCount = 16000;
    constexpr std::uint32_t kSize = 2;
    std::vector<std::uint32_t> values(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) values[i] = valueByte(2 * i) | (valueByte(2 * i + 1) << 8);
    ASSERT_EQ(IN1_Fill(kArea, kArea + kCount * kSize - 1, 0, 1), 1);
    const int result = withAStop([&] { return IN1_Put_Mem_Endian(kArea, kCount, kSize, values.data()); });
    const std::uint32_t done = stoppedAfter(result, kCount * kSize);
    EXPECT_EQ(done % kSize, 0u) << "a value was written in part";
    const Bytes after = held(kArea, kCount * kSize);
    for (std::uint32_t i = 0; i < kCount * kSize; ++i) {
        ASSERT_EQ(after[i], i < done ? valueByte(i) : 0) << "at byte " << i << " of " << done << " written";
    }
    // Stopped is stopped: nothing runs, and the next write is whole.
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 261);
    ASSERT_EQ(IN1_Put_Mem_Endian(kArea, 4, kSize, values.data()), 1);
}

TEST_P(LongWriteTest, AStopEndsAByteStringBetweenTwoBytes) {
    ASSERT_TRUE(connect({}));
    constexpr std::uint32_t kCount = 32000;
    Bytes data(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) data[i] = valueByte(i);
    ASSERT_EQ(IN1_Fill(kArea, kArea + kCount - 1, 0, 1), 1);
    const int result = withAStop([&] { return IN1_Put_Mem(kArea, kCount, data.data()); });
    const std::uint32_t done = stoppedAfter(result, kCount);
    const Bytes after = held(kArea, kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(after[i], i < done ? data[i] : 0) << "at byte " << i << " of " << done << " written";
    }
}

TEST_P(LongWriteTest, AStopEndsAFourByteFillBetweenTwoWholePieces) {
    ASSERT_TRUE(connect({}));
    constexpr std::uint32_t kBytes = 256 * 1024;
    ASSERT_EQ(IN1_Fill(kArea, kArea + kBytes + 15, 0, 1), 1);
    const int result = withAStop([&] { return IN1_Fill(kArea, kArea + kBytes - 1, 0x44332211, 4); });
    const std::uint32_t done = stoppedAfter(result, kBytes);
    EXPECT_GT(done, 0u);
    const Bytes after = held(kArea, kBytes + 16);
    ASSERT_EQ(after.size(), kBytes + 16);
    for (std::uint32_t i = 0; i < kBytes + 16; ++i) {
        ASSERT_EQ(after[i], i < done ? patternByte(i) : 0) << "at byte " << i << " of " << done << " written";
    }
}

// Over a link that never waits the write itself serves the windows and the
// clients: the STOP they give is taken.
TEST_P(LongWriteTest, AWriteOverALinkThatNeverWaitsServesAndTakesAStop) {
    ASSERT_TRUE(connect({}));
    constexpr std::uint32_t kCount = 16000;
    std::vector<std::uint32_t> values(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) values[i] = valueByte(i);
    auto& protocol = core::control::targetControl().monitor().context.protocol;
    QuietLink quiet(protocol.link());
    protocol.setLink(&quiet);
    const int result = withAStop([&] { return IN1_Put_Mem_Endian(kArea, kCount, 1, values.data()); });
    core::control::targetControl().attachLink();
    stoppedAfter(result, kCount);
}

// Across several pieces, from every alignment to every alignment.
TEST_P(LongWriteTest, AFourByteFillOfManyPiecesWritesThePatternAtAnyAlignment) {
    ASSERT_TRUE(connect({}));
    for (std::uint32_t head = 0; head < 4; ++head) {
        for (std::uint32_t tail = 0; tail < 4; ++tail) {
            const std::uint32_t start = kArea + head;
            const std::uint32_t end = kArea + 3 * 1024 + 8 + tail;
            ASSERT_EQ(IN1_Fill(kArea, kArea + 4 * 1024, 0, 1), 1);
            ASSERT_EQ(IN1_Fill(start, end, 0x44332211, 4), 1);
            const Bytes after = peek(kArea, 4 * 1024);
            for (std::uint32_t at = kArea; at < kArea + 4 * 1024; ++at) {
                const std::uint8_t expected = at < start || at > end ? 0 : patternByte(at - start);
                ASSERT_EQ(after[at - kArea], expected) << "filled " << head << " to " << tail << ", at " << at;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LongWriteTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

}  // namespace
}  // namespace qel::test

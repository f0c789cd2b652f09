// Long writes of target memory against qelvarsim: a STOP given between two
// of their exchanges (as a client's Stop_exe served by the pump is) ends
// them with an error that says how far they got, and the target holds
// exactly that part; a 4-byte fill written piece by piece leaves the same
// bytes as ever at every alignment.
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/link/monitor_link.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "tests/support/target_fixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qel::test {
namespace {

using core::errorState;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kArea = 0x300000;
constexpr std::uint32_t kWriteStopped = 16390;

// Delivers a STOP, as a client's Stop_exe served by the pump would be, at
// its first pass (or the first once rearm's `due` says so).
class StoppingPump final : public win::MessagePump {
public:
    void pumpPending() override {
        if (stopped_ || (due_ && !due_())) return;
        stopped_ = true;
        const win::EventDelivery delivery;
        stopAnswer_ = IN1_Stop_exe();
    }
    bool queueEmpty() const override { return stopped_; }
    int stopAnswer() const { return stopAnswer_; }
    // Ready to give a STOP again.
    void rearm(std::function<bool()> due) {
        stopped_ = false;
        due_ = std::move(due);
        stopAnswer_ = -1;
    }

private:
    bool stopped_ = false;
    std::function<bool()> due_;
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

// --- Copies ---

// A link that counts the commands sent over it and takes at least `delay`
// over each: a copy then lasts past the write's serving interval after any
// command of its first few on any machine, so that a STOP given a few
// commands in is served before the copy ends.
class CountingLink final : public core::monitor::MonitorLink {
public:
    CountingLink(core::monitor::MonitorLink& inner, std::chrono::microseconds delay) : inner_(inner), delay_(delay) {}
    bool isOpen() override { return inner_.isOpen(); }
    bool sendBlock(std::span<const char> data) override {
        ++sent_;
        std::this_thread::sleep_for(delay_);
        return inner_.sendBlock(data);
    }
    bool receiveBlock(std::span<char> buffer) override { return inner_.receiveBlock(buffer); }
    std::int32_t dataSize() override { return inner_.dataSize(); }
    std::uint32_t lastError() override { return inner_.lastError(); }
    bool setTimeOut(std::int32_t seconds) override { return inner_.setTimeOut(seconds); }
    std::int32_t timeOut() override { return inner_.timeOut(); }
    std::uint64_t sent() const { return sent_; }

private:
    core::monitor::MonitorLink& inner_;
    const std::chrono::microseconds delay_;
    std::uint64_t sent_ = 0;
};

enum class Mover { Bytes, Words };

struct Copy {
    const char* name;
    Mover mover;
    std::int64_t shift;  // destination - source
    std::uint32_t length;
};

// Source and destination lie in [kCopyArea, kCopyArea + kCopySpan).
constexpr std::uint32_t kCopyArea = 0x400000;
constexpr std::uint32_t kCopySpan = 0x90000;
constexpr std::uint32_t kCopySource = kCopyArea + 0x8000;

class LongMoveTest : public LongWriteTest {
protected:
    // Gives the copy area bytes that differ from their neighbours and from
    // themselves shifted by any amount the cases use: 251 written, then
    // doubled by moves to where nothing overlaps; the bytes it holds.
    Bytes fillCopyArea() {
        Bytes seed(251);
        for (std::uint32_t i = 0; i < seed.size(); ++i) seed[i] = valueByte(i * 7);
        poke(kCopyArea, seed);
        for (std::uint32_t have = 251; have < kCopySpan; have *= 2) {
            const std::uint32_t more = std::min(have, kCopySpan - have);
            EXPECT_EQ(IN1_Move(kCopyArea, kCopyArea + more - 1, kCopyArea + have), 1);
        }
        Bytes area = held(kCopyArea, kCopySpan);
        for (std::uint32_t i = 0; i < kCopySpan; ++i) {
            EXPECT_EQ(area[i], seed[i % 251]) << "the copy area was not laid out, at byte " << i;
            if (area[i] != seed[i % 251]) break;
        }
        return area;
    }

    static int move(const Copy& copy) {
        const std::uint32_t destination = std::uint32_t(std::int64_t(kCopySource) + copy.shift);
        const std::uint32_t end = kCopySource + copy.length - 1;
        return copy.mover == Mover::Bytes ? IN1_Move(kCopySource, end, destination)
                                          : IN1_Move2(kCopySource, end, destination);
    }

    // The area after `copy` wrote `done` bytes of its destination: the first
    // ones, or the last when it ran downwards; each the source's byte as it
    // was before the copy began.
    static Bytes expected(const Bytes& before, const Copy& copy, std::uint32_t done) {
        Bytes after = before;
        const std::int64_t source = kCopySource - kCopyArea;
        const bool downwards = copy.shift > 0 && copy.shift < std::int64_t(copy.length);
        const std::uint32_t from = downwards ? copy.length - done : 0;
        const std::uint32_t to = downwards ? copy.length : done;
        for (std::uint32_t i = from; i < to; ++i)
            after[std::size_t(source + copy.shift + i)] = before[std::size_t(source + i)];
        return after;
    }

    // The source, the destination and a margin around them hold `want`.
    void expectArea(const Bytes& want, const Copy& copy, const std::string& what) {
        constexpr std::int64_t kMargin = 256;
        const std::int64_t source = kCopySource - kCopyArea;
        const std::int64_t first = std::min(source, source + copy.shift) - kMargin;
        const std::int64_t last = std::max(source, source + copy.shift) + copy.length + kMargin;
        ASSERT_GE(first, 0);
        ASSERT_LE(last, std::int64_t(kCopySpan));
        const Bytes after = held(kCopyArea + std::uint32_t(first), std::uint32_t(last - first));
        for (std::int64_t i = first; i < last; ++i) {
            ASSERT_EQ(after[std::size_t(i - first)], want[std::size_t(i)])
                << what << ": at byte " << i - source << " from the source's start";
        }
    }
};

// 32 moves and a few bytes, a millisecond each when stopped. A 16-bit copy
// (an exchange per unit, 50 us each when stopped) downwards takes a STOP
// between two 8 KiB pieces only: one piece and a few bytes, an odd number,
// so that it takes the STOP given during its piece before the bytes over;
// a copy upwards of as many bytes writes two pieces.
constexpr std::uint32_t kByteCopy = 32 * 8192 + 5;
constexpr std::uint32_t kWordCopyDown = 8192 + 5;
constexpr std::uint32_t kWordCopy = 2001;

const Copy kCopies[] = {
    {"BytesUp", Mover::Bytes, kByteCopy + 1, kByteCopy},
    {"BytesUpOverItself", Mover::Bytes, -3001, kByteCopy},
    {"BytesDownOverItself", Mover::Bytes, 3001, kByteCopy},
    {"WordsUpToAnOddPlace", Mover::Words, kWordCopyDown + 1, kWordCopyDown},
    {"WordsUpOverItself", Mover::Words, -1000, kWordCopy},
    {"WordsDownOverItselfToAnOddPlace", Mover::Words, 3, kWordCopyDown},
    {"WordsDownOverItself", Mover::Words, 4000, kWordCopyDown},
};

// Every copy, whole and stopped, from the same laid-out area, restored
// after each from a copy kept out of their reach.
TEST_P(LongMoveTest, ACopyIsWholeOrAStopEndsItWithItsPartWrittenAndTheRestUntouched) {
    ASSERT_TRUE(connect({}));
    const Bytes before = fillCopyArea();
    if (HasFailure()) return;
    constexpr std::uint32_t kKept = kCopyArea + 0x100000;
    ASSERT_EQ(IN1_Move(kCopyArea, kCopyArea + kCopySpan - 1, kKept), 1);
    auto& protocol = core::control::targetControl().monitor().context.protocol;
    for (const Copy& copy : kCopies) {
        SCOPED_TRACE(copy.name);
        ASSERT_EQ(move(copy), 1);
        expectArea(expected(before, copy, copy.length), copy, "whole");
        ASSERT_EQ(IN1_Move(kKept, kKept + kCopySpan - 1, kCopyArea), 1);

        // A STOP ends it between two of its commands: the error says how
        // many bytes of the destination were written, those are, and the
        // rest of the destination and everything around it is as it was.
        // The STOP comes a few commands in, so that some were written.
        const std::size_t from = eventCount();
        using std::chrono::microseconds;
        CountingLink counted(protocol.link(), copy.mover == Mover::Bytes ? microseconds(1000) : microseconds(50));
        protocol.setLink(&counted);
        pump_.rearm([&] { return counted.sent() >= 5; });
        const int result = withAStop([&] { return move(copy); });
        core::control::targetControl().attachLink();
        const std::uint32_t done = stoppedAfter(result, copy.length);
        EXPECT_GT(done, 0u);
        EXPECT_TRUE(hasEvent(1009, from));
        expectArea(expected(before, copy, done), copy, "stopped after " + std::to_string(done));
        ASSERT_EQ(IN1_Move(kKept, kKept + kCopySpan - 1, kCopyArea), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, LongMoveTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

INSTANTIATE_TEST_SUITE_P(Links, LongWriteTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

}  // namespace
}  // namespace qel::test

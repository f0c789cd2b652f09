// A desktop over qelvarsim, and one client's long write under way: a
// Put_Mem_Array of 65,535 values, a Fill of 1 MiB with unit 4, a Move of
// 128 KiB with unit 2, or a ReceiveBlock that waits for bytes that never
// come. Another client queues
// its call behind it (a LoadFile, a SrcStep_exe or a Return_exe from main),
// and a third gives one Stop_exe. The STOP ends the write, never the call
// queued behind it: that runs whole, as it does when no STOP is given.
// Meanwhile Check_run and Stop_exe from other connections are answered
// while the write goes on, and the write that took the STOP says how far it got
// and holds exactly that much. The simulator is slowed while the calls are
// placed around the write, so that the write is still going when they
// come, however busy the machine.
#include "tests/host/automation/person_desktop_fixture.h"
#include "tests/support/slowed_process.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far from the program, its stack and its globals.
constexpr int kArea = 0x300000;
constexpr int kArrayCount = 65535;
constexpr int kFillBytes = 1024 * 1024;
constexpr int kFillPattern = 0x44332211;
constexpr int kBlockCount = 8192;
// A 16-bit copy takes one exchange per unit, as many as Put_Mem_Array's.
constexpr int kMoveBytes = 128 * 1024;
// The copy's source, inside the cleared megabyte, after its destination.
constexpr int kMoveSource = kArea + 2 * kMoveBytes;
constexpr int kMovePattern = 0xBBAA;
// main's first line after its entry, where a source step from main ends.
constexpr int kLineAfterMain = 26;
// The first bytes of main: ENTER #0, then ADD.W #1,counter.
const QJsonArray kMainBytes{0xEC, 0x00, 0x87, 0xEE};
// The slowed simulator: a few milliseconds of every tenth of a second.
constexpr auto kSlowedRunning = 5ms;
constexpr auto kSlowedStopped = 100ms;
// How long the questions go on during a write: a few of the slowed
// simulator's turns, so that the write has usually got somewhere. Nothing
// hangs on it: a STOP before the first unit must leave the write whole too.
constexpr auto kQuestionsFor = 500ms;

enum class Write { Array, Fill, Block, Move };
enum class Behind { Load, Step, Return };

constexpr Behind kBehind[] = {Behind::Load, Behind::Step, Behind::Return};

const char* name(Write write) {
    switch (write) {
        case Write::Array: return "Put_Mem_Array";
        case Write::Fill: return "Fill";
        case Write::Block: return "ReceiveBlock";
        case Write::Move: return "Move";
    }
    return "";
}

const char* name(Behind behind) {
    switch (behind) {
        case Behind::Load: return "LoadFile";
        case Behind::Step: return "SrcStep_exe";
        case Behind::Return: return "Return_exe";
    }
    return "";
}

std::chrono::milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Never 0, so that a byte written differs from the cleared area.
int arrayValue(int i) { return i % 255 + 1; }
int fillByte(int i) { return (kFillPattern >> (8 * (i % 4))) & 0xFF; }
int moveByte(int i) { return (kMovePattern >> (8 * (i % 2))) & 0xFF; }

QJsonArray arrayValues(int count) {
    QJsonArray values;
    for (int i = 0; i < count; ++i) values.append(arrayValue(i));
    return values;
}

std::string compact(const QJsonObject& reply) {
    return QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
}

class StopDuringWriteTest : public PersonDesktopTest {
protected:
    void SetUp() override {
        PersonDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writer_ = std::make_unique<SocketClient>(socket_, 30s);
        ASSERT_TRUE(writer_->connected()) << lastErr();
        // The queued call's client before the stopper's: in a round of
        // turns its call would be served first.
        behind_ = std::make_unique<SocketClient>(socket_);
        stopper_ = std::make_unique<SocketClient>(socket_);
        checker_ = std::make_unique<SocketClient>(socket_);
        ASSERT_EQ(ret(checker_->call("LoadFile", {QString::fromStdString(program_.string()), 4}, 30s)), 1)
            << lastErr();
        const QJsonObject main = checker_->call("SymToVal", {1, "main"}, 10s);
        main_ = main.value("out").toObject().value("value").toInt(0);
        ASSERT_NE(main_, 0) << "main has no address: " << compact(main);
        const QJsonObject line = checker_->call("LineToAddr", {"first_program.c", kLineAfterMain}, 10s);
        lineAfterMain_ = line.value("out").toObject().value("address").toInt(0);
        ASSERT_NE(lineAfterMain_, 0) << compact(line);
    }

    int send(Write write, int size) {
        switch (write) {
            case Write::Array: return writer_->send("Put_Mem_Array", {kArea, size, 1, arrayValues(size)});
            case Write::Fill: return writer_->send("Fill", {kArea, size / 4, 4, kFillPattern});
            case Write::Block: return writer_->send("ReceiveBlock", {kBlockCount});
            case Write::Move: return writer_->send("Move", {kMoveSource, size / 2, kArea, 2});
        }
        return 0;
    }

    // The area cleared; for the call behind, what it starts from.
    void prepare(Behind behind) {
        ASSERT_EQ(ret(checker_->call("Fill", {kArea, kFillBytes, 1, 0}, 10s)), 1) << lastErr();
        if (behind == Behind::Load) {
            // The load must bring main back.
            ASSERT_EQ(ret(checker_->call("Fill", {main_, 4, 1, 0}, 10s)), 1);
        }
        ASSERT_EQ(ret(checker_->call("Put_PC", {main_}, 10s)), 1);
    }

    int send(Behind behind) {
        switch (behind) {
            case Behind::Load: return behind_->send("LoadFile", {QString::fromStdString(program_.string()), 4});
            case Behind::Step: return behind_->send("SrcStep_exe");
            case Behind::Return: return behind_->send("Return_exe");
        }
        return 0;
    }

    // Until the write holds the target's turn, which the run state shows as
    // running to the other clients.
    void expectUnderWay(Write write) {
        EXPECT_EQ(runStateBecomes(*checker_, kRunning, 10s), kRunning) << "the " << name(write) << " never began";
    }

    // The call behind the write ran whole: the load with its program in
    // memory, the step on the next line, the return still running.
    void expectWhole(Behind behind, int id) {
        if (behind == Behind::Return) {
            std::this_thread::sleep_for(2s);
            const QJsonObject early = behind_->reply(id, 0ms);
            EXPECT_TRUE(early.isEmpty()) << "the return from main ended: " << compact(early);
            EXPECT_EQ(runStateBecomes(*checker_, kRunning, 0ms), kRunning) << "the return from main is not running";
            EXPECT_EQ(ret(stopper_->call("Stop_exe", {}, 10s)), 1);
            EXPECT_TRUE(answered(behind_->reply(id, 10s))) << "the stopped return never answered";
            return;
        }
        const QJsonObject reply = behind_->reply(id, 30s);
        ASSERT_TRUE(answered(reply)) << name(behind) << " never answered " << lastErr();
        EXPECT_EQ(ret(reply), 1) << name(behind) << " failed: " << compact(reply);
        if (behind == Behind::Load) {
            const QJsonObject read = checker_->call("Get_Mem_Array", {main_, 4, 1}, 10s);
            EXPECT_EQ(read.value("out").toObject().value("values").toArray(), kMainBytes)
                << "main is not in memory after the load";
            expectTheProgramKnown(*checker_);
            return;
        }
        const QJsonObject pc = checker_->call("Get_PC", {}, 10s);
        EXPECT_EQ(pc.value("out").toObject().value("pc").toInt(-1), lineAfterMain_)
            << "the source step did not end on line " << kLineAfterMain;
    }

    // The write under way, a call queued behind it and, when `stop`, one
    // Stop_exe from a third client; the write's own reply.
    QJsonObject writeWithCallBehind(Write write, int size, Behind behind, bool stop) {
        prepare(behind);
        if (HasFatalFailure()) return {};
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(sim_->pid(), kSlowedRunning, kSlowedStopped);
        const int written = send(write, size);
        expectUnderWay(write);
        const int queued = send(behind);
        EXPECT_TRUE(takenWithin(*behind_, 10s)) << "the desktop never read the " << name(behind);
        if (stop) {
            // Both come through the write: the write still runs when the
            // Stop_exe is answered after the Check_run, as its reply shows
            // (it took the STOP), so neither waited for it to end.
            EXPECT_EQ(ret(checker_->call("Check_run", {}, 10s)), 1);
            const QJsonObject stopped = stopper_->call("Stop_exe", {}, 10s);
            EXPECT_EQ(ret(stopped), 1) << "Stop_exe: " << compact(stopped) << lastErr();
        }
        slowed.reset();
        const QJsonObject reply = writer_->reply(written, 90s);
        EXPECT_TRUE(answered(reply)) << name(write) << " never answered " << lastErr();
        expectWhole(behind, queued);
        EXPECT_EQ(runStateBecomes(*checker_, kStopped, 10s), kStopped);
        return reply;
    }

    int main_ = 0;
    int lineAfterMain_ = 0;
    std::unique_ptr<SocketClient> writer_;
    std::unique_ptr<SocketClient> behind_;
    std::unique_ptr<SocketClient> stopper_;
    std::unique_ptr<SocketClient> checker_;
};

class StopDuringAWriteTest : public StopDuringWriteTest, public ::testing::WithParamInterface<Write> {};

TEST_P(StopDuringAWriteTest, TheStopEndsTheWriteAndTheCallQueuedBehindItRunsWhole) {
    const Write write = GetParam();
    for (const Behind behind : kBehind) {
        SCOPED_TRACE(std::string(name(write)) + ", then " + name(behind));
        const int size = write == Write::Array ? kArrayCount : kFillBytes;
        const QJsonObject reply = writeWithCallBehind(write, size, behind, true);
        if (HasFatalFailure()) return;
        EXPECT_EQ(ret(reply), 0) << "the write did not take the STOP: " << compact(reply);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, StopDuringAWriteTest, ::testing::Values(Write::Array, Write::Fill, Write::Block),
                         [](const auto& info) { return std::string(name(info.param)); });

// The same without the STOP: the write runs to its end (the block's wait to
// the link's time-out, the shortest the link takes, so that the call behind
// it waits that long and not the default 30 s), and the call behind it then
// runs whole. The STOP's cases keep the default: their STOP must come while
// the block still waits, however busy the machine.
class WithoutAStopTest : public StopDuringWriteTest {
protected:
    void SetUp() override {
        linkTimeOut_ = kShortestLinkTimeOut;
        StopDuringWriteTest::SetUp();
    }
    static constexpr int kShortestLinkTimeOut = 4;
};

TEST_F(WithoutAStopTest, TheWriteEndsAndTheCallQueuedBehindItRunsWhole) {
    const std::pair<Write, Behind> rows[] = {
        {Write::Array, Behind::Return}, {Write::Fill, Behind::Step}, {Write::Block, Behind::Load}};
    for (const auto& [write, behind] : rows) {
        SCOPED_TRACE(std::string(name(write)) + ", then " + name(behind));
        // Long enough that the call behind it waits for it.
        const int size = write == Write::Array ? 2000 : 32 * 1024;
        const QJsonObject reply = writeWithCallBehind(write, size, behind, false);
        if (HasFatalFailure()) return;
        if (write != Write::Block) EXPECT_EQ(ret(reply), 1) << compact(reply);
    }
}

// A Return_exe and then a Stop_exe reach the desktop together (it was held
// while they were sent): the STOP came before the return began, so it stops
// nothing of it, and the return from main runs on.
TEST_F(StopDuringWriteTest, AStopThatCameBeforeACallBeganNeverEndsThatCall) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        prepare(Behind::Return);
        if (HasFatalFailure()) return;
        ASSERT_EQ(::kill(desktop_, SIGSTOP), 0);
        const int returning = send(Behind::Return);
        const int stop = stopper_->send("Stop_exe");
        ASSERT_EQ(::kill(desktop_, SIGCONT), 0);
        EXPECT_TRUE(answered(stopper_->reply(stop, 10s))) << "Stop_exe unanswered " << lastErr();
        expectWhole(Behind::Return, returning);
        EXPECT_EQ(runStateBecomes(*checker_, kStopped, 10s), kStopped);
    }
}

// On the desktop for automation, whose error box reaches the clients: the
// STOP's error says how far the write got.
class StopAnsweredDuringWriteTest : public StopDuringWriteTest {
protected:
    void SetUp() override {
        forAutomation_ = true;
        StopDuringWriteTest::SetUp();
    }

    // The text of the current error, as DispErrMsg shows it. Advised only
    // for it: a client advised during a write of many values hears an event
    // for each.
    std::string errorText() {
        const QJsonObject advised = writer_->call("advise", {}, 10s);
        writer_->takeEarlier();
        const QJsonObject shown = writer_->call("DispErrMsg", {}, 10s);
        EXPECT_TRUE(answered(shown)) << "DispErrMsg never returned";
        std::string text;
        for (const QJsonObject& earlier : writer_->takeEarlier()) {
            if (earlier.contains("message")) text = earlier.value("message").toString().toStdString();
        }
        writer_->call("unadvise", {advised.value("out").toObject().value("cookie")}, 10s);
        return text;
    }

    // The area as the target holds it.
    std::vector<int> area(int bytes) {
        std::vector<int> out;
        for (int at = 0; at < bytes; at += 65535) {
            const int count = std::min(65535, bytes - at);
            const QJsonObject read = checker_->call("Get_Mem_Array", {kArea + at, count, 1}, 10s);
            for (const auto& value : read.value("out").toObject().value("values").toArray()) {
                out.push_back(value.toInt());
            }
        }
        return out;
    }
};

TEST_F(StopAnsweredDuringWriteTest, CheckRunAndStopComeThroughAndTheWriteSaysHowFarItGot) {
    for (const Write write : {Write::Array, Write::Fill, Write::Move}) {
        SCOPED_TRACE(name(write));
        ASSERT_EQ(ret(checker_->call("Fill", {kArea, kFillBytes, 1, 0}, 10s)), 1) << lastErr();
        if (write == Write::Move) {
            ASSERT_EQ(ret(checker_->call("Fill", {kMoveSource, kMoveBytes / 2, 2, kMovePattern}, 10s)), 1)
                << lastErr();
        }
        const int bytes = write == Write::Array ? kArrayCount : write == Write::Fill ? kFillBytes : kMoveBytes;
        std::optional<qel::test::SlowedProcess> slowed;
        slowed.emplace(sim_->pid(), kSlowedRunning, kSlowedStopped);
        const auto started = Clock::now();
        const int id = send(write, bytes);
        expectUnderWay(write);
        // A stream of questions while the write goes on, each answered
        // before it ends.
        int asked = 0;
        for (const auto until = Clock::now() + kQuestionsFor; Clock::now() < until; ++asked) {
            const QJsonObject state = checker_->call("Check_run", {}, 10s);
            EXPECT_EQ(ret(state), 1) << "Check_run: " << compact(state);
        }
        EXPECT_TRUE(writer_->reply(id, 0ms).isEmpty()) << "the write ended before the STOP";
        const QJsonObject stopped = stopper_->call("Stop_exe", {}, 10s);
        EXPECT_EQ(ret(stopped), 1) << "Stop_exe: " << compact(stopped);
        slowed.reset();
        const QJsonObject reply = writer_->reply(id, 10s);
        ASSERT_TRUE(answered(reply)) << "the write did not end on the STOP " << lastErr();
        EXPECT_EQ(ret(reply), 0) << compact(reply);
        RecordProperty(std::string(name(write)) + "_ms", int(since(started).count()));
        RecordProperty(std::string(name(write)) + "_checks", asked);

        const std::string text = errorText();
        std::smatch said;
        const std::regex how(R"(ERROR 16390: The writing has stopped as your request after (\d+) of (\d+) bytes; )"
                             R"(the rest is not written\.)");
        ASSERT_TRUE(std::regex_search(text, said, how)) << text;
        const int done = std::stoi(said[1]);
        EXPECT_EQ(std::stoi(said[2]), bytes);
        EXPECT_LT(done, bytes);
        RecordProperty(std::string(name(write)) + "_done", done);
        const std::vector<int> held = area(bytes);
        ASSERT_EQ(held.size(), std::size_t(bytes));
        int wrong = 0;
        int first = -1;
        for (int i = 0; i < bytes; ++i) {
            const int expected = i >= done                ? 0
                                 : write == Write::Array ? arrayValue(i)
                                 : write == Write::Fill  ? fillByte(i)
                                                         : moveByte(i);
            if (held[std::size_t(i)] == expected) continue;
            ++wrong;
            if (first < 0) first = i;
        }
        EXPECT_EQ(wrong, 0) << wrong << " bytes differ from " << done << " written and the rest untouched, "
                            << "the first at " << first;
    }
}

TEST_F(StopAnsweredDuringWriteTest, AStopEndsAReceiveBlockWithTheBytesItHad) {
    const int id = send(Write::Block, kBlockCount);
    expectUnderWay(Write::Block);
    EXPECT_EQ(ret(checker_->call("Check_run", {}, 10s)), 1);
    EXPECT_EQ(ret(stopper_->call("Stop_exe", {}, 10s)), 1);
    const QJsonObject reply = writer_->reply(id, 10s);
    ASSERT_TRUE(answered(reply));
    EXPECT_EQ(ret(reply), 0) << compact(reply);
    // The STOP's own error, not the link's time-out: the STOP ended the wait.
    const std::string text = errorText();
    EXPECT_NE(text.find("ERROR 16391: The receiving has stopped as your request after 0 of 8192 bytes."),
              std::string::npos)
        << text;
    // The link is in step.
    EXPECT_EQ(checker_->call("Get_PC", {}, 5s).value("hr").toInt(-1), 0);
}

}  // namespace
}  // namespace qel::host::automation::test

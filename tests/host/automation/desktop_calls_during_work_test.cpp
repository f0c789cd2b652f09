// A person's desktop (offscreen) over qelvarsim, and one client's work under
// way: a Return_exe that never returns by itself, a load of 5 MiB (plain,
// served inside a third client's Wait_run, or through Cmd_parse("load")),
// or a Cmd_parse("db") over a slowed target. Meanwhile another client calls:
// a write, Go_exe, LoadFile, Wait_run, SendBlock, or a Return_exe whose
// client leaves at once. Each call waits until the work has returned and
// is then answered; a write answered ret 1 is in memory after; a Wait_run
// never keeps the run from going on; one Stop_exe ends a run and every
// wait on it.
#include "tests/host/automation/person_desktop_fixture.h"
#include "tests/support/slowed_process.h"
#include "tests/support/time_scale.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qel::test::scaled;

enum class Outer { Return, Load, LoadInsideWaitRun, LoadCommand, Listing };
enum class Caller { Write, Go, Load, WaitRun, Block, Leaver };

constexpr Caller kCallers[] = {Caller::Write, Caller::Go, Caller::Load, Caller::WaitRun, Caller::Block,
                               Caller::Leaver};
const char* name(Caller caller) {
    switch (caller) {
        case Caller::Write: return "Put_Mem_Array";
        case Caller::Go: return "Go_exe";
        case Caller::Load: return "LoadFile";
        case Caller::WaitRun: return "Wait_run";
        case Caller::Block: return "SendBlock";
        case Caller::Leaver: return "a Return_exe whose client leaves";
    }
    return "";
}

// Inside the big program's block: a write served inside its load is
// overwritten by the load's later pieces.
constexpr std::uint32_t kWritten = kBlockAddress + 0x1000;
constexpr int kWrittenCount = 256;
// How much later than the work's own answer a call served after it may be
// seen first: the two answers come on two connections, read in turns.
constexpr auto kReadSlack = 20ms;
// The event a load raises as it begins, which advised clients hear.
constexpr int kLoadBeginsEvent = 1034;

QJsonArray writtenValues() {
    QJsonArray values;
    for (int i = 0; i < kWrittenCount; ++i) values.append((i * 7 + 3) & 0xFF);
    return values;
}

// A reply and when the test saw it.
struct Seen {
    QJsonObject reply;
    Clock::time_point at{};
};

class DesktopCallsDuringWorkTest : public PersonDesktopTest, public ::testing::WithParamInterface<Outer> {
protected:
    void SetUp() override {
        PersonDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        big_ = bigProgram();
        if (big_.empty()) FAIL() << "objcopy or gcc -m32 is not usable here";
        // The stopper before the worker: in a round of turns the stopper's
        // request is served first.
        stopper_ = std::make_unique<SocketClient>(socket_, 30s);
        ASSERT_TRUE(stopper_->connected()) << lastErr();
        worker_ = std::make_unique<SocketClient>(socket_);
        checker_ = std::make_unique<SocketClient>(socket_);
        waiter_ = std::make_unique<SocketClient>(socket_);
        // Hears the events: the one a load raises as it begins tells that
        // it is under way, where the run state cannot.
        watcher_ = std::make_unique<SocketClient>(socket_);
        ASSERT_EQ(watcher_->call("advise").value("hr").toInt(-1), 0) << lastErr();
    }

    // Whether a load began within `wait`, from the events the watcher hears.
    bool loadBegins(std::chrono::milliseconds wait) {
        const auto deadline = Clock::now() + wait;
        for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
            const QJsonObject message =
                watcher_->next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
            if (message.value("event").toInt() == kLoadBeginsEvent) return true;
        }
        return false;
    }

    QString bigPath() const { return QString::fromStdString(big_.string()); }

    // Starts the work and gives its request's id once the desktop has it
    // under way.
    int startWork() {
        switch (GetParam()) {
            case Outer::Return: {
                // From PC 0 over zeroed memory no return instruction comes.
                EXPECT_EQ(checker_->call("Put_PC", {0}).value("hr").toInt(-1), 0);
                const int id = worker_->send("Return_exe");
                EXPECT_EQ(runStateBecomes(*checker_, kRunning, 5s), kRunning) << "the return is not under way";
                return id;
            }
            case Outer::Load: {
                const int id = worker_->send("LoadFile", {bigPath(), 4});
                EXPECT_TRUE(takenWithin(*worker_, 5s));
                return id;
            }
            case Outer::LoadInsideWaitRun: {
                startRunningForEver(*checker_);
                // The events of the rounds before, heard and passed over.
                while (!watcher_->next(0ms).isEmpty()) {
                }
                waitRun_ = waiter_->send("Wait_run");
                EXPECT_TRUE(waiter_->reply(*waitRun_, 200ms).isEmpty()) << "Wait_run did not wait";
                // The stop and the load come together, so that the load is
                // served in the stopper's round: inside the wait, before it
                // has seen the stop.
                stop_ = stopper_->send("Stop_exe");
                const int id = worker_->send("LoadFile", {bigPath(), 4});
                EXPECT_TRUE(takenWithin(*worker_, 5s));
                EXPECT_TRUE(answered(stopper_->reply(*stop_, 5s))) << "Stop_exe unanswered";
                stop_.reset();
                // Under way once it has begun: the run state reads "running"
                // also while the wait still holds the target and the load
                // has not begun, and a call sent then may rightly go first.
                EXPECT_TRUE(loadBegins(5s)) << "the load is not under way";
                return id;
            }
            case Outer::LoadCommand: {
                const int id = worker_->send("Cmd_parse", {"load " + bigPath()});
                EXPECT_TRUE(takenWithin(*worker_, 5s));
                return id;
            }
            case Outer::Listing: {
                slowed_.emplace(sim_->pid(), 5ms, 100ms);
                const int id = worker_->send("Cmd_parse", {"db 0,ffff"});
                EXPECT_TRUE(takenWithin(*worker_, 5s));
                return id;
            }
        }
        return 0;
    }

    int call(SocketClient& caller, Caller what) {
        switch (what) {
            case Caller::Write: return caller.send("Put_Mem_Array", {int(kWritten), kWrittenCount, 1, writtenValues()});
            case Caller::Go: return caller.send("Go_exe");
            case Caller::Load: return caller.send("LoadFile", {QString::fromStdString(program_.string()), 4});
            case Caller::WaitRun: return caller.send("Wait_run");
            case Caller::Block: return caller.send("SendBlock", {"", 0});
            case Caller::Leaver: {
                const int id = caller.send("Return_exe");
                caller.close();
                return id;
            }
        }
        return 0;
    }

    // The work's answer and the call's, each when it came; the run the work
    // is (a return) is ended by one Stop_exe once the call has had its
    // chance to run inside it.
    std::pair<Seen, Seen> answers(int work, SocketClient* caller, int id) {
        Seen workSeen;
        Seen callSeen;
        if (GetParam() == Outer::Return) {
            if (caller) {
                callSeen.reply = caller->reply(id, 300ms);
                callSeen.at = Clock::now();
                EXPECT_TRUE(callSeen.reply.isEmpty()) << "answered inside the return";
            }
            stop_ = stopper_->send("Stop_exe");
        }
        const auto deadline = Clock::now() + scaled(30s);
        while (Clock::now() < deadline && (workSeen.reply.isEmpty() || (caller && callSeen.reply.isEmpty()))) {
            if (workSeen.reply.isEmpty()) {
                workSeen.reply = worker_->reply(work, 1ms);
                workSeen.at = Clock::now();
                // The rest at full speed.
                if (!workSeen.reply.isEmpty()) slowed_.reset();
            }
            if (caller && callSeen.reply.isEmpty()) {
                callSeen.reply = caller->reply(id, 1ms);
                callSeen.at = Clock::now();
            }
        }
        slowed_.reset();
        return {workSeen, callSeen};
    }

    // Whatever a row left running is stopped (a Go_exe served after the
    // work may have started the target again under the Wait_run), and
    // every wait answered.
    void settle() {
        if (stop_) EXPECT_TRUE(answered(stopper_->reply(*stop_, 10s))) << "Stop_exe unanswered";
        stop_.reset();
        stopper_->call("Stop_exe", {}, 10s);
        if (waitRun_) EXPECT_TRUE(answered(waiter_->reply(*waitRun_, 10s))) << "the Wait_run below never ended";
        waitRun_.reset();
        EXPECT_EQ(runStateBecomes(*checker_, kStopped, 5s), kStopped);
    }

    std::filesystem::path big_;
    std::unique_ptr<SocketClient> worker_;
    std::unique_ptr<SocketClient> stopper_;
    std::unique_ptr<SocketClient> checker_;
    std::unique_ptr<SocketClient> waiter_;
    std::unique_ptr<SocketClient> watcher_;
    std::optional<int> stop_;
    std::optional<int> waitRun_;
    std::optional<qel::test::SlowedProcess> slowed_;
};

TEST_P(DesktopCallsDuringWorkTest, EachCallWaitsForTheWorkAndIsThenAnswered) {
    for (const Caller what : kCallers) {
        SCOPED_TRACE(name(what));
        SocketClient caller(socket_);
        ASSERT_TRUE(caller.connected());
        const int work = startWork();
        if (HasFatalFailure()) return;
        const int id = call(caller, what);
        const bool leaves = what == Caller::Leaver;
        const auto [workSeen, callSeen] = answers(work, leaves ? nullptr : &caller, id);
        ASSERT_TRUE(answered(workSeen.reply)) << "the work never ended " << lastErr();
        if (GetParam() != Outer::Return && GetParam() != Outer::Listing) {
            EXPECT_EQ(ret(workSeen.reply), 1) << "the load failed";
        }
        if (!leaves) {
            ASSERT_TRUE(answered(callSeen.reply)) << "the call was never answered " << lastErr();
            EXPECT_GE(callSeen.at + kReadSlack, workSeen.at)
                << "answered while the work was under way, "
                << std::chrono::duration_cast<std::chrono::milliseconds>(workSeen.at - callSeen.at).count()
                << " ms before it: " << QJsonDocument(callSeen.reply).toJson(QJsonDocument::Compact).toStdString();
        }
        switch (what) {
            case Caller::Write:
                if (ret(callSeen.reply) == 1) {
                    const QJsonObject read = checker_->call("Get_Mem_Array", {int(kWritten), kWrittenCount, 1}, 5s);
                    EXPECT_EQ(read.value("out").toObject().value("values").toArray(), writtenValues())
                        << "a write answered ret 1 is not in memory";
                }
                break;
            case Caller::WaitRun: EXPECT_EQ(ret(callSeen.reply), 1) << "Wait_run failed"; break;
            case Caller::Leaver:
                // Never started, or ended with its client: nothing runs.
                std::this_thread::sleep_for(300ms);
                EXPECT_EQ(runStateBecomes(*checker_, kStopped, scaled(2s)), kStopped) << "the leaver's run goes on";
                break;
            default: break;
        }
        settle();
        // The link is in step.
        EXPECT_EQ(checker_->call("Get_PC", {}, 5s).value("hr").toInt(-1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Works, DesktopCallsDuringWorkTest,
                         ::testing::Values(Outer::Return, Outer::Load, Outer::LoadInsideWaitRun, Outer::LoadCommand,
                                           Outer::Listing),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Outer::Return: return "AnotherClientsReturn";
                                 case Outer::Load: return "ALoad";
                                 case Outer::LoadInsideWaitRun: return "ALoadServedInsideAWaitRun";
                                 case Outer::LoadCommand: return "ALoadThroughACommandLine";
                                 case Outer::Listing: return "ASlowedListing";
                             }
                             return "";
                         });

// A client's Return_exe from PC 0 runs for ever; another client's LoadFile
// arrives and waits; the first client leaves. Its run ends as Stop_exe
// would end it, at once, and stays ended; the load is then served.
TEST_F(PersonDesktopTest, AClientThatLeavesDuringItsRunEndsItWhileALoadWaits) {
    SocketClient loader(socket_, scaled(30s));
    SocketClient checker(socket_);
    ASSERT_TRUE(loader.connected() && checker.connected()) << lastErr();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SocketClient runner(socket_);
        ASSERT_EQ(checker.call("Put_PC", {0}).value("hr").toInt(-1), 0);
        runner.send("Return_exe");
        ASSERT_EQ(runStateBecomes(checker, kRunning, scaled(5s)), kRunning);
        const int load = loader.send("LoadFile", {QString::fromStdString(program_.string()), 4});
        ASSERT_TRUE(takenWithin(loader, scaled(5s)));
        runner.close();
        EXPECT_EQ(runStateBecomes(checker, kStopped, scaled(2s)), kStopped) << "the leaver's run goes on";
        EXPECT_EQ(ret(loader.reply(load, scaled(30s))), 1) << "the load failed " << lastErr();
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(runStateBecomes(checker, kStopped, 0ms), kStopped) << "the run started again";
        expectTheProgramKnown(checker);
    }
}

}  // namespace
}  // namespace qel::host::automation::test

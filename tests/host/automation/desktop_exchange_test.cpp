// The desktop (its own process, started for automation) and a target that
// takes its time to answer: qelvarsim, over TCP and over the simulator link,
// held still (SIGSTOP) while one client's call waits for its reply. The
// link pumps events meanwhile, so that Cancel and STOP are seen, and another
// client's call arrives. That call waits until the exchange under way has
// its reply: started inside it, it would send its own command and take the
// first call's reply as its own.
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/support/desktop_start_files.h"

#include <signal.h>

#include <fstream>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

enum class Link { Tcp, SimulatorLink };

// The simulator link's name for this program's desktops; each test program
// runs under a scope of its own, so others may use the same name.
constexpr const char* kSimulator = "SIME";

// True when the process has stopped (state T in its stat line).
bool stopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'T';
}

// The target held still, as a target that has not answered yet: stopped
// until released, and released whatever happens to the test.
class HeldTarget {
public:
    explicit HeldTarget(pid_t pid) : pid_(pid), held_(::kill(pid, SIGSTOP) == 0) {}
    ~HeldTarget() { release(); }
    HeldTarget(const HeldTarget&) = delete;
    HeldTarget& operator=(const HeldTarget&) = delete;

    // True once the stop has taken effect (at most `limit` later).
    bool stoppedWithin(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (held_ && !stopped(pid_)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return held_;
    }
    void release() {
        if (held_) ::kill(pid_, SIGCONT);
        held_ = false;
    }

private:
    pid_t pid_;
    bool held_;
};

std::vector<int> values(const QJsonObject& reply) {
    std::vector<int> out;
    for (const auto& value : reply.value("out").toObject().value("values").toArray()) out.push_back(value.toInt());
    return out;
}

class DesktopExchangeTest : public ProcessTest, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        const auto init = folder_.path() / "init";
        std::filesystem::create_directories(init);
        std::string why;
        const bool tcp = GetParam() == Link::Tcp;
        sim_ = qel::test::SimProcess::start(tcp ? "qelvarsim" : kSimulator, tcp ? std::vector<std::string>{"--tcp", "0"}
                                                                                : std::vector<std::string>{},
                                            why);
        ASSERT_TRUE(sim_) << why;
        const auto port = tcp ? sim_->tcpPort() : std::optional<int>(0);
        ASSERT_TRUE(port) << sim_->firstLine();
        qel::test::writeDefinitionFiles(init);
        settings::PrivateProfile profile(init / "vq_dove.ini");
        qel::test::putTcpLink(profile, *port, qel::test::writeMcuFile(init));
        if (!tcp) profile.putString("PARLEX", "IPADDR", kSimulator);
        // The target is held for as long as a busy machine takes to hand the
        // desktop two requests: far longer than that before the link gives up.
        profile.putString("OTHER", "TIMEOUT", "30");
        desktop_ = spawn({program("qelvar"), "-INITDIR=" + init.string(), "-Automation"});
    }

    std::optional<qel::test::SimProcess> sim_;
    pid_t desktop_ = -1;
};

// A write waits for the held target's answer; a read from another client
// comes meanwhile. Each gets its own answer, and the link stays in step.
TEST_P(DesktopExchangeTest, ACallThatArrivesDuringAnotherCallsExchangeWaitsForItsReply) {
    SocketClient writer(socket_, 30s, desktop_);
    ASSERT_TRUE(writer.connected()) << writer.whyNot() << ", having written:\n" << lastErr();
    SocketClient reader(socket_);
    ASSERT_TRUE(reader.connected()) << reader.whyNot() << "\n" << lastErr();
    const QJsonArray known{0x5A, 0xA5, 0x3C, 0xC3};
    ASSERT_EQ(writer.call("Put_Mem_Array", {0x3000, 4, 1, known}, 10s).value("hr").toInt(-1), 0) << lastErr();

    HeldTarget target(sim_->pid());
    ASSERT_TRUE(target.stoppedWithin(5s));
    const int write = writer.send("Put_Mem_Array", {0x3100, 1, 1, QJsonArray{0x77}});
    // Read by the desktop, and so under way: its command waits for the target.
    ASSERT_TRUE(takenWithin(writer, 5s));
    const int read = reader.send("Get_Mem_Array", {0x3000, 4, 1});
    ASSERT_TRUE(takenWithin(reader, 5s));
    target.release();

    const QJsonObject written = writer.reply(write, 10s);
    EXPECT_EQ(written.value("out").toObject().value("ret").toInt(-1), 1) << "the write answered " << lastErr();
    EXPECT_EQ(values(reader.reply(read, 10s)), (std::vector<int>{0x5A, 0xA5, 0x3C, 0xC3}));
    // Every later command still gets its own reply.
    EXPECT_EQ(values(writer.call("Get_Mem_Array", {0x3100, 1, 1}, 10s)), std::vector<int>{0x77});
    EXPECT_EQ(values(reader.call("Get_Mem_Array", {0x3000, 4, 1}, 10s)), (std::vector<int>{0x5A, 0xA5, 0x3C, 0xC3}));

    // Ended as its clients leave, the desktop gives the link back: killed,
    // it would leave the link's lock behind under this program's scope.
    writer.close();
    reader.close();
    EXPECT_EQ(waitFor(desktop_, 10s), 0) << lastErr();
}

INSTANTIATE_TEST_SUITE_P(Links, DesktopExchangeTest, ::testing::Values(Link::Tcp, Link::SimulatorLink),
                         [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "SimulatorLink"; });

}  // namespace
}  // namespace qel::host::automation::test

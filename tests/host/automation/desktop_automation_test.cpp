// The desktop program started for automation (-Automation), as a client
// finds it: its own process, its settings in a folder named on its command
// line, qelvarsim as the target. Calls that wait for the target keep every
// other client served, a client that leaves ends its own call, nothing waits
// for a person, and a start that fails ends the program with its reason.
#include "tests/host/automation/automation_process_fixture.h"

#include "host/frame/automation/automation_method_table.h"

#include <QJsonDocument>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRunning = 260;
constexpr int kStopped = 261;

// A port nothing listens on: bound once, then given up.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class DesktopAutomationTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        // A blank in the name: the folder must reach the program as one word.
        init_ = folder_.path() / "init dir";
        std::filesystem::create_directories(init_);
    }

    // The settings the start-up dialogs would have saved for a LAN link to
    // `port`, with both start-up sheets hidden.
    void configure(int port, const std::string& coreLibrary = "libqelvardll.so") {
        const auto definition = init_ / "board.def";
        std::ofstream(init_ / "qelvar.ini") << "[Setting]\nNextHide=1\nDefFileName=" << definition.string() << "\n";
        std::ofstream(definition) << "[DLLNAME]\nVQBDLL=" << coreLibrary
                                  << "\nVQBGUI=libqelvargui.so\nPARLEX=libparlex.so\n";
        const auto mcu = init_ / "dulo.mcu";
        std::ofstream(mcu) << "0\n3FF\n400\n2BFF\nF80000\nFFFFFF\n";
        char portText[16];
        std::snprintf(portText, sizeof portText, "%X", unsigned(port));
        std::ofstream(init_ / "vq_dove.ini") << "[PARLEX]\nIF=2\nIPADDR=127.0.0.1\nLANPORT=" << portText
                                             << "\n[MCU]\nPATH=" << mcu.string()
                                             << "\n[OTHER]\nHIDE=1\n[EMEM]\nNextHide=1\n[INIT]\nMULTIBOOT=1\n";
    }

    void startTarget() {
        std::string why;
        sim_ = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        ASSERT_TRUE(sim_) << why;
        const auto port = sim_->tcpPort();
        ASSERT_TRUE(port) << sim_->firstLine();
        configure(*port);
    }

    // Starts the program for automation and waits until it serves.
    pid_t startServing(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{program("qelvar")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const pid_t pid = spawn(argv);
        EXPECT_TRUE(socketUpWithin(20s)) << lastErr();
        return pid;
    }

    // Check_run's state as another client sees it, asked until it is
    // `wanted` or the wait is over.
    static int runStateBecomes(SocketClient& client, int wanted, std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        int state = -1;
        do {
            const QJsonObject reply = client.call("Check_run");
            if (reply.isEmpty()) return -1;
            state = reply.value("out").toObject().value("state").toInt();
            if (state == wanted) break;
            std::this_thread::sleep_for(10ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return state;
    }

    std::filesystem::path init_;
    std::optional<qel::test::SimProcess> sim_;
};

// From PC 0 on zeroed memory no return instruction ever comes: Return_exe
// steps for ever, and only a stop ends it.
TEST_F(DesktopAutomationTest, ACallThatNeverEndsLeavesTheOtherClientsServedAndTheirStopEndsIt) {
    startTarget();
    if (HasFatalFailure()) return;
    // The folder as a word of its own after the option.
    const pid_t server = startServing({"-INITDIR", init_.string(), "-Automation"});
    SocketClient first(socket_);
    SocketClient other(socket_);
    ASSERT_TRUE(first.connected() && other.connected());
    ASSERT_EQ(first.call("Put_PC", {0}).value("hr").toInt(-1), 0) << lastErr();

    const int returning = first.send("Return_exe");
    // The target is being stepped, and the other client hears so.
    EXPECT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    const QJsonObject stop = other.call("Stop_exe");
    ASSERT_FALSE(stop.isEmpty()) << "Stop_exe got no answer";
    EXPECT_EQ(stop.value("out").toObject().value("ret").toInt(), 1);
    EXPECT_FALSE(first.reply(returning, 5s).isEmpty()) << "the stopped call never answered";
    EXPECT_EQ(runStateBecomes(other, kStopped, 5s), kStopped);

    // A client that leaves while its own call runs takes the call along.
    first.send("Return_exe");
    EXPECT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    first.close();
    EXPECT_EQ(runStateBecomes(other, kStopped, 5s), kStopped);
    EXPECT_EQ(other.call("Get_PC").value("hr").toInt(-1), 0);

    other.close();
    EXPECT_EQ(waitFor(server, 10s), 0) << "the program ends with its last client";
}

// A person's desktop: a box a call shows waits for OK. Meanwhile every other
// client is served, and a Stop_exe stops the target whether the box belongs
// to the call that waits for it or opened on top of that wait.
TEST_F(DesktopAutomationTest, WhileABoxWaitsForOkTheOtherClientsAreServedAndTheirStopAnswered) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t desktop = startServing({"-INITDIR=" + init_.string()});
    SocketClient waiting(socket_);
    SocketClient shower(socket_);
    SocketClient other(socket_);
    ASSERT_TRUE(waiting.connected() && shower.connected() && other.connected());
    // An address beyond the target's memory leaves its error behind, for
    // DispErrMsg to show in a box that nobody closes.
    ASSERT_EQ(shower.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1) << lastErr();

    // The box is the call's own.
    const int shown = shower.send("DispErrMsg");
    EXPECT_TRUE(shower.reply(shown, 500ms).isEmpty()) << "no box held DispErrMsg up";
    EXPECT_EQ(other.call("Get_PC").value("hr").toInt(-1), 0) << "no client is served under the box";
    EXPECT_FALSE(other.call("Stop_exe").isEmpty()) << "Stop_exe got no answer under the box";

    // The box opens while another call waits for the target.
    ASSERT_EQ(other.call("Put_PC", {0}).value("hr").toInt(-1), 0);
    waiting.send("Return_exe");
    ASSERT_EQ(runStateBecomes(other, kRunning, 5s), kRunning);
    SocketClient second(socket_);
    ASSERT_EQ(second.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1);
    const int again = second.send("DispErrMsg");
    EXPECT_TRUE(second.reply(again, 500ms).isEmpty()) << "no box held DispErrMsg up";
    const QJsonObject stop = other.call("Stop_exe");
    ASSERT_FALSE(stop.isEmpty()) << "Stop_exe got no answer under the box";
    EXPECT_EQ(stop.value("out").toObject().value("ret").toInt(), 1);
    EXPECT_EQ(runStateBecomes(other, kStopped, 5s), kStopped);

    // Nobody presses OK in a test.
    ::kill(desktop, SIGKILL);
    EXPECT_EQ(waitFor(desktop, 10s), 128);
}

// Without a window nobody could close an error box: it goes to standard
// error and to the advised clients, and the call that showed it returns.
TEST_F(DesktopAutomationTest, AnErrorBoxIsWrittenOutAndTheCallReturns) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t server = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.call("advise").value("hr").toInt(-1), 0);
    // An address beyond the target's memory leaves its error behind.
    ASSERT_EQ(client.call("Get_Mem", {0x7FFFFFFF, 1}).value("hr").toInt(-1), 1);
    const QJsonObject shown = client.call("DispErrMsg");
    ASSERT_FALSE(shown.isEmpty()) << "DispErrMsg never returned";
    std::optional<QJsonObject> message;
    for (const QJsonObject& earlier : client.takeEarlier()) {
        if (earlier.contains("message")) message = earlier;
    }
    ASSERT_TRUE(message) << "no message reached the client";
    EXPECT_EQ(message->value("title").toString(), "Error");
    EXPECT_EQ(message->value("answer").toString(), "Ok");
    const std::string text = message->value("message").toString().toStdString();
    EXPECT_NE(text.find("ERROR"), std::string::npos) << text;

    // Start-up ended before the command language started: a command line
    // is refused, not run through entry points never bound.
    EXPECT_EQ(client.call("Cmd_parse", {"sleep 2"}).value("hr").toInt(-1), 1);
    EXPECT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);
    client.close();
    EXPECT_EQ(waitFor(server, 10s), 0);
    EXPECT_NE(lastErr().find(text.substr(0, text.find('\n'))), std::string::npos) << lastErr();
}

// The numbers a careless or hostile client sends where a method takes one:
// the ends of the signed and unsigned 32-bit ranges and the last whole unit
// of eight below the top.
constexpr qint64 kNumbers[] = {0, 1, 7, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF, -1};

// The method's inputs with `value` as its numeric input number `which`
// and plain values elsewhere; nothing when it has no such input.
std::optional<QJsonArray> inputsWith(const MethodRow& row, std::size_t which, qint64 value) {
    QJsonArray params;
    std::size_t numeric = 0;
    bool placed = false;
    for (std::size_t i = 0; i < row.paramCount(); ++i) {
        switch (row.params[i].kind) {
        case ParamKind::Int:
        case ParamKind::IntInOut:
            placed = placed || numeric == which;
            params.append(numeric++ == which ? value : 1);
            break;
        case ParamKind::Text: params.append("tbl"); break;
        case ParamKind::Ints: params.append(QJsonArray{1, 2, 3, 4, 5, 6, 7, 8}); break;
        case ParamKind::Bytes: params.append("AQIDBAUGBwg="); break;
        default: break;
        }
    }
    if (!placed) return std::nullopt;
    return params;
}

// Every method that takes a number, with every number of the table in each
// of its numeric inputs, over qelvarsim: each call gets S_OK or S_FALSE and
// the desktop stays up. [0, 0xFFFFFFFF] for Get_cv_data once ended it: the
// coverage array was sized from a signed count, the core wrote 512 MiB.
TEST_F(DesktopAutomationTest, EveryNumberInEveryNumericInputGetsADefinedReply) {
    startTarget();
    if (HasFatalFailure()) return;
    const pid_t server = startServing({"-INITDIR=" + init_.string(), "-Automation"});
    SocketClient client(socket_);
    ASSERT_TRUE(client.connected());
    for (const MethodRow& row : kMethodTable) {
        // Raw blocks would reach the monitor as commands on this link, or
        // wait for bytes it never sends: their table runs over a stub.
        const std::string_view name = row.name;
        if (name == "SendBlock" || name == "ReceiveBlock") continue;
        for (std::size_t which = 0;; ++which) {
            const auto first = inputsWith(row, which, 0);
            if (!first) break;
            for (const qint64 number : kNumbers) {
                const QJsonArray params = *inputsWith(row, which, number);
                const std::string call =
                    std::string(name) + QJsonDocument(params).toJson(QJsonDocument::Compact).toStdString();
                const QJsonObject reply = client.call(row.name, params, 30s);
                ASSERT_FALSE(reply.isEmpty()) << call << " got no reply\n" << lastErr();
                const int hr = reply.value("hr").toInt(-1);
                EXPECT_TRUE(hr == 0 || hr == 1) << call << " " << QJsonDocument(reply).toJson().toStdString();
            }
        }
    }
    for (const QJsonArray& range : {QJsonArray{0, qint64(4294967295)}, QJsonArray{7, qint64(4294967289)}}) {
        const QJsonObject reply = client.call("Get_cv_data", range);
        EXPECT_EQ(reply.value("hr").toInt(-1), 1);
        EXPECT_TRUE(reply.value("out").toObject().isEmpty());
    }
    EXPECT_EQ(client.call("Get_PC").value("hr").toInt(-1), 0);
    client.close();
    EXPECT_EQ(waitFor(server, 20s), 0) << lastErr();
}

TEST_F(DesktopAutomationTest, AStartThatFailsEndsWithItsReasonAndStatusOne) {
    struct Case {
        const char* name;
        int port;
        const char* coreLibrary;
        const char* reason;  // on standard error, as it was shown
        const char* step;    // the start-up's own words, at the end
    };
    const Case cases[] = {
        {"a definition file naming no such library", 0, "nosuch.so", "nosuch.so is not found.",
         "a library it names did not load"},
        {"a target nobody answers for", closedPort(), "libqelvardll.so", "Can't connect with the target.",
         "the target was not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.port, c.coreLibrary);
        const Finished finished =
            run({program("qelvar"), "-INITDIR=" + init_.string(), "-Automation"}, {}, 60s);
        EXPECT_EQ(finished.status, 1) << finished.err;
        EXPECT_NE(finished.err.find(c.reason), std::string::npos) << finished.err;
        EXPECT_NE(finished.err.find("start-up failed"), std::string::npos) << finished.err;
        EXPECT_NE(finished.err.find(c.step), std::string::npos) << finished.err;
        EXPECT_FALSE(std::filesystem::exists(socket_));
    }
}

}  // namespace
}  // namespace qel::host::automation::test

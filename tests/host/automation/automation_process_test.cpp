// The program's registration switches and the client program, each run as
// its own process: registration, a server started by the client and ending
// with its last client, a client in Python, and peers of another user. The
// server is the test server program: the program's automation host over the
// build's libraries, without the start-up that needs a configured target.
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "tests/host/automation/automation_process_fixture.h"
#include "tests/support/long_paths.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace qel::host::automation::test {
namespace {

using namespace std::chrono_literals;

TEST_F(ProcessTest, RegServerWritesAPrivateRegistrationAndUnregServerRemovesIt) {
    ASSERT_EQ(run({program("qelvar"), "-RegServer"}).status, 0);
    struct stat status {};
    ASSERT_EQ(::stat(registrationFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const QJsonObject registration =
        QJsonDocument::fromJson(QByteArray::fromStdString(readAll(registrationFile()))).object();
    EXPECT_EQ(registration.value("progId").toString(), "VQ_DOVE.vqcom.1");
    EXPECT_EQ(registration.value("versionIndependentProgId").toString(), "VQ_DOVE.vqcom");
    EXPECT_EQ(registration.value("curVer").toString(), "VQ_DOVE.vqcom.1");
    EXPECT_EQ(registration.value("description").toString(), "vqcom Class");
    EXPECT_EQ(registration.value("interfaces").toObject().keys(),
              (QStringList{"Ivqcom", "Ivqcom6240", "_IvqcomEvents"}));
    EXPECT_EQ(registration.value("program").toString().toStdString(),
              std::filesystem::canonical(program("qelvar")).string());

    // Registering again keeps the same identities.
    const auto first = readAll(registrationFile());
    ASSERT_EQ(run({program("qelvar"), "/regserver"}).status, 0);
    EXPECT_EQ(readAll(registrationFile()), first);

    ASSERT_EQ(run({program("qelvar"), "-UnregServer"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(registrationFile()));
    EXPECT_EQ(run({program("qelvar"), "-UnregServer"}).status, 0);
}

TEST_F(ProcessTest, TheClientStartsTheRegisteredServerWhichEndsWithItsLastClient) {
    ASSERT_EQ(run({program("qelvar-automation-test-server"), "-RegServer"}).status, 0);
    const Finished client = run({program("qelvar-automation"), R"({"method":"Lock"})", R"({"method":"Get_PC"})",
                                 R"({"id":"x","method":"UnLock"})", R"({"method":"FireEvent","params":[5]})"});
    ASSERT_EQ(client.status, 0) << client.err;
    std::istringstream lines(client.out);
    std::vector<QJsonObject> replies;
    for (std::string line; std::getline(lines, line);) {
        replies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    }
    ASSERT_EQ(replies.size(), 4u) << client.out;
    EXPECT_EQ(replies[0].value("out").toObject().value("ret").toInt(), 1);
    EXPECT_EQ(replies[1].value("hr").toInt(), 1) << "the gate is shut";
    EXPECT_EQ(replies[2].value("id").toString(), "x");
    EXPECT_EQ(replies[3].value("hr").toInt(-1), 0);
    // Its only client has gone: the server ends and takes its socket along.
    EXPECT_TRUE(socketGoneWithin(3s));

    const Finished unregistered = run({program("qelvar"), "-UnregServer"});
    ASSERT_EQ(unregistered.status, 0);
    const Finished none = run({program("qelvar-automation"), R"({"method":"Lock"})"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("not registered"), std::string::npos) << none.err;
}

// The client's own arguments: --help prints the usage and ends well; every
// mistake in them ends with status 2 and the usage before anything is sent
// or started. Those it takes reach the connection (no server: status 1).
TEST_F(ProcessTest, TheClientGivesItsUsageForHelpAndStatusTwoForEveryUsageError) {
    const std::string nobody = (folder_.path() / "nobody").string();
    const std::string request = R"({"method":"Get_PC"})";
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--help"}, 0},
        {{"-h"}, 0},
        {{"--no-start", "--help", request}, 0},
        {{"--bogus", request}, 2},
        {{"-x"}, 2},
        {{"-"}, 2},
        {{"Get_PC"}, 2},
        {{"--events"}, 2},
        {{"--wait"}, 2},
        {{"--socket"}, 2},
        {{"--events", "-1", request}, 2},
        {{"--events", "x", request}, 2},
        {{"--events", "", request}, 2},
        {{"--events", "5x", request}, 2},
        {{"--wait", "2147483648", request}, 2},
        {{"--wait", "4294967295", request}, 2},
        {{"--events", "-2147483648", request}, 2},
        {{"--events", "0", request}, 1},
        {{"--wait", "0", request}, 1},
        {{"--events", "2147483647", request}, 1},
        {{"--wait", "2147483647", request}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{program("qelvar-automation"), "--socket", nobody, "--no-start"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string shown;
        for (const auto& word : c.arguments) shown += "'" + word + "' ";
        SCOPED_TRACE(shown);
        const Finished client = run(argv);
        EXPECT_EQ(client.status, c.status) << client.err;
        const std::string& usage = c.status == 0 ? client.out : client.err;
        EXPECT_EQ(usage.find("usage: qelvar-automation") == std::string::npos, c.status == 1) << usage;
        if (c.status == 0) {
            EXPECT_TRUE(client.err.empty()) << client.err;
        }
    }
}

// The desktop of the shipped definition file serves as "qelvar": a client
// that asks the default product is told where to look.
TEST_F(ProcessTest, AClientThatFindsNobodyNamesTheProductsThatHaveASocket) {
    const auto other = socket_.parent_path().parent_path() / "qelvar" / "automation";
    std::filesystem::create_directories(other.parent_path());
    std::string why;
    const auto address = SocketAddress::of(other, why);
    ASSERT_TRUE(address) << why;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, address->get(), address->size()), 0);
    const Finished client = run({program("qelvar-automation"), "--no-start", R"({"method":"Get_PC"})"});
    ::close(listener);
    EXPECT_EQ(client.status, 1);
    EXPECT_NE(client.err.find(": qelvar (name one with --product)"), std::string::npos) << client.err;
}

// A user's runtime folder may lie deep (in a home folder, a long $TMPDIR):
// the server listens at its socket's path whatever its length, and the
// client program reaches it there. Around the bound the name the server
// prepares its socket under, a few characters longer, crosses it first.
TEST_F(ProcessTest, TheClientReachesTheServerWhateverTheLengthOfTheSocketsPath) {
    const std::string below = "/qelvar/vq_dove/automation";
    for (const std::size_t length : {101, 107, 108, 300}) {
        runtime_ = qel::test::folderForLength(folder_.path() / ("run" + std::to_string(length)), below.size(), length);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        socket_ = runtime_.native() + below;
        SCOPED_TRACE("a socket path of " + std::to_string(socket_.native().size()) + " characters");
        const pid_t server = spawn({program("qelvar-automation-test-server"), "-Automation", "20000"});
        // The path is there only once the server listens; a server that
        // refused it ends at once.
        const auto serving = [&] {
            siginfo_t ended{};
            return ::waitid(P_PID, id_t(server), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
        };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!std::filesystem::exists(socket_) && serving() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(std::filesystem::exists(socket_)) << "the server never listened: " << lastErr();
        const std::string serverErr = lastErr();
        const Finished client = run({program("qelvar-automation"), "--no-start", R"({"id":1,"method":"UnLock"})"});
        EXPECT_EQ(client.status, 0) << client.err;
        EXPECT_NE(client.out.find(R"("hr":0)"), std::string::npos) << client.out;
        // Its only client has gone: it ends, its socket with it.
        EXPECT_EQ(waitFor(server, 30s), 0) << serverErr;
        EXPECT_FALSE(std::filesystem::exists(socket_));
    }
}

TEST_F(ProcessTest, APythonClientSpeaksTheProtocolWithTheStandardLibraryAlone) {
    const pid_t server = spawn({program("qelvar-automation-test-server"), "-Automation"});
    // Waits for the server by connecting, and keeps it serving until the
    // Python client is done.
    SocketClient holder(socket_, 5s);
    ASSERT_TRUE(holder.connected()) << lastErr();
    const std::string script = R"PY(
import base64, json, os, socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
path = sys.argv[1]
if len(path.encode()) > 107:
    folder = os.open(os.path.dirname(path), os.O_PATH)
    path = "/proc/self/fd/%d/%s" % (folder, os.path.basename(path))
s.connect(path)
def send(message):
    body = json.dumps(message).encode()
    s.sendall(struct.pack(">I", len(body)) + body)
def receive():
    head = b""
    while len(head) < 4:
        head += s.recv(4 - len(head))
    size, = struct.unpack(">I", head)
    body = b""
    while len(body) < size:
        body += s.recv(size - len(body))
    return json.loads(body)
send({"id": 1, "method": "describe"})
methods = receive()["out"]["methods"]
assert [m["slot"] for m in methods] == list(range(7, 92)), "slots"
send({"id": 2, "method": "advise"})
cookie = receive()["out"]["cookie"]
send({"id": 3, "slot": 73, "params": [1002]})
first, second = receive(), receive()
assert first == {"event": 1002}, first
assert second == {"id": 3, "hr": 0, "out": {}}, second
send({"id": 4, "method": "Lock"})
assert receive()["out"]["ret"] == 1
send({"id": 5, "method": "Get_Mem", "params": [4096, 4]})
assert receive() == {"id": 5, "hr": 1, "out": {}}, "gated"
send({"id": 6, "method": "UnLock"})
receive()
send({"id": 7, "method": "Get_Mem", "params": ["x", 4]})
assert "must be int" in receive()["error"]
send({"id": 8, "method": "unadvise", "params": [cookie]})
assert receive()["hr"] == 0
print("ok")
)PY";
    std::ofstream(folder_.path() / "client.py") << script;
    const Finished python = run({"/usr/bin/python3", (folder_.path() / "client.py").string(), socket_.string()});
    EXPECT_EQ(python.status, 0) << python.err;
    EXPECT_EQ(python.out, "ok\n");
    holder.close();
    EXPECT_EQ(waitFor(server, 3s), 0) << "the server ends once its clients have gone";
    EXPECT_FALSE(std::filesystem::exists(socket_));
}

TEST_F(ProcessTest, AServerThatNoClientReachesEndsAfterItsWait) {
    // Any connection would be a client that reached it: the server is not
    // looked at until it has ended, with status 0 only if it listened.
    const pid_t server = spawn({program("qelvar-automation-test-server"), "-Automation", "150"});
    EXPECT_EQ(waitFor(server, 5s), 0) << lastErr();
    EXPECT_FALSE(std::filesystem::exists(socket_));
}

// Stopped at every system call of its start, the server never shows a
// path that a client cannot connect to: a client that finds the file (the
// project's own client, or one that waits for the file) is served, and is
// never refused into thinking that nobody serves.
// A client that waits for a server which has already ended (a desktop
// that found no display) stops waiting at once and says how it ended; the
// process is left to be reaped with its status.
TEST_F(ProcessTest, AClientWaitingForAServerThatEndedStopsAtOnceSayingHow) {
    const pid_t server = spawn({program("qelvar"), "--no-such-word"});
    const auto start = std::chrono::steady_clock::now();
    SocketClient client(socket_, 60s, server);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(client.connected());
    EXPECT_LT(waited, 20s) << "it waited out its patience";
    EXPECT_NE(client.whyNot().find("ended with status 2"), std::string::npos) << client.whyNot();
    EXPECT_EQ(waitFor(server, 5s), 2) << lastErr();
}

TEST_F(ProcessTest, TheSocketsPathIsThereOnlyOnceItListens) {
    const pid_t server = spawn({program("qelvar-automation-test-server"), "-Automation"}, {}, true);
    int status = 0;
    ASSERT_EQ(::waitpid(server, &status, 0), server);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) GTEST_SKIP() << "this process may not trace its children";
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(::ptrace(PTRACE_SETOPTIONS, server, nullptr,
                       PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL),
              0)
        << std::strerror(errno);
    std::optional<SocketClient> first;
    int refusedAt = 0;
    int signal = 0;
    for (int stop = 1; !first && stop < 1000000; ++stop) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, server, nullptr, signal), 0) << std::strerror(errno);
        ASSERT_EQ(::waitpid(server, &status, 0), server);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the server ended before it listened: " << lastErr();
        // Signals the server gets are its own; the tracer's stops are not.
        const int stoppedBy = WSTOPSIG(status);
        signal = stoppedBy == (SIGTRAP | 0x80) || stoppedBy == SIGTRAP ? 0 : stoppedBy;
        if (!std::filesystem::exists(socket_)) continue;
        first.emplace(socket_);
        if (!first->connected()) {
            refusedAt = stop;
            first.reset();
            break;
        }
    }
    ::ptrace(PTRACE_DETACH, server, nullptr, 0);
    EXPECT_EQ(refusedAt, 0) << "the path was there and refused a client at system call stop " << refusedAt;
    ASSERT_TRUE(first) << "the server never listened";
    EXPECT_EQ(first->call("UnLock").value("hr").toInt(-1), 0);
    first->close();
    EXPECT_EQ(waitFor(server, 5s), 0) << lastErr();
}

// As root the test can make a process of another user and open the way to
// the socket for it: the server's own check must still turn it away.
TEST_F(ProcessTest, PeersOfAnotherUserAreRefusedByServerAndClient) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t kNobody = 65534;
    const pid_t server = spawn({program("qelvar-automation-test-server"), "-Automation"});
    // Waits for the server by connecting, and keeps it serving until our
    // own client below has been.
    SocketClient holder(socket_, 5s);
    ASSERT_TRUE(holder.connected()) << lastErr();
    ::chmod(folder_.path().c_str(), 0711);
    ::chmod(runtime_.c_str(), 0711);
    for (const auto& folder : {socket_.parent_path().parent_path(), socket_.parent_path()}) {
        ::chmod(folder.c_str(), 0711);
    }
    ::chmod(socket_.c_str(), 0666);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        // A long path is reached through /proc/self/fd, which the change of
        // user closes to the process itself until it is dumpable again.
        ::prctl(PR_SET_DUMPABLE, 1);
        const int fd = connectTo(socket_).release();
        if (fd < 0) ::_exit(3);
        const std::string frame = encodeFrame(R"({"id":1,"method":"Lock"})");
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) ::_exit(4);
        char byte = 0;
        // Closed without a word: refused.
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 5);
    }
    EXPECT_EQ(waitFor(stranger, 5s), 0);
    // Our own client is still served; when it leaves, the server ends.
    const Finished own = run({program("qelvar-automation"), "--no-start", R"({"method":"Lock"})"});
    EXPECT_EQ(own.status, 0) << own.err;
    holder.close();
    EXPECT_EQ(waitFor(server, 3s), 0);

    // The client's side: a socket served by another user is not talked to.
    const auto open = folder_.path() / "open";
    std::filesystem::create_directories(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    const auto foreign = open / "automation";
    const pid_t impostor = ::fork();
    if (impostor == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        // A long path is reached through /proc/self/fd, which the change of
        // user closes to the process itself until it is dumpable again.
        ::prctl(PR_SET_DUMPABLE, 1);
        std::string why;
        const auto address = SocketAddress::of(foreign, why);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (!address || ::bind(fd, address->get(), address->size()) != 0 || ::listen(fd, 1) != 0) ::_exit(3);
        ::chmod(foreign.c_str(), 0666);
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[256];
        pollfd p{peer, POLLIN, 0};
        ::poll(&p, 1, 3000);
        ::_exit(::recv(peer, buffer, sizeof buffer, 0) <= 0 ? 0 : 6);
    }
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!std::filesystem::exists(foreign) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    const Finished client =
        run({program("qelvar-automation"), "--socket", foreign.string(), "--no-start", R"({"method":"Lock"})"});
    EXPECT_EQ(client.status, 1);
    EXPECT_NE(client.err.find("belongs to another user"), std::string::npos) << client.err;
    EXPECT_EQ(waitFor(impostor, 5s), 0) << "the client sent nothing to the impostor";
}

}  // namespace
}  // namespace qel::host::automation::test

/*
 * Runs programs as child processes with their XDG folders redirected below the test's own folder,
 * and exchanges length-prefixed JSON messages with a server over a Unix-domain socket. Each child
 * that is spawned goes into a list of running processes; the waiting methods take it out and reap
 * it themselves, and TearDown kills and reaps what is left. Captured output belongs to the latest
 * spawn, so it has to be read before another program is started. On the socket side, requests are
 * numbered and framed on the way out, while received bytes gather in a buffer until a whole
 * message can be cut from it and matched to its request by id.
 */
#include "host/frame/automation/local_socket.h"
#include "tests/host/automation/automation_process_fixture.h"

#include "host/frame/automation/frame_codec.h"
#include "tests/support/desktop_start_files.h"

#include <QJsonDocument>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace qel::host::automation::test {

using namespace std::chrono_literals;

// The simulator has to start first, because the port it reports is written into the profile under
// `init`. On failure the test is marked failed and nothing is written; the message is the
// simulator's first line if it started without a port, otherwise the reason it did not start.
std::optional<qel::test::SimProcess> startSimulatorFor(const std::filesystem::path& init) {
    std::string why;
    auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    const auto port = sim ? sim->tcpPort() : std::nullopt;
    if (!port) {
        ADD_FAILURE() << "qelvarsim: " << (sim ? sim->firstLine() : why);
        return std::nullopt;
    }
    qel::test::writeDefinitionFiles(init);
    settings::PrivateProfile profile(init / "vq_dove.ini");
    qel::test::putTcpLink(profile, *port, qel::test::writeMcuFile(init));
    return sim;
}

// Polls until the peer has read everything sent. A closed client reports -1 rather than 0, so it
// uses up the limit and gives false.
bool takenWithin(const SocketClient& client, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (client.unread() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Asks at least once, even with a zero wait, and returns the last state seen, so a caller can show
// what it was instead of `wanted`. An empty reply ends the polling at once with -1.
int runStateBecomes(SocketClient& client, int wanted, std::chrono::milliseconds wait) {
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

// Memory and registers are filled before Go_exe starts execution. A failed ASSERT leaves only this
// function, so a caller that must not go on has to check for the failure itself.
void startRunningForEver(SocketClient& client) {
    const QJsonArray loop{0xCD, 0x00, 0x20, 0x00, 0xA1, 0x8E, 0xCC, 0x00, 0x10, 0x00};
    // The default of -1 makes a reply without "hr" count as a failure, where a plain toInt() would
    // give 0 and pass.
    ASSERT_EQ(client.call("Put_Mem_Array", {0x1000, loop.size(), 1, loop}).value("hr").toInt(-1), 0);
    ASSERT_EQ(client.call("Put_Mem_Array", {0x2000, 2, 1, QJsonArray{0xDE, 0xDF}}).value("hr").toInt(-1), 0);
    ASSERT_EQ(client.call("Put_reg", {17, 0x4000}).value("hr").toInt(-1), 0);
    ASSERT_EQ(client.call("Put_PC", {0x1000}).value("hr").toInt(-1), 0);
    ASSERT_EQ(client.call("Go_exe").value("hr").toInt(-1), 0);
    ASSERT_EQ(runStateBecomes(client, kRunning, 5s), kRunning);
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts one frame off the front of `buffer`, or leaves it untouched while the frame is incomplete.
// A body that is not a JSON object is still consumed and comes back as an empty object.
std::optional<QJsonObject> takeMessage(std::string& buffer) {
    if (buffer.size() < 4) return std::nullopt;
    std::uint32_t size = 0;
    // The length is big-endian: bytes 00 00 01 02 give 258, so 262 bytes must be present before
    // the message is taken.
    for (int i = 0; i < 4; ++i) size = (size << 8) | std::uint8_t(buffer[std::size_t(i)]);
    if (buffer.size() < 4 + std::size_t(size)) return std::nullopt;
    const auto body = QByteArray::fromStdString(buffer.substr(4, size));
    buffer.erase(0, 4 + std::size_t(size));
    return QJsonDocument::fromJson(body).object();
}

void ProcessTest::SetUp() {
    runtime_ = folder_.path() / "run";
    data_ = folder_.path() / "data";
    config_ = folder_.path() / "config";
    std::filesystem::create_directories(runtime_);
    // create_directories leaves the mode to the umask, whereas an XDG runtime directory must be
    // accessible to its owner alone.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    socket_ = runtime_ / "qelvar" / "vq_dove" / "automation";
}

void ProcessTest::TearDown() {
    for (const pid_t pid : running_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    running_.clear();
}

// Returns in the parent right after the fork, so the child may not have reached its program yet.
// The first element of `argv` must be a path, since execv does not search PATH.
pid_t ProcessTest::spawn(const std::vector<std::string>& argv, const std::string& input, bool traced) {
    const auto out = folder_.path() / ("out" + std::to_string(serial_));
    const auto err = folder_.path() / ("err" + std::to_string(serial_));
    // The number goes up only here, so the three files of one spawn share it: out0, err0 and in0,
    // then out1, err1 and in1.
    const auto in = folder_.path() / ("in" + std::to_string(serial_++));
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child opens it.
    std::ofstream(in) << input;
    outputs_ = {out, err};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A test run from a background job ignores interrupts; the
        // programs it starts must not inherit that.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // A traced child stops itself before the exec, which lets the parent take control before
        // the program's first instruction. Status 126 means this setup failed, 127 that the exec
        // did.
        if (traced && (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0)) ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    running_.push_back(pid);
    return pid;
}

// Gives the exit status, 128 if a signal ended the process, or -1 if it had to be killed at the
// limit.
int ProcessTest::waitFor(pid_t pid, std::chrono::milliseconds limit) {
    // Every path below reaps the process. Were the pid still listed, TearDown would signal a
    // number the system may have given to another process.
    std::erase(running_, pid);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(2ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// The returned check owns its folder list, so it can outlive the argument. One entry at any depth
// is enough to trigger it.
RunningSign somethingWrittenIn(std::vector<std::filesystem::path> folders) {
    return [folders = std::move(folders)]() -> std::optional<std::string> {
        for (const auto& folder : folders) {
            std::error_code error;
            // With the error code passed in, a folder that does not exist yet yields no entries
            // instead of throwing.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
                return entry.path().string() + " appeared";
        }
        return std::nullopt;
    };
}

// Runs a program until it ends, `sign` reports something or the limit passes; in the last two
// cases it is killed and `stoppedBecause` says why.
Finished ProcessTest::runUnless(const std::vector<std::string>& argv, const RunningSign& sign,
                                std::chrono::milliseconds limit) {
    const pid_t pid = spawn(argv);
    std::erase(running_, pid);
    Finished finished;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // The end of the process is checked before the sign, so a program that has already
        // finished is reported by its status even if it also left a sign.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            break;
        }
        if (auto seen = sign()) finished.stoppedBecause = std::move(*seen);
        else if (std::chrono::steady_clock::now() > deadline) finished.stoppedBecause = "it did not end in time";
        // The text doubles as the stop flag, so a sign must return a non-empty reason to stop the
        // program.
        if (!finished.stoppedBecause.empty()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    finished.out = lastOut();
    finished.err = lastErr();
    return finished;
}

Finished ProcessTest::run(const std::vector<std::string>& argv, const std::string& input,
                          std::chrono::milliseconds limit) {
    const pid_t pid = spawn(argv, input);
    Finished finished;
    finished.status = waitFor(pid, limit);
    finished.out = lastOut();
    finished.err = lastErr();
    return finished;
}

std::string ProcessTest::lastOut() const { return readAll(outputs_.first); }
std::string ProcessTest::lastErr() const { return readAll(outputs_.second); }

bool ProcessTest::socketGoneWithin(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::filesystem::exists(socket_)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

namespace {

// How `process` ended, once it has; it stays there to be reaped.
std::optional<std::string> endOf(pid_t process) {
    siginfo_t info{};
    // With WNOHANG, waitid also succeeds when nothing has ended yet; `info` then keeps a zero pid,
    // which the comparison filters out. A pid of 0 or below means there is no process to ask
    // about.
    if (process <= 0 || ::waitid(P_PID, id_t(process), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != process)
        return std::nullopt;
    // `si_status` holds the exit code only for CLD_EXITED; for the other endings it is the signal
    // number.
    if (info.si_code == CLD_EXITED) return "it ended with status " + std::to_string(info.si_status);
    return "signal " + std::to_string(info.si_status) + " ended it";
}

}  // namespace

// Retries until the server listens, `server` is found to have ended or patience runs out. Failure
// is not thrown: the descriptor stays negative and `whyNot_` holds the reason.
SocketClient::SocketClient(const std::filesystem::path& socket, std::chrono::milliseconds patience, pid_t server) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        fd_ = connectTo(socket).release();
        if (fd_ >= 0) return;
        // Saved at once, since later calls may overwrite errno.
        const int why = errno;
        // A missing socket file or a refused connection can simply mean the server is still
        // starting. Other errors are final.
        if (why != ENOENT && why != ECONNREFUSED) {
            whyNot_ = socket.string() + ": " + std::strerror(why);
            return;
        }
        if (auto end = endOf(server)) {
            whyNot_ = "nobody listens at " + socket.string() + ": " + *end;
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            whyNot_ = "nobody listened at " + socket.string() + " in time";
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

SocketClient::~SocketClient() { close(); }

void SocketClient::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call harmless, as when the destructor follows an explicit close.
    fd_ = -1;
}

int SocketClient::send(const std::string& method, const QJsonArray& params) {
    const int id = nextId_++;
    const QJsonObject request{{"id", id}, {"method", QString::fromStdString(method)}, {"params", params}};
    sendBody(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
    return id;
}

void SocketClient::sendBody(const std::string& body) {
    const std::string frame = encodeFrame(body);
    ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
}

int SocketClient::unread() const {
    // What a Unix-domain socket holds for its peer is charged to the sender
    // until the peer has read it.
    int queued = -1;
    return fd_ >= 0 && ::ioctl(fd_, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

// Messages already buffered are handed out first, even after the socket is closed. An empty object
// means the time ran out or the connection ended; a partial frame stays buffered for the next
// call.
QJsonObject SocketClient::next(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (auto message = takeMessage(buffer_)) return *message;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fd_ < 0) return {};
        // A wait that is over still takes what has come.
        pollfd ready{fd_, POLLIN, 0};
        // The remaining time can be negative, which poll would take as waiting without limit, so
        // it is raised to 0.
        if (::poll(&ready, 1, int(std::max<std::int64_t>(left.count(), 0))) <= 0) return {};
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return {};
        buffer_.append(chunk, std::size_t(got));
    }
}

// Waits for the answer to one request, with a single deadline across all messages read. Others are
// set aside in `earlier_`, which is not searched here: after waiting for id 2, an answer to id 1
// that came before it is found there, not by another call.
QJsonObject SocketClient::reply(int id, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const QJsonObject message = next(left);
        if (message.isEmpty()) return message;
        // Without the contains() test, a message that has no id would read as 0 and match request
        // 0.
        if (message.contains("id") && message.value("id").toInt() == id) return message;
        earlier_.push_back(message);
    }
}

}  // namespace qel::host::automation::test

// Programs run as their own processes for the automation tests: a private
// runtime and data folder per test, the program's output and status, and a
// client that speaks the automation protocol over the real socket.
#pragma once

#include "platform/system/temporary_files.h"
#include "tests/support/sim_process.h"
#include "tests/support/reachable_folder.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::automation::test {

struct Finished {
    int status = -1;  // exit status, -1 when it had to be killed
    std::string out;
    std::string err;
    // Why it was killed before its time was up: the sign, seen while it
    // ran, that it does what it should not.
    std::string stoppedBecause;
};

// A sign looked for while a program runs: what it shows, or nothing.
using RunningSign = std::function<std::optional<std::string>()>;

// The first entry in any of the folders, for a program that should write
// nothing: a settings file, a lock, a socket.
RunningSign somethingWrittenIn(std::vector<std::filesystem::path> folders);

std::string readAll(const std::filesystem::path& file);

// The first whole message of the bytes read so far, taken off their front;
// nullopt while it has not come in whole.
std::optional<QJsonObject> takeMessage(std::string& buffer);

// qelvarsim over TCP, and in `init` the desktop's settings for a link to it
// (definition files, MCU file, start-up sheets hidden); nothing, with a
// failure recorded, when the simulator does not start.
std::optional<qel::test::SimProcess> startSimulatorFor(const std::filesystem::path& init);

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends what a failed test left running.
    void TearDown() override;

    // Starts the program with standard input from `input`; its output goes
    // to files read by finish(). A `traced` program stops before it starts,
    // traced by this process.
    pid_t spawn(const std::vector<std::string>& argv, const std::string& input = {}, bool traced = false);
    // The exit status, 128 for a signal, -1 when it did not end in time (it
    // is then killed).
    int waitFor(pid_t pid, std::chrono::milliseconds limit);
    Finished run(const std::vector<std::string>& argv, const std::string& input = {},
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The same, killed at once (status -1) when `sign` shows something.
    Finished runUnless(const std::vector<std::string>& argv, const RunningSign& sign,
                       std::chrono::milliseconds limit);
    // What the last program spawned wrote so far.
    std::string lastOut() const;
    std::string lastErr() const;

    bool socketGoneWithin(std::chrono::milliseconds limit) const;

    static std::string program(const char* name) { return qel::test::binDir() + "/" + name; }
    std::filesystem::path registrationFile() const {
        return data_ / "qelvar" / "automation" / "VQ_DOVE.vqcom.json";
    }

    system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelvar-automation-process-");
    std::filesystem::path runtime_;
    std::filesystem::path data_;
    std::filesystem::path config_;
    std::filesystem::path socket_;
    std::pair<std::filesystem::path, std::filesystem::path> outputs_;
    int serial_ = 0;
    std::vector<pid_t> running_;  // spawned and not yet waited for
};

// One client connection over the real socket; every wait is bounded.
class SocketClient {
public:
    // Tries again while nobody listens at `socket` yet, for at most
    // `patience`: a server that is starting is waited for by connecting to
    // it, never by looking for its file. With the `server`'s process, the
    // wait ends as soon as that process has ended (it is not reaped).
    explicit SocketClient(const std::filesystem::path& socket,
                          std::chrono::milliseconds patience = std::chrono::milliseconds(0), pid_t server = -1);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Why it did not connect: the server's end and status, or the wait.
    const std::string& whyNot() const { return whyNot_; }
    // Sends the request and returns its id.
    int send(const std::string& method, const QJsonArray& params = {});
    // Sends one message with `body` as it stands.
    void sendBody(const std::string& body);
    // The next message; an empty object when none came in time or the
    // connection ended.
    QJsonObject next(std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The reply to the request, keeping what came before it.
    QJsonObject reply(int id, std::chrono::milliseconds wait = std::chrono::seconds(5));
    QJsonObject call(const std::string& method, const QJsonArray& params = {},
                     std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        return reply(send(method, params), wait);
    }
    // Bytes this client sent that the server has not read yet; -1 when the
    // socket cannot tell.
    int unread() const;
    // Messages that came before a reply waited for.
    std::vector<QJsonObject> takeEarlier() { return std::exchange(earlier_, {}); }
    void close();

private:
    int fd_ = -1;
    int nextId_ = 1;
    std::string whyNot_;
    std::string buffer_;
    std::vector<QJsonObject> earlier_;
};

// True once the desktop has read everything `client` sent (at most `limit`
// later).
bool takenWithin(const SocketClient& client, std::chrono::milliseconds limit);

// Check_run's states.
inline constexpr int kRunning = 260;
inline constexpr int kStopped = 261;

// Check_run's state as `client` sees it, asked until it is `wanted` or the
// wait is over; -1 when a call went unanswered.
int runStateBecomes(SocketClient& client, int wanted, std::chrono::milliseconds wait);

// Starts the target at 1000h in a loop that calls a function for ever
// (written there first), and sees it run; a failure is recorded.
void startRunningForEver(SocketClient& client);

}  // namespace qel::host::automation::test

// qelvarsim (or one of its SIMx links) started as a separate process for one
// test, ended with it; in a process group of its own, so that a hang-up of
// the test's group never reaches a simulator the test holds still.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

// The folder the programs, the simulator and its firmware files are built in.
std::string binDir();

class SimProcess {
public:
    // The first line is the sign that the simulator serves its link: a
    // busy machine can put it off for many seconds, and a link opened
    // before it finds nobody there. The wait ends at once when the process
    // ends or has said its line.
    static constexpr std::chrono::milliseconds kFirstLineWait{std::chrono::seconds(60)};

    // Starts binDir()/<program> with the arguments and keeps the first line it
    // prints (empty when none came within the wait). nullopt with `why` when
    // it could not start or ended at once: a server that ended has failed.
    static std::optional<SimProcess> start(const std::string& program, const std::vector<std::string>& args,
                                           std::string& why, std::chrono::milliseconds firstLineWait = kFirstLineWait);
    // As start, but a process that ended at once is kept, so that its exit
    // status can be read with terminate().
    static std::optional<SimProcess> launch(const std::string& program, const std::vector<std::string>& args,
                                            std::string& why, std::chrono::milliseconds firstLineWait = kFirstLineWait);
    SimProcess(SimProcess&& other) noexcept;
    SimProcess& operator=(SimProcess&& other) noexcept;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    // Ends a process still running: SIGTERM, then SIGKILL when it does not go.
    ~SimProcess();

    // The first line the process printed, without the newline.
    const std::string& firstLine() const { return firstLine_; }
    // The running process's id; -1 once it was reaped.
    pid_t pid() const { return pid_; }
    // The TCP port of "listening on 127.0.0.1:NNNN (HHHH)", the port in
    // decimal and then in hexadecimal; nullopt for any other line.
    std::optional<int> tcpPort() const;
    // Sends SIGTERM and waits: the exit status (128 + signal when a signal
    // ended it), or -1 when it did not end within the limit.
    int terminate(std::chrono::milliseconds limit = std::chrono::seconds(2));

private:
    SimProcess(pid_t pid, std::string firstLine) : pid_(pid), firstLine_(std::move(firstLine)) {}
    void stop();

    pid_t pid_ = -1;                // running child, -1 once reaped
    std::optional<int> exitStatus_;  // set once the child was reaped
    std::string firstLine_;
};

}  // namespace qel::test

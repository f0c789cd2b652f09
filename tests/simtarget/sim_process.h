#pragma once
// Starts qelvarsim as a separate process and reads its first output line.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qel::sim::test {

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The first line the simulator printed (without the newline); empty when
    // it printed none within the time.
    const std::string& firstLine() const { return firstLine_; }
    // Sends SIGTERM and waits; the exit status, or -1 when it did not end.
    int terminate(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

private:
    pid_t pid_ = -1;
    std::string firstLine_;
};

// Connects to 127.0.0.1:port; -1 with errno set on failure.
int connectLocal(int port);
// Sends a request and reads until `replyBytes` bytes arrived (short time-out).
std::string exchange(int fd, const std::string& request, std::size_t replyBytes);

}  // namespace qel::sim::test

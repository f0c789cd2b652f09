// qelvarsim started as a separate process for one test, ended with it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qel::test {

class SimProcess {
public:
    // Starts build/bin/<program> (qelvarsim or one of its SIMx links) with the
    // arguments; the first line it prints (or empty) is kept. nullopt with
    // `why` when it could not start or ended at once.
    static std::optional<SimProcess> start(const std::string& program, const std::vector<std::string>& args,
                                           std::string& why,
                                           std::chrono::milliseconds firstLineWait = std::chrono::seconds(5));
    SimProcess(SimProcess&& other) noexcept;
    SimProcess& operator=(SimProcess&& other) noexcept;
    SimProcess(const SimProcess&) = delete;
    ~SimProcess();

    const std::string& firstLine() const { return firstLine_; }
    // The TCP port of "listening on 127.0.0.1:NNNN".
    std::optional<int> tcpPort() const;

private:
    void stop();
    SimProcess(pid_t pid, std::string firstLine) : pid_(pid), firstLine_(std::move(firstLine)) {}
    pid_t pid_ = -1;
    std::string firstLine_;
};

std::string binDir();

}  // namespace qel::test

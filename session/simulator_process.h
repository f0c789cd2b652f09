// The simulated target as a child process: started with its arguments, its
// first output line read (where it listens), ended when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace qel::session {

class SimulatorProcess {
public:
    // Throws std::runtime_error when the program cannot be started or prints
    // nothing within the time.
    SimulatorProcess(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds startLimit);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    const std::string& firstLine() const { return firstLine_; }
    pid_t pid() const { return pid_; }

private:
    void stop();

    pid_t pid_ = -1;
    std::string firstLine_;
};

}  // namespace qel::session

// qelvarsim started as a separate process, serving TCP on a port it chose.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qel::core::monitor::test {

class SimulatedTarget {
public:
    // Starts the simulator with `--tcp 0` and the extra arguments.
    explicit SimulatedTarget(const std::vector<std::string>& extra = {});
    ~SimulatedTarget();
    SimulatedTarget(const SimulatedTarget&) = delete;
    SimulatedTarget& operator=(const SimulatedTarget&) = delete;

    static std::string program();
    static bool available();

    // The port from "listening on 127.0.0.1:NNNN"; 0 when it did not say so.
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace qel::core::monitor::test

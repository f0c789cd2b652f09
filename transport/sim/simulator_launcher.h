// Starts the simulator program when the simulator link finds none running.
// The program is an executable named by the simulator name, looked for in the
// folder of the running program first and then on PATH. It runs detached:
// closing the link does not stop it, and it never becomes our zombie.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace qel::transport {

class SimulatorLauncher {
public:
    explicit SimulatorLauncher(std::vector<std::filesystem::path> folders);
    // The running program's folder, then the folders of PATH.
    static SimulatorLauncher standard();

    // The first executable named givenName, or failing that canonicalName
    // (the table's spelling), in the folders in order.
    std::optional<std::filesystem::path> find(std::string_view givenName,
                                              std::string_view canonicalName) const;

    // Starts it with givenName as its only argument; false when it cannot be
    // found or executed.
    bool start(std::string_view givenName, std::string_view canonicalName) const;

private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace qel::transport

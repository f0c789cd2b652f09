// Held by a test for as long as it talks to a simulator over the shared-memory
// link. A simulator name serves one conversation at a time within one IPC
// scope (platform/ipc/ipc_name.h), so the lock is the scope's: test programs,
// each in a scope of its own, never wait for one another, while programs
// given one scope from outside take their turns.
#pragma once

#include <filesystem>
#include <string>

namespace qel::test {

class SimNameLock {
public:
    // Waits for the lock of the simulator name in the current scope.
    explicit SimNameLock(const std::string& name);
    ~SimNameLock();
    SimNameLock(const SimNameLock&) = delete;
    SimNameLock& operator=(const SimNameLock&) = delete;

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace qel::test

#pragma once
// SIGTERM, SIGINT and the death of the parent process end the simulator: the
// signal handler writes to a pipe that every link server polls.

namespace qel::sim {

class ShutdownSignal {
public:
    ShutdownSignal(const ShutdownSignal&) = delete;
    ShutdownSignal& operator=(const ShutdownSignal&) = delete;

    // Installs the handlers; with `endWithParent` also asks to be sent SIGTERM
    // when the parent dies.
    bool install(bool endWithParent);
    // Readable once shutdown was requested.
    int fd() const { return readFd_; }
    bool requested() const;

private:
    friend ShutdownSignal& shutdownSignal();
    ShutdownSignal() = default;
    int readFd_ = -1;
};

ShutdownSignal& shutdownSignal();

}  // namespace qel::sim

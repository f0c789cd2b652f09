/*
 * Runs a child program with its standard output tied to a pipe and keeps the first line it prints.
 * The constructor spawns the child and waits in readFirstLine(); a child that reports nothing is
 * ended before the exception leaves. A pid_ above zero means a child still has to be ended and
 * reaped, which stop() does.
 */
#include "session/simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qel::session {
namespace {

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void closeWrite() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }
    void closeRead() {
        if (fds_[0] >= 0) ::close(fds_[0]);
        fds_[0] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Reads up to the first newline or until the limit has passed.
std::string readFirstLine(int fd, std::chrono::milliseconds limit) {
    // One byte is read at a time, so the deadline is checked between bytes. End of file, a read
    // error and a passed deadline all give an empty string, even after part of a line.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return {};
        if (c == '\n') return line;
        if (line.size() < 4096) line += c;
    }
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds startLimit) {
    Pipe out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write(), STDOUT_FILENO);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must stay unchanged until the spawn has returned.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    // While this process holds the write end too, the read would see no end of file when the child
    // exits early, and would wait out the whole limit.
    out.closeWrite();
    firstLine_ = readFirstLine(out.read(), startLimit);
    if (firstLine_.empty()) {
        // The destructor does not run for a constructor that throws, so the child is ended here. A
        // blank first line counts as no report.
        stop();
        throw std::runtime_error(program + " did not report where it listens");
    }
}

SimulatorProcess::~SimulatorProcess() { stop(); }

void SimulatorProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace qel::session

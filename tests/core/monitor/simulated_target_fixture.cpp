/*
 * Runs the simulator as a child with its standard output on a pipe, and takes the port from the
 * first line it prints. A start that fails throws nothing here: it leaves the port at 0. The
 * destructor ends the child and reaps it.
 */
#include "simulated_target.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace qel::core::monitor::test {

std::string SimulatedTarget::program() { return QELVAR_BIN_DIR "/qelvarsim"; }

bool SimulatedTarget::available() { return ::access(program().c_str(), X_OK) == 0; }

SimulatedTarget::SimulatedTarget(const std::vector<std::string>& extra) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> args = {program(), "--tcp", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // execv wants a null-terminated array; its pointers reach into `args`, which must outlive
        // the call.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Short waits let the deadline be checked while the child is silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        // End of file, as when execv failed, ends the wait early.
        if (::read(out[0], &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    ::close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) {
        try {
            port_ = std::stoi(line.substr(prefix.size()));
        } catch (...) {
            port_ = 0;
        }
    }
}

SimulatedTarget::~SimulatedTarget() {
    // Without a child pid_ is -1, which kill would take as every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace qel::core::monitor::test

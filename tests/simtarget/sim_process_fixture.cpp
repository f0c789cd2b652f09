/*
 * Runs a program as a child process and talks to it over local TCP. The constructor forks, sends
 * the child's standard output into a pipe and keeps the first line; terminate asks the child to
 * end and reaps it, and the destructor falls back to a kill. The two free functions need only a
 * port or a descriptor, and each wait has a time limit so that a silent child cannot hang a test.
 */
#include "sim_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qel::sim::test {

SimProcess::SimProcess(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        // The pointers refer into args, which lives until execv replaces the process; execv needs
        // the closing null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waiting in steps of 100 ms lets the loop look at the five-second deadline even when the
        // child prints nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        // End of file, as when the child exits early, ends the loop like a newline does.
        if (::read(out[0], &c, 1) != 1 || c == '\n') break;
        firstLine_.push_back(c);
    }
    ::close(out[0]);
}

SimProcess::~SimProcess() {
    if (pid_ > 0 && terminate() < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

int SimProcess::terminate(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the number may belong to another process, so it is forgotten and the
            // destructor signals nothing.
            pid_ = -1;
            // A death by signal is reported as 128 plus its number: SIGTERM, 15, gives 143.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

int connectLocal(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // close may overwrite errno, and callers read it to learn why the connection failed.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::string exchange(int fd, const std::string& request, std::size_t replyBytes) {
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
    std::string reply;
    char buffer[4096];
    while (reply.size() < replyBytes) {
        pollfd p{fd, POLLIN, 0};
        // The two seconds apply to each wait, not to the whole reply; on a time-out, what has
        // arrived so far is returned.
        if (::poll(&p, 1, 2000) <= 0) break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

}  // namespace qel::sim::test

// Another user keeping a lock on a file for as long as a test runs: flock(1)
// run as the user "nobody" through setpriv, as a neighbour who may only read
// the file would run it. The lock is held once the object is made (it waits
// until this process sees it held), and let go with the object, which ends
// the holder's process group.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qel::test {

class KeptLock {
public:
    enum class Kind { Exclusive, Shared };

    // Why this machine cannot run a command as another user (no root, no
    // setpriv or flock), or empty when it can: a test is skipped for that
    // reason alone.
    static std::string unavailable() {
        if (::geteuid() != 0) return "needs root (id -u is not 0) to hold the lock as another user";
        if (::access("/usr/bin/setpriv", X_OK) != 0 || ::access("/usr/bin/flock", X_OK) != 0)
            return "needs /usr/bin/setpriv and /usr/bin/flock to hold the lock as another user";
        return {};
    }

    // The lock held on `file`, or nothing with why in `why` where the lock
    // was not seen held within a generous wait (another user cannot reach
    // the file, say). Call it where unavailable() is empty.
    static std::optional<KeptLock> hold(const std::filesystem::path& file, Kind kind, std::string& why) {
        KeptLock lock;
        lock.pid_ = ::fork();
        if (lock.pid_ < 0) {
            why = "fork failed";
            return std::nullopt;
        }
        if (lock.pid_ == 0) {
            ::setpgid(0, 0);
            ::execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/flock",
                    kind == Kind::Exclusive ? "-x" : "-s", file.c_str(), "/bin/sleep", "900",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(lock.pid_, lock.pid_);
        // Held once a lock this process would need is refused: a shared one
        // against an exclusive holder, an exclusive one against a shared.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(lock.pid_, &status, WNOHANG) == lock.pid_) {
                lock.pid_ = -1;
                why = "flock as another user ended at once (status " + std::to_string(status) + ")";
                return std::nullopt;
            }
            if (lock.refused(file, kind == Kind::Exclusive ? LOCK_SH : LOCK_EX)) return lock;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        why = "the other user's lock was not seen held within 30 s";
        return std::nullopt;
    }

    // The process that took the lock (flock(1), which then runs the sleep).
    pid_t pid() const { return pid_; }

    KeptLock(KeptLock&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    KeptLock& operator=(KeptLock&&) = delete;
    ~KeptLock() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    KeptLock() = default;

    static bool refused(const std::filesystem::path& file, int operation) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool refused = ::flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return refused;
    }

    pid_t pid_ = -1;
};

}  // namespace qel::test

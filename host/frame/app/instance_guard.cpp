#include "host/frame/app/instance_guard.h"

#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/runtime_folder.h"
#include "platform/system/write_all.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace qel::host {
namespace {

constexpr auto kQuietWait = std::chrono::seconds(1);
// Milliseconds between tries to reach an instance whose queue is full.
constexpr int kConnectRetry = 50;
// Tries to take a lock file that an ending instance removes meanwhile.
constexpr int kLockTries = 8;

using automation::SocketAddress;

// While a second start waits, the signals that would end it (an interrupt
// from the terminal, a termination, a hang-up) end the wait instead, so that
// it can withdraw its request and say so. The handler only wakes the wait.
class WithdrawSignals {
public:
    WithdrawSignals() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_.reset(ends[0]);
        write_.reset(ends[1]);
        wakeFd = ends[1];
        struct sigaction action {};
        action.sa_handler = &wake;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], nullptr, &previous_[i]);
            // A start told to ignore one keeps ignoring it.
            if (previous_[i].sa_handler == SIG_IGN) continue;
            installed_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~WithdrawSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i) {
            if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
        }
        wakeFd = -1;
    }
    WithdrawSignals(const WithdrawSignals&) = delete;
    WithdrawSignals& operator=(const WithdrawSignals&) = delete;

    int fd() const { return read_.get(); }
    void drain() const {
        char bytes[16];
        while (::read(read_.get(), bytes, sizeof bytes) > 0) {
        }
    }

private:
    static void wake(int) {
        const int saved = errno;
        const char byte = 1;
        if (wakeFd >= 0) (void)!::write(wakeFd, &byte, 1);
        errno = saved;
    }

    static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
    static inline volatile std::sig_atomic_t wakeFd = -1;
    system::UniqueFd read_;
    system::UniqueFd write_;
    std::array<struct sigaction, 3> previous_{};
    std::array<bool, 3> installed_{};
};

bool sendByte(int fd, std::uint8_t byte) { return system::writeAll(fd, &byte, 1); }

}  // namespace

std::filesystem::path InstanceGuard::folderFor(std::string_view product, std::string* error) {
    std::string why;
    auto folder = productRuntimeFolder(product, why);
    if (folder && makeProductRuntimeFolder(*folder, why)) return *folder;
    if (error) *error = why;
    return {};
}

std::optional<InstanceGuard> InstanceGuard::acquire(const std::filesystem::path& folder,
                                                    std::string* error) {
    InstanceGuard guard;
    const auto lockPath = folder / instanceFileName("instance", ".lock");
    // An instance that ends removes its lock file while it holds it, and the
    // folder once it is empty: a lock taken on a file no longer in its place
    // locks nothing, and is taken again on the file now there.
    for (int attempt = 0;; ++attempt) {
        guard.lock_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!guard.lock_ && errno == ENOENT && attempt < kLockTries) {
            std::string why;
            if (!makeProductRuntimeFolder(folder, why)) {
                if (error) *error = why;
                return std::nullopt;
            }
            continue;
        }
        if (!guard.lock_) {
            if (error) *error = lockPath.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (::flock(guard.lock_.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
        struct stat held {};
        struct stat there {};
        if (::fstat(guard.lock_.get(), &held) == 0 && ::lstat(lockPath.c_str(), &there) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino)
            break;
        if (attempt >= kLockTries) {
            if (error) *error = lockPath.string() + " keeps being replaced";
            return std::nullopt;
        }
    }
    guard.folder_ = folder;
    guard.lockPath_ = lockPath;
    // Holding the lock makes any socket left here a dead instance's.
    guard.socketPath_ = folder / instanceFileName("handover", ".sock");
    ::unlink(guard.socketPath_.c_str());
    std::string why;
    const auto address = SocketAddress::of(guard.socketPath_, why);
    if (!address) {
        // Still the one instance; it only cannot be handed requests.
        if (error) *error = why;
        return guard;
    }
    guard.listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!guard.listener_ || ::bind(guard.listener_.get(), address->get(), address->size()) != 0 ||
        ::listen(guard.listener_.get(), 4) != 0) {
        if (error) *error = guard.socketPath_.string() + ": " + std::strerror(errno);
        guard.listener_.reset();
        return guard;
    }
    guard.reception_.emplace(guard.listener_.get(), ::getuid());
    return guard;
}

InstanceGuard::~InstanceGuard() {
    if (!lock_) return;
    if (listener_) ::unlink(socketPath_.c_str());
    // Removed while held: whoever opened it meanwhile finds it gone once
    // the lock is theirs, and takes the one in its place.
    ::unlink(lockPath_.c_str());
    lock_.reset();
    removeEmptyProductRuntimeFolder(folder_);
}

HandOverReply InstanceGuard::handOver(const std::filesystem::path& folder, const HandOverRequest& request,
                                      const std::function<void()>& stillWaiting) {
    using Clock = std::chrono::steady_clock;
    const WithdrawSignals withdraw;
    // The second counts from the start, whether the instance has let this
    // start in yet or not.
    const auto quietUntil = Clock::now() + kQuietWait;
    bool told = !stillWaiting;
    const auto quietLeft = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(quietUntil - Clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    };
    std::string why;
    const auto address = SocketAddress::of(folder / instanceFileName("handover", ".sock"), why);
    system::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd || !address) return HandOverReply::Refused;
    // While the instance's queue of connections is full (many second starts
    // at once) a connect that does not wait is refused: it is tried again a
    // moment later, so that a signal withdraws and the waiting line comes on
    // time meanwhile.
    while (::connect(fd.get(), address->get(), address->size()) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return HandOverReply::Refused;
        pollfd wake{withdraw.fd(), POLLIN, 0};
        const int pause = told ? kConnectRetry : std::min(kConnectRetry, quietLeft());
        if (::poll(&wake, withdraw.fd() >= 0 ? 1 : 0, pause) > 0) return HandOverReply::Withdrawn;
        if (!told && Clock::now() >= quietUntil) {
            told = true;
            stillWaiting();
        }
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return HandOverReply::Refused;
    // An instance that refuses the sender at once may close before the
    // record is through: its answer is read all the same.
    const auto record = encodeHandOver(request);
    system::writeAll(fd.get(), record.data(), record.size());

    bool confirmed = false;
    for (;;) {
        pollfd ready[2] = {{fd.get(), POLLIN, 0}, {withdraw.fd(), POLLIN, 0}};
        const int timeout = told ? -1 : quietLeft();
        const int count = ::poll(ready, withdraw.fd() >= 0 ? 2 : 1, timeout);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return HandOverReply::Ended;
        if (count == 0) {
            told = true;
            stillWaiting();
            continue;
        }
        if (ready[1].revents != 0) {
            // Until it has confirmed, the request can still be withdrawn;
            // after that the answer is moments away and tells what happens.
            if (!confirmed) return HandOverReply::Withdrawn;
            withdraw.drain();
        }
        if (ready[0].revents == 0) continue;
        std::uint8_t byte = 0;
        const ssize_t got = ::recv(fd.get(), &byte, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return HandOverReply::Ended;
        switch (byte) {
            case hand_over_byte::kReady:
                if (confirmed || !sendByte(fd.get(), hand_over_byte::kConfirm)) return HandOverReply::Ended;
                confirmed = true;
                continue;
            default:
                return handOverReplyOf(byte);
        }
    }
}

}  // namespace qel::host

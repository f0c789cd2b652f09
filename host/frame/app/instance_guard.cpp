#include "host/frame/app/instance_guard.h"

#include "host/frame/automation/local_socket.h"
#include "platform/ipc/ipc_name.h"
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

// A folder only this user can reach: created 0700 when missing, refused
// when it is a link, another user's, or open to others.
bool safeFolder(const std::filesystem::path& folder, std::string* error) {
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (error) *error = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        if (error) *error = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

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
    if (product.empty() || product.find('/') != std::string_view::npos || product == "." ||
        product == "..") {
        if (error) *error = "no usable product name for the instance folder";
        return {};
    }
    std::filesystem::path base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        base = std::filesystem::path(runtime) / "qelvar";
    } else {
        base = "/tmp/qelvar-" + std::to_string(::getuid());
    }
    if (!safeFolder(base, error)) return {};
    // Separate runs (the tests') each meet only their own instance, as they
    // meet only their own links; a user's desktops share the unscoped one.
    std::string name(product);
    if (const char* scope = std::getenv(ipc::kScopeVariable); scope && *scope)
        name += "." + ipc::escapedIpcText(scope);
    const auto folder = base / name;
    if (!safeFolder(folder, error)) return {};
    return folder;
}

std::optional<InstanceGuard> InstanceGuard::acquire(const std::filesystem::path& folder,
                                                    std::string* error) {
    InstanceGuard guard;
    const auto lockPath = folder / "instance.lock";
    guard.lock_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!guard.lock_) {
        if (error) *error = lockPath.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(guard.lock_.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // Holding the lock makes any socket left here a dead instance's.
    guard.socketPath_ = folder / "handover.sock";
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
    if (listener_) ::unlink(socketPath_.c_str());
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
    const auto address = SocketAddress::of(folder / "handover.sock", why);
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

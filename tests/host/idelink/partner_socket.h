// The development environment's end of the IDE link, for tests.
#pragma once

#include "host/frame/automation/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::idelink::test {

// A socket the test listens on, as the development environment would.
class Partner {
public:
    explicit Partner(const std::filesystem::path& path) : path_(path) {
        std::string why;
        const auto address = automation::SocketAddress::of(path, why);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (address) ::bind(fd_, address->get(), address->size());
        ::listen(fd_, 4);
    }
    ~Partner() { ::close(fd_); }
    Partner(const Partner&) = delete;
    Partner& operator=(const Partner&) = delete;

    // Everything one connection sent; empty when none came.
    std::string receive() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return {};
        const int peer = ::accept(fd_, nullptr, nullptr);
        std::string data;
        char chunk[1024];
        for (ssize_t n; (n = ::recv(peer, chunk, sizeof chunk, 0)) > 0;) data.append(chunk, std::size_t(n));
        ::close(peer);
        return data;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// A partner that listens but never accepts, with its queue of connections
// full: a connect waits until the partner accepts or ends.
class StuckPartner {
public:
    explicit StuckPartner(const std::filesystem::path& path) {
        std::string why;
        const auto address = automation::SocketAddress::of(path, why);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!address || ::bind(fd_, address->get(), address->size()) != 0 || ::listen(fd_, 0) != 0) return;
        for (int i = 0; i < 64; ++i) {
            const int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const bool queued = ::connect(waiting, address->get(), address->size()) == 0;
            if (!queued) {
                full_ = errno == EAGAIN;
                ::close(waiting);
                return;
            }
            queued_.push_back(waiting);
        }
    }
    ~StuckPartner() {
        end();
        for (const int fd : queued_) ::close(fd);
    }
    StuckPartner(const StuckPartner&) = delete;
    StuckPartner& operator=(const StuckPartner&) = delete;

    // True when one more connect would have to wait.
    bool full() const { return full_; }
    // The partner ends; whoever waits for it gives up.
    void end() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool full_ = false;
    std::vector<int> queued_;
};

}  // namespace qel::host::idelink::test

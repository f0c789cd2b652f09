// The development environment's end of the IDE link, for tests.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace qel::host::idelink::test {

// A socket the test listens on, as the development environment would.
class Partner {
public:
    explicit Partner(const std::filesystem::path& path) : path_(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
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

}  // namespace qel::host::idelink::test

/*
 * Opens a loopback connection and runs one request and reply over it; the caller owns the
 * descriptor and closes it.
 */
#include "tcp_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qel::sim::test {

int connectLocal(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // close() can overwrite errno, so the reason connect() failed is kept across it.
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
        // The 2000 ms bound each wait, not the whole reply; a time-out, error or end of stream
        // returns whatever has arrived.
        if (::poll(&p, 1, 2000) <= 0) break;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

}  // namespace qel::sim::test

// Common ground of the transport tests: private IPC names, no link left open
// by an earlier test, nothing left in /dev/shm afterwards, and the real ends
// the links talk to (a pseudo-terminal, a loopback listener).
#pragma once

#include "tests/platform/child_process.h"
#include "tests/support/pseudo_terminal.h"
#include "transport/api/com.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::testing {

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        usePrivateIpcScope();
        while (COM_Is_Open(nullptr)) COM_Close();
        COM_SetTimeOut(4);
    }
    void TearDown() override {
        while (COM_Is_Open(nullptr)) COM_Close();
        // A detached simulator may still be on its way out.
        for (int i = 0; i < 300 && !leftoverIpcObjects().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(leftoverIpcObjects().empty());
    }
    qel::transport::Transport& openLink() {
        return *qel::transport::transportLibrary().openTransport();
    }
};

// A listening TCP socket on the loopback interface.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 4) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~LoopbackListener() {
        if (peer_ >= 0) ::close(peer_);
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    // The connection the link made; accepted on first use.
    int peer() {
        if (peer_ < 0) peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_;
    }
    void write(const std::string& bytes) {
        ASSERT_EQ(::send(peer(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void closePeer() {
        ::close(peer());
        peer_ = -2;  // closed, not to be accepted again
    }
    void stopListening() {
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

// A listener whose queue of connections is full: the kernel drops further
// connection requests, so a client hears nothing until its time-out.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 0) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        // Fill the queue; each of these connects at once and is never accepted.
        for (int i = 0; i < 4; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), size);
            fillers_.push_back(client);
        }
        // The first one is in the queue once it is connected.
        pollfd first{fillers_.front(), POLLOUT, 0};
        if (::poll(&first, 1, 5000) == 1 && (first.revents & POLLOUT)) port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        for (int fd : fillers_) ::close(fd);
        ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    // 0 when the queue could not be filled.
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

inline std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace qel::testing

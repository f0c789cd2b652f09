// Common ground of the transport tests: private IPC names, no link left open
// by an earlier test, nothing left in /dev/shm afterwards, and the real ends
// the links talk to (a pseudo-terminal, a loopback listener).
#pragma once

#include "tests/platform/child_process.h"
#include "transport/api/com.h"
#include "transport/transport_library.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// A pseudo-terminal: the link opens the slave path, the test plays the
// target on the master side.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            if (const char* name = ptsname(master_)) slave_ = name;
        }
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return slave_; }
    int master() const { return master_; }
    void write(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the link sent, waiting up to 2 s for count bytes.
    std::string read(std::size_t count) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string slave_;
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

inline std::chrono::milliseconds elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

}  // namespace qel::testing

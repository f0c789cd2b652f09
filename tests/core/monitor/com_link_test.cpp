// The monitor over the real transport library, bound as the host binds it,
// with a TCP socket of the test standing in for the target.
#include "core/api/env.h"
#include "core/api/in3.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "core/target/monitor/monitor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qel::core::monitor::test {
namespace {

// Owns one descriptor and closes it; -1 means none. Copies are forbidden because two owners would
// close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Each test gets a freshly loaded library, bound to the core, and an open connection whose far end
// is peer_.
class ComLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = ::dlopen(QELVAR_LIB_DIR "/libparlex.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        ASSERT_EQ(ENV_SetParlexInstance(library_), 1);
        connectToCore(monitor());
        errorState().clear();

        // The port is left 0, so the system picks a free one; getsockname then tells which, for
        // the open below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_.get(), 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        char host[] = "127.0.0.1";
        const auto& com = coreFrame().transport().entryPoints();
        ASSERT_EQ(com.open(3, host, ntohs(address.sin_port)), 1);
        // Open and accept can run one after the other in this thread, as the system completes a
        // connection to a listening socket before it is accepted.
        peer_ = std::make_unique<Fd>(::accept(listener_.get(), nullptr, nullptr));
        ASSERT_TRUE(*peer_);
    }
    // The link is closed while the library that holds its code is still loaded; the core lets go
    // of the handle before dlclose.
    void TearDown() override {
        coreFrame().transport().entryPoints().close();
        peer_.reset();
        ENV_SetParlexInstance(nullptr);
        if (library_) ::dlclose(library_);
    }

    // Tests send the reply before the command; it waits in the socket until the monitor reads.
    void peerSends(const std::string& bytes) {
        ASSERT_EQ(::send(peer_->get(), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    // Does not wait: with nothing there, or on an error, it gives an empty string.
    std::string peerReceived() {
        char buffer[4096];
        const ssize_t n = ::recv(peer_->get(), buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    void* library_ = nullptr;
    Fd listener_{::socket(AF_INET, SOCK_STREAM, 0)};
    // Held by pointer because the descriptor exists only after the accept and Fd cannot be
    // assigned.
    std::unique_ptr<Fd> peer_;
};

TEST_F(ComLinkTest, CommandAndReplyTravelThroughTheTransport) {
    peerSends("(0ABCDEF)");
    std::uint32_t address = 0;
    EXPECT_EQ(in3_cmd_1F(&address, '1'), '0');
    EXPECT_EQ(address, 0xABCDEFu);
    EXPECT_EQ(peerReceived(), "(1F)");
}

TEST_F(ComLinkTest, BinaryDumpThroughTheTransport) {
    // The sum is taken over what travels: 1B + 61 + 42 is BE, negated 42. ESC and 'a' make the
    // byte 0x21.
    peerSends(std::string("(0\x1B" "aB") + "42" + ")");
    std::uint8_t out[2] = {};
    EXPECT_EQ(in3_DUMP(0x100, '0', 2, out), '0');
    EXPECT_EQ(out[0], 0x21);
    EXPECT_EQ(out[1], 'B');
}

TEST_F(ComLinkTest, SelfCheckWithoutALinkFails) {
    coreFrame().transport().entryPoints().close();
    std::int32_t result = -1;
    EXPECT_EQ(in3_SELF(&result), 0);
    EXPECT_EQ(errorState().error(), 16004u);
    // The caller's value is left as it was when the check cannot run. TearDown then closes the
    // link a second time.
    EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace qel::core::monitor::test

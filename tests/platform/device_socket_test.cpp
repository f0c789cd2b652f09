// The device sockets: messages that lie about their length, folders that are
// not the user's own, and a server that talks out of step, all refused
// without harm; a real request and reply in between.
#include "child_process.h"
#include "platform/device/device_channel.h"
#include "platform/device/device_driver.h"
#include "platform/device/device_message.h"
#include "platform/device/device_server.h"
#include "platform/device/device_socket_path.h"
#include "platform/device/port_io.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace qel::testing {
namespace {

using namespace qel::device;

std::vector<std::uint8_t> bodyOf(const std::vector<std::uint8_t>& message) { return {message.begin() + 4, message.end()}; }

TEST(DeviceMessage, RoundTripAndMalformedBodies) {
    const DeviceRequest request{Operation::Write, 0x222012, 4, {1, 2, 3}};
    const auto message = encodeRequest(request);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 4u + 9u + 3u);
    const auto back = decodeRequest(bodyOf(*message));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->operation, Operation::Write);
    EXPECT_EQ(back->code, 0x222012u);
    EXPECT_EQ(back->replyLimit, 4u);
    EXPECT_EQ(back->data, request.data);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
    };
    const Case bad[] = {{"empty", {}},
                        {"short", {1, 0, 0, 0, 0, 0, 0, 0}},
                        {"unknown operation", {9, 0, 0, 0, 0, 0, 0, 0, 0}},
                        {"reply limit past any message", {1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto& c : bad) EXPECT_FALSE(decodeRequest(c.body)) << c.name;
    EXPECT_FALSE(decodeReply(std::vector<std::uint8_t>{})) << "a reply needs its result";
    EXPECT_FALSE(decodeReply(std::vector<std::uint8_t>{2})) << "results are 0 or 1";
    EXPECT_FALSE(messageLength(std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(messageLength(std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0x7F}));
    EXPECT_FALSE(encodeRequest({Operation::Write, 0, 0, std::vector<std::uint8_t>(kMaxMessage)}));
}

class DeviceSocket : public ::testing::Test {
protected:
    void SetUp() override {
        usePrivateIpcScope();
        runtime_ = std::filesystem::temp_directory_path() / ("qelvar-devices-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(runtime_);
    }
    std::filesystem::path runtime_;
};

TEST_F(DeviceSocket, AFolderThatIsNotPrivateIsRefused) {
    const auto folder = deviceFolder(true);
    ASSERT_TRUE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(folder->c_str(), 0755);
    EXPECT_FALSE(deviceFolder(false));
    EXPECT_FALSE(deviceSocketPath("USBMON0", true)) << "another user could reach a device in it";
    std::string error;
    EXPECT_FALSE(DeviceServer::open("USBMON0", error));
    EXPECT_FALSE(error.empty());
}

// Serves the device from a thread until the object goes.
class Served {
public:
    Served(const std::string& name, DeviceHandler& handler) : server_(open(name)) {
        if (server_ && ::pipe(stop_) == 0) thread_ = std::thread([this, &handler] {
            std::string ignored;
            server_->serve(handler, stop_[0], ignored);
        });
    }
    ~Served() {
        if (thread_.joinable()) {
            (void)!::write(stop_[1], "x", 1);
            thread_.join();
            ::close(stop_[0]);
            ::close(stop_[1]);
        }
    }

private:
    static std::optional<DeviceServer> open(const std::string& name) {
        std::string error;
        return DeviceServer::open(name, error);
    }
    std::optional<DeviceServer> server_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

class Echo final : public DeviceHandler {
public:
    bool attach(int) override { return users++ == 0 || shared; }
    DeviceReply handle(int, const DeviceRequest& r) override {
        if (r.operation == Operation::PortIn) return {true, {std::uint8_t(r.code)}};
        return {true, std::vector<std::uint8_t>(oversize ? r.replyLimit + 1 : r.data.size(), 0x5A)};
    }
    void detach(int) override { --users; }
    std::atomic<int> users{0};
    bool shared = false;
    bool oversize = false;
};

TEST_F(DeviceSocket, RequestsRepliesAndABusyDevice) {
    Echo echo;
    Served served("Tlptdrv2\\isa\\io378", echo);
    EXPECT_TRUE(deviceServed("Tlptdrv2\\isa\\io378"));
    EXPECT_FALSE(deviceServed("USBMON0"));
    DeviceDriver driver;
    ASSERT_TRUE(driver.open("Tlptdrv2\\isa\\io378"));
    const std::uint8_t data[3] = {1, 2, 3};
    const auto reply = driver.control(0x222008, data, 8);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 3u);
    DeviceDriver second;
    EXPECT_FALSE(second.open("Tlptdrv2\\isa\\io378")) << "the handler turned a second user away";
}

TEST_F(DeviceSocket, TheServerHandsOutNoMoreThanTheLimit) {
    Echo echo;
    echo.oversize = true;
    Served served("pcx7715", echo);
    DeviceDriver driver;
    ASSERT_TRUE(driver.open("pcx7715"));
    const auto reply = driver.control(1, {}, 4);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 4u);
}

TEST_F(DeviceSocket, PortsNobodyServesReadAllOnes) {
    PortIo nothing(0x278);
    EXPECT_FALSE(nothing.present());
    EXPECT_EQ(nothing.in(0x279), 0xFF);
    nothing.out(0x27A, 0x12);
    Echo echo;
    Served served(portDeviceName(0x378), echo);
    PortIo port(0x378);
    EXPECT_TRUE(port.present());
    EXPECT_EQ(port.in(0x37A), 0x7A);
}

TEST_F(DeviceSocket, AServerOutOfStepIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> sent;  // all the server says
        bool opens;
    };
    const Case cases[] = {
        {"a hello that announces 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 1}, false},
        {"a hello cut short", {2, 0, 0, 0, 1}, false},
        {"a reply past the limit", {1, 0, 0, 0, 1, 6, 0, 0, 0, 1, 1, 2, 3, 4, 5}, true},
    };
    for (const auto& c : cases) {
        const auto path = deviceSocketPath("USBMON0", true);
        ASSERT_TRUE(path);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        std::thread server([&] {
            const int client = ::accept(listener, nullptr, nullptr);
            (void)!::write(client, c.sent.data(), c.sent.size());
            char drain[64];
            while (::read(client, drain, sizeof drain) > 0) {
            }
            ::close(client);
        });
        {
            DeviceDriver driver;
            driver.setTimeOut(std::chrono::milliseconds(50));
            EXPECT_EQ(driver.open("USBMON0"), c.opens) << c.name;
            if (c.opens) {
                EXPECT_FALSE(driver.control(1, {}, 4)) << c.name;
                EXPECT_FALSE(driver.isOpen()) << c.name << ": nothing after it can be trusted";
            }
        }
        server.join();
        ::close(listener);
        ::unlink(path->c_str());
    }
}

}  // namespace
}  // namespace qel::testing

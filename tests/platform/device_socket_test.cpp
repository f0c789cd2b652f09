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
#include "platform/system/socket_address.h"
#include "tests/support/long_paths.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <condition_variable>
#include <map>
#include <optional>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace qel::testing {
namespace {

using namespace qel::device;

std::vector<std::uint8_t> bodyOf(const std::vector<std::uint8_t>& message) { return {message.begin() + 4, message.end()}; }

TEST(DeviceMessage, RoundTripAndMalformedBodies) {
    const DeviceRequest request{Operation::Write, 0x222012, 4, {1, 2, 3}, 0x89ABCDEF};
    const auto message = encodeRequest(request);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 4u + 13u + 3u);
    const auto back = decodeRequest(bodyOf(*message));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, 0x89ABCDEFu);
    EXPECT_EQ(back->operation, Operation::Write);
    EXPECT_EQ(back->code, 0x222012u);
    EXPECT_EQ(back->replyLimit, 4u);
    EXPECT_EQ(back->data, request.data);
    const auto reply = decodeReply(bodyOf(encodeReply({true, {7, 8}, 0x89ABCDEF})));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->number, 0x89ABCDEFu) << "a reply names the request it answers";
    EXPECT_TRUE(reply->done);
    EXPECT_EQ(reply->data, (std::vector<std::uint8_t>{7, 8}));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
    };
    const Case bad[] = {{"empty", {}},
                        {"short", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
                        {"unknown operation", {1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
                        {"reply limit past any message", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const auto& c : bad) EXPECT_FALSE(decodeRequest(c.body)) << c.name;
    EXPECT_FALSE(decodeReply(std::vector<std::uint8_t>{1, 0, 0, 0})) << "a reply needs its result";
    EXPECT_FALSE(decodeReply(std::vector<std::uint8_t>{1, 0, 0, 0, 2})) << "results are 0 or 1";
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

// A runtime folder deep in a home folder puts a device's socket past what
// a socket address holds: it is served and reached all the same.
TEST_F(DeviceSocket, ADeviceIsServedAndReachedWhateverTheLengthOfItsPath) {
    const auto first = deviceSocketPath("pcx7715", true);
    ASSERT_TRUE(first);
    const std::size_t below = first->size() - runtime_.native().size();
    for (const std::size_t length : {std::size_t(0), std::size_t(108), std::size_t(300)}) {
        const auto runtime = qel::test::folderForLength(runtime_ / std::to_string(length), below, length);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const auto path = deviceSocketPath("pcx7715", true);
        ASSERT_TRUE(path);
        SCOPED_TRACE("a socket path of " + std::to_string(path->size()) + " characters");
        Echo echo;
        Served served("pcx7715", echo);
        EXPECT_TRUE(deviceServed("pcx7715"));
        DeviceDriver driver;
        ASSERT_TRUE(driver.open("pcx7715"));
        const std::uint8_t data[3] = {1, 2, 3};
        EXPECT_EQ(driver.control(1, data, 8), std::vector<std::uint8_t>(3, 0x5A));
    }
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

// Answers each request with its data, except that the answer to the first
// waits until the test lets it go, as a server stopped for a while does. A
// request without data (a read, or a control request that reads) hands out
// what the device holds for the host, each block once.
class HeldFirstAnswer final : public DeviceHandler {
public:
    explicit HeldFirstAnswer(std::vector<std::vector<std::uint8_t>> forTheHost = {})
        : forTheHost_(std::move(forTheHost)) {}
    bool attach(int) override { return true; }
    DeviceReply handle(int, const DeviceRequest& r) override {
        std::unique_lock lock(mutex_);
        const bool reads = r.operation != Operation::PortIn && r.data.empty();
        seen_.push_back(r.operation == Operation::PortIn ? std::uint8_t(r.code) : reads ? 0 : r.data.at(0));
        if (seen_.size() == 1) released_.wait(lock, [this] { return let_go_; });
        if (r.operation == Operation::PortIn) return {true, {std::uint8_t(r.code)}};
        if (!reads) return {true, r.data};
        if (forTheHost_.empty()) return {true, {}};
        DeviceReply handedOut{true, std::move(forTheHost_.front())};
        forTheHost_.erase(forTheHost_.begin());
        return handedOut;
    }
    void detach(int) override {}
    void letGo() {
        {
            const std::lock_guard lock(mutex_);
            let_go_ = true;
        }
        released_.notify_all();
    }
    // Lets go whatever happens to the test, before the server is ended.
    struct LetGoAtEnd {
        HeldFirstAnswer& server;
        ~LetGoAtEnd() { server.letGo(); }
    };
    // The first byte of every request the server was given, in order.
    std::vector<std::uint8_t> seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool let_go_ = false;
    std::vector<std::uint8_t> seen_;
    std::vector<std::vector<std::uint8_t>> forTheHost_;
};

// Long enough for a loaded machine's server thread to answer once let go.
constexpr auto kAnswerWait = std::chrono::seconds(10);

TEST_F(DeviceSocket, ALateAnswerIsPassedOverAndTheNextRequestGetsItsOwn) {
    HeldFirstAnswer server;
    Served served("pcx7715", server);
    const HeldFirstAnswer::LetGoAtEnd letGo{server};
    DeviceDriver driver;
    ASSERT_TRUE(driver.open("pcx7715"));
    driver.setTimeOut(std::chrono::milliseconds(100));
    const std::uint8_t first[1] = {0xA1};
    EXPECT_FALSE(driver.control(1, first, 8)) << "the server held its answer past the time-out";
    EXPECT_TRUE(driver.isOpen());
    EXPECT_TRUE(driver.owesAnswer());
    EXPECT_TRUE(driver.needsSettling());
    const std::uint8_t second[1] = {0xB2};
    EXPECT_FALSE(driver.control(1, second, 8)) << "the server is silent still";

    server.letGo();
    driver.setTimeOut(kAnswerWait);
    const std::uint8_t third[1] = {0xC3};
    const auto reply = driver.control(1, third, 8);
    ASSERT_TRUE(reply) << "the answer of the first request came late";
    EXPECT_EQ(*reply, std::vector<std::uint8_t>{0xC3}) << "each request gets its own answer";
    EXPECT_FALSE(driver.owesAnswer());
    EXPECT_EQ(server.seen(), (std::vector<std::uint8_t>{0xA1, 0xC3})) << "nothing is sent to a silent server";
    EXPECT_TRUE(driver.needsSettling()) << "until its user has settled the device";
    driver.markSettled();
    const std::uint8_t fourth[1] = {0xD4};
    EXPECT_EQ(driver.control(1, fourth, 8), std::vector<std::uint8_t>{0xD4});
}

// The data a read handed out in its late answer the server holds no more:
// they wait for the next read of the same kind, past other requests and the
// settling after the silence, and come before what the server holds now. So
// for a read and for a control request that reads (a bulk read).
TEST_F(DeviceSocket, TheDataALateReadHandedOutComeToTheNextReadOfItsKind) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::optional<Bytes> (*read)(DeviceDriver&, std::uint32_t limit);
    };
    constexpr std::uint32_t kBulkRead = 0x222001;
    const Case cases[] = {
        {"a read", [](DeviceDriver& d, std::uint32_t limit) { return d.read(limit); }},
        {"a bulk read", [](DeviceDriver& d, std::uint32_t limit) { return d.controlRead(kBulkRead, limit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldFirstAnswer server({{0xA1, 0xA2, 0xA3}, {0xB4}});
        Served served("pcx7715", server);
        const HeldFirstAnswer::LetGoAtEnd letGo{server};
        DeviceDriver driver;
        ASSERT_TRUE(driver.open("pcx7715"));
        driver.setTimeOut(std::chrono::milliseconds(100));
        EXPECT_FALSE(c.read(driver, 64)) << "the server held its answer past the time-out";
        server.letGo();
        driver.setTimeOut(kAnswerWait);
        const std::uint8_t other[1] = {0xC3};
        EXPECT_EQ(driver.control(1, other, 8), Bytes{0xC3}) << "a request between gets its own answer";
        driver.markSettled();
        EXPECT_EQ(driver.held(), 3u) << "what the late read handed out was not kept";
        EXPECT_EQ(c.read(driver, 2), (Bytes{0xA1, 0xA2})) << "a read takes the kept data up to its limit";
        EXPECT_EQ(c.read(driver, 64), Bytes{0xA3});
        EXPECT_EQ(driver.held(), 0u);
        EXPECT_EQ(c.read(driver, 64), Bytes{0xB4}) << "then what the server holds now";
        EXPECT_EQ(server.seen(), (Bytes{0, 0xC3, 0})) << "a read went out while kept data waited";
    }
}

TEST_F(DeviceSocket, APortSilentOnceReadsAsNothingWithoutWaitingUntilItsLateAnswerCame) {
    HeldFirstAnswer server;
    Served served(portDeviceName(0x378), server);
    const HeldFirstAnswer::LetGoAtEnd letGo{server};
    PortIo port(0x378);
    port.setTimeOut(std::chrono::milliseconds(100));
    EXPECT_EQ(port.in(0x379), PortIo::kNothing);
    EXPECT_TRUE(port.silent());
    // As a bus without a card: a register loop on a silent port does not
    // wait for it at every access.
    port.setTimeOut(kAnswerWait);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.in(0x37A), PortIo::kNothing);
    port.out(0x37A, 0x12);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kAnswerWait / 2) << "the silent port was waited for";
    EXPECT_EQ(server.seen(), std::vector<std::uint8_t>{0x79}) << "a silent port is not asked again";

    server.letGo();
    const auto end = std::chrono::steady_clock::now() + kAnswerWait;
    std::uint8_t value = PortIo::kNothing;
    while (value == PortIo::kNothing && std::chrono::steady_clock::now() < end) value = port.in(0x37B);
    EXPECT_EQ(value, 0x7B) << "the port never answered again";
    EXPECT_FALSE(port.silent());
}

// Plays the device's server on the real socket from a thread: greets, then
// for each request it reads writes the answers its script gives for that
// request's number, as they stand (numbers included).
class NumberedPeer {
public:
    using Script = std::map<std::uint32_t, std::vector<DeviceReply>>;
    NumberedPeer(const char* name, Script script) : script_(std::move(script)) {
        const auto path = deviceSocketPath(name, true);
        if (!path) return;
        path_ = *path;
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::string why;
        const auto address = system::SocketAddress::of(path_, why);
        if (!address || ::bind(listener_, address->get(), address->size()) != 0 ||
            ::listen(listener_, 1) != 0)
            return;
        thread_ = std::thread([this] { serve(); });
    }
    ~NumberedPeer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    bool listening() const { return thread_.joinable(); }

private:
    // A driver silent for this long has gone wrong: the peer leaves it.
    static constexpr int kSilenceMs = 10000;
    static bool readAll(int fd, std::uint8_t* into, std::size_t size) {
        for (std::size_t got = 0; got < size;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kSilenceMs) != 1) return false;
            const ssize_t n = ::read(fd, into + got, size - got);
            if (n <= 0) return false;
            got += std::size_t(n);
        }
        return true;
    }
    // A driver that closed its end (one that failed the case) makes the
    // write fail, never the signal that would end every case of the program.
    static void writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void serve() {
        // A driver that never comes leaves the peer after a bounded wait.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        writeAll(client, encodeReply({true, {}, 0}));
        for (;;) {
            std::array<std::uint8_t, kLengthSize> head{};
            if (!readAll(client, head.data(), head.size())) break;
            const auto length = messageLength(head);
            if (!length) break;
            std::vector<std::uint8_t> body(*length);
            if (!readAll(client, body.data(), body.size())) break;
            const auto request = decodeRequest(body);
            if (!request) break;
            for (const auto& answer : script_[request->number]) writeAll(client, encodeReply(answer));
        }
        ::close(client);
    }

    Script script_;
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

// Answers carry the number of the request they answer: a request takes only
// its own, and an answer to an earlier request that comes after it was sent
// (one given up on, or one the server repeats) is passed over on the way.
TEST_F(DeviceSocket, ARequestTakesTheAnswerNumberedAsItselfAndPassesOverLowerOnes) {
    const DeviceReply first{true, {0xA1}, 1}, second{true, {0xB2}, 2}, third{true, {0xC3}, 3};
    struct Case {
        const char* name;
        std::vector<DeviceReply> toThird;  // what the server says once the third request came
        std::optional<std::vector<std::uint8_t>> thirdGets;
    };
    const Case cases[] = {
        {"request 1's answer after request 3 was sent", {first, third}, std::vector<std::uint8_t>{0xC3}},
        {"requests 2 and 1 answered again first", {second, first, third}, std::vector<std::uint8_t>{0xC3}},
        {"an answer to a request never made", {DeviceReply{true, {0xD4}, 4}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NumberedPeer peer("pcx7715", {{1, {first}}, {2, {second}}, {3, c.toThird}});
        ASSERT_TRUE(peer.listening());
        DeviceDriver driver;
        driver.setTimeOut(std::chrono::seconds(10));
        ASSERT_TRUE(driver.open("pcx7715"));
        const std::uint8_t ask[1] = {0};
        EXPECT_EQ(driver.control(1, ask, 8), std::vector<std::uint8_t>{0xA1});
        EXPECT_EQ(driver.control(1, ask, 8), std::vector<std::uint8_t>{0xB2});
        EXPECT_EQ(driver.control(1, ask, 8), c.thirdGets);
        EXPECT_EQ(driver.isOpen(), c.thirdGets.has_value()) << "only a server that answers a request never made is left";
        driver.close();
    }
}

TEST_F(DeviceSocket, AServerOutOfStepIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> sent;  // all the server says
        bool opens;
    };
    // The greeting: length 5, number 0, result 1.
    const std::vector<std::uint8_t> hello = {5, 0, 0, 0, 0, 0, 0, 0, 1};
    const auto then = [&](std::vector<std::uint8_t> reply) {
        reply.insert(reply.begin(), hello.begin(), hello.end());
        return reply;
    };
    const Case cases[] = {
        {"a hello that announces 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1}, false},
        {"a hello cut short", {2, 0, 0, 0, 0, 0}, false},
        {"a hello that answers a request", {5, 0, 0, 0, 1, 0, 0, 0, 1}, false},
        {"a reply past the limit", then({10, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3, 4, 5}), true},
        {"a reply to a request never made", then({5, 0, 0, 0, 2, 0, 0, 0, 1}), true},
        {"a reply to the greeting again", then({5, 0, 0, 0, 0, 0, 0, 0, 1}), true},
    };
    for (const auto& c : cases) {
        const auto path = deviceSocketPath("USBMON0", true);
        ASSERT_TRUE(path);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::string why;
        const auto address = system::SocketAddress::of(*path, why);
        ASSERT_TRUE(address) << why;
        ASSERT_EQ(::bind(listener, address->get(), address->size()), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        // Bounded in every wait, and never ended by a driver that closed
        // first (one slow to be served gives up after its 50 ms).
        std::thread server([&] {
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 10000) != 1) return;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) return;
            (void)!::send(client, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
            char drain[64];
            for (pollfd p{client, POLLIN, 0}; ::poll(&p, 1, 10000) == 1 && ::read(client, drain, sizeof drain) > 0;) {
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

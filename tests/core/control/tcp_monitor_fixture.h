// The scripted monitor on a real TCP socket, answering from a thread of its
// own as a monitor on the network would, and a look at the link from the
// host's side: what it sent, and when bytes arrived.
#pragma once

#include "core/target/monitor/monitor_link.h"
#include "tests/core/monitor/scripted_monitor.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {

// Every second of the link's time-out lasts this long here, in the
// transport's waits, the protocol's deadlines and the monitor's script
// alike: a time-out of 4 seconds passes in 800 ms, and a monitor's thread
// kept off its processor for a fifth of that is not yet a silent monitor.
inline constexpr std::chrono::milliseconds kScaledSecond{200};

// The clock the protocol and the monitor share: milliseconds of the scaled
// seconds.
std::uint32_t scaledMilliseconds();

// The longest a thread that looks every millisecond went without looking:
// how long the machine kept it off its processor.
class PauseMeter {
public:
    void look();
    void reset() { longest_ = 0; }
    std::chrono::microseconds longest() const { return std::chrono::microseconds(longest_.load()); }

private:
    std::atomic<long long> last_{0};
    std::atomic<long long> longest_{0};
};

class TcpScriptedMonitor final : public core::monitor::test::ScriptedMonitor {
public:
    TcpScriptedMonitor();
    ~TcpScriptedMonitor() override;
    TcpScriptedMonitor(const TcpScriptedMonitor&) = delete;
    TcpScriptedMonitor& operator=(const TcpScriptedMonitor&) = delete;

    // 0 when the listening socket could not be made.
    int port() const { return port_; }
    std::uint32_t now() const override { return scaledMilliseconds(); }

    // Whether it has taken the host's connection.
    bool accepted() const { return hostPort_ != 0; }
    // Bytes the host sent that the monitor has taken.
    std::size_t taken() const { return taken_; }
    // Bytes of answers not yet read by the host: those not yet sent, and
    // those that wait in the host's socket.
    std::size_t unread();
    PauseMeter& pauses() { return pauses_; }

private:
    void serve();
    void exchange(int client);

    int listener_ = -1;
    int port_ = 0;
    // The host's end of the connection, once accepted.
    std::atomic<int> hostPort_{0};
    std::atomic<std::size_t> taken_{0};
    // Answers taken from the script and not yet in the socket.
    std::mutex pendingMutex_;
    std::string pending_;
    PauseMeter pauses_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A thread of the test's process that only looks at the clock: a pause it
// sees is one of the whole process.
class PauseWatch {
public:
    PauseWatch();
    ~PauseWatch();
    PauseWatch(const PauseWatch&) = delete;
    PauseWatch& operator=(const PauseWatch&) = delete;
    PauseMeter& pauses() { return pauses_; }

private:
    PauseMeter pauses_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// In front of the protocol's real link: counts what the host sends and
// notes when bytes arrive, so that a call's silences can be measured as the
// host met them.
class ObservedLink final : public core::monitor::MonitorLink {
public:
    using Clock = std::chrono::steady_clock;
    explicit ObservedLink(core::monitor::MonitorLink& inner) : inner_(inner) {}

    std::size_t sentBytes() const { return sent_; }
    std::size_t receivedBytes() const { return received_; }
    // When receives brought bytes, in order.
    const std::vector<Clock::time_point>& arrivals() const { return arrivals_; }

    bool isOpen() override { return inner_.isOpen(); }
    bool sendBlock(std::span<const char> data) override {
        const bool sent = inner_.sendBlock(data);
        if (sent) sent_ += data.size();
        return sent;
    }
    bool receiveBlock(std::span<char> buffer) override {
        const bool filled = inner_.receiveBlock(buffer);
        const std::int32_t n = filled ? static_cast<std::int32_t>(buffer.size()) : inner_.dataSize();
        if (n > 0) {
            received_ += static_cast<std::size_t>(n);
            arrivals_.push_back(Clock::now());
        }
        return filled;
    }
    std::int32_t dataSize() override { return inner_.dataSize(); }
    std::uint32_t lastError() override { return inner_.lastError(); }
    bool setTimeOut(std::int32_t seconds) override { return inner_.setTimeOut(seconds); }
    std::int32_t timeOut() override { return inner_.timeOut(); }

private:
    core::monitor::MonitorLink& inner_;
    std::size_t sent_ = 0;
    std::size_t received_ = 0;
    std::vector<Clock::time_point> arrivals_;
};

}  // namespace qel::test

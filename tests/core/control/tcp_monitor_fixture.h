// The scripted monitor on a real TCP socket, answering from a thread of its
// own as a monitor on the network would, and what tells a pause of the
// machine from a silence of the monitor.
#pragma once

#include "tests/core/monitor/scripted_monitor.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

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
    // A look still awaited counts as far as it is late.
    std::chrono::microseconds longest() const;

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

}  // namespace qel::test

// A link in front of the real one that keeps every byte the protocol sends,
// so a test can tell that nothing went out, and notes when bytes arrived and
// each receive that brought none: a silence the protocol met, which it takes
// as its time-out. Counted, silences say what a call waited for whatever the
// machine's load, where a clock would also count the time a busy processor
// kept the test or the target from running. It can also deliver events
// itself before each receive, as a link written without saying that it
// waits inside an exchange would.
#pragma once

#include "core/target/monitor/link/monitor_link.h"
#include "core/target/monitor/link/monitor_protocol.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

class CountingMonitorLink final : public core::monitor::MonitorLink {
public:
    CountingMonitorLink(core::monitor::MonitorLink& inner, bool pumpsUnmarked)
        : inner_(inner), pumpsUnmarked_(pumpsUnmarked) {}

    std::string sent;
    std::size_t received = 0;
    // When receives brought bytes, in order.
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    // A receive that brought nothing, or a send that failed: when it ended
    // and how long it waited.
    struct Silence {
        std::chrono::steady_clock::time_point end;
        std::chrono::steady_clock::duration waited;
    };
    std::vector<Silence> silences;

    // The silences that ended from `from` on, and how long they waited.
    int silencesSince(std::chrono::steady_clock::time_point from) const {
        int count = 0;
        for (const Silence& s : silences) count += s.end >= from ? 1 : 0;
        return count;
    }
    std::chrono::steady_clock::duration waitedInSilencesSince(std::chrono::steady_clock::time_point from) const {
        std::chrono::steady_clock::duration waited{};
        for (const Silence& s : silences)
            if (s.end >= from) waited += s.waited;
        return waited;
    }

    bool isOpen() override { return inner_.isOpen(); }
    bool sendBlock(std::span<const char> data) override {
        sent.append(data.begin(), data.end());
        const auto start = std::chrono::steady_clock::now();
        const bool went = inner_.sendBlock(data);
        // A send the target did not take: its link waited for it in vain.
        if (!went) {
            const auto end = std::chrono::steady_clock::now();
            silences.push_back({end, end - start});
        }
        return went;
    }
    bool receiveBlock(std::span<char> buffer) override {
        if (pumpsUnmarked_) win::messagePump().pumpPending();
        const auto start = std::chrono::steady_clock::now();
        const bool filled = inner_.receiveBlock(buffer);
        // As the protocol reads it: a receive that failed otherwise than
        // short brought nothing, whatever its size says.
        const std::int32_t n = filled ? static_cast<std::int32_t>(buffer.size())
                               : inner_.lastError() == core::monitor::kErrShortRead ? inner_.dataSize()
                                                                                    : 0;
        const auto end = std::chrono::steady_clock::now();
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            arrivals.push_back(end);
        } else {
            silences.push_back({end, end - start});
        }
        return filled;
    }
    std::int32_t dataSize() override { return inner_.dataSize(); }
    std::optional<bool> arrived() override { return inner_.arrived(); }
    std::uint32_t lastError() override { return inner_.lastError(); }
    bool setTimeOut(std::int32_t seconds) override { return inner_.setTimeOut(seconds); }
    std::int32_t timeOut() override { return inner_.timeOut(); }

private:
    core::monitor::MonitorLink& inner_;
    bool pumpsUnmarked_;
};

// Stands for the user interface inside a long exchange: the first delivery
// once `when` holds runs the handler once, as a tip's timer or a client's
// call would.
class OnceHandlerPump final : public win::MessagePump {
public:
    explicit OnceHandlerPump(std::function<void()> handler, std::function<bool()> when = {})
        : handler_(std::move(handler)), when_(std::move(when)) {}
    void pumpPending() override {
        if (ran_ || (when_ && !when_())) return;
        ran_ = true;
        // A delivery, as every event loop counts one.
        const win::EventDelivery delivery;
        handler_();
    }
    bool queueEmpty() const override { return ran_; }
    bool ran() const { return ran_; }

private:
    std::function<void()> handler_;
    std::function<bool()> when_;
    bool ran_ = false;
};

// A counting link in front of the protocol's own until it goes, which also
// puts the ordinary pump back. A link put back forgets what is owed on it:
// the counting link stays for as long as a case reads through it.
class CountingInFront {
public:
    CountingInFront(core::monitor::MonitorProtocol& protocol, bool pumpsUnmarked)
        : protocol_(protocol), real_(protocol.link()), counting_(real_, pumpsUnmarked) {
        protocol_.placeInFront(&counting_);
    }
    ~CountingInFront() {
        win::setMessagePump(nullptr);
        protocol_.placeInFront(&real_);
    }
    CountingInFront(const CountingInFront&) = delete;
    CountingInFront& operator=(const CountingInFront&) = delete;

    CountingMonitorLink& link() { return counting_; }

private:
    core::monitor::MonitorProtocol& protocol_;
    core::monitor::MonitorLink& real_;
    CountingMonitorLink counting_;
};

}  // namespace qel::test

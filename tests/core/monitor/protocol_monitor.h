// The scripted monitor as a link in the test's own process, on a clock of
// its own which the protocol under test reads too: a receive with nothing
// to bring waits until something is due or the link's time-out has passed,
// and moves the clock on by that much, so that what a call costs in
// time-outs is measured without any real wait.
#pragma once

#include "core/target/monitor/link/monitor_link.h"
#include "scripted_monitor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::core::monitor::test {

class ProtocolMonitor final : public MonitorLink, public ScriptedMonitor {
public:
    std::vector<std::string> sent;  // the host's blocks, as they came
    bool open = true;
    // Each receive brings at most one part of what the monitor sent.
    bool partsApart = false;
    // The time-outs the host set, in order; with `followsTimeOuts`, the last
    // is the link's.
    std::vector<std::int32_t> timeOutsSet;
    bool followsTimeOuts = false;
    bool failSends = false;
    // Bytes of each failed send that reach the monitor all the same (all of
    // it for kWhole).
    static constexpr std::size_t kWhole = SIZE_MAX;
    std::size_t failedSendsGo = 0;
    // The host's receives bring at most this many bytes each.
    std::size_t blockLimit = 1u << 20;
    // The link's time-out in seconds.
    std::int32_t seconds = 30;
    // The clock, in milliseconds.
    std::uint32_t time = 0;
    // Receives that waited out the whole time-out.
    std::size_t timeOuts = 0;
    // Bytes the host has read.
    std::size_t delivered = 0;

    std::uint32_t now() const override { return time; }
    // Bytes sent but not yet read by the host.
    std::size_t unread() const { return queued(); }

    std::string allSent() const {
        std::string all;
        for (const auto& block : sent) all += block;
        return all;
    }

    bool isOpen() override { return open; }
    bool sendBlock(std::span<const char> data) override {
        if (failSends) {
            take(data.first(std::min(failedSendsGo, data.size())));
            error_ = 16013;
            return false;
        }
        sent.emplace_back(data.begin(), data.end());
        take(data);
        return true;
    }
    bool receiveBlock(std::span<char> buffer) override {
        std::size_t n = deliverable(partsApart);
        if (n == 0) {
            // Waits for what is due next, at most the time-out.
            const std::uint32_t limit = time + static_cast<std::uint32_t>(seconds) * 1000;
            const std::optional<std::uint32_t> next = nextDue();
            time = next && *next <= limit ? std::max(time, *next) : limit;
            n = deliverable(partsApart);
            if (n == 0) ++timeOuts;
        }
        const std::string bytes = deliver(std::min({n, buffer.size(), blockLimit}));
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
        size_ = static_cast<std::int32_t>(bytes.size());
        delivered += bytes.size();
        if (bytes.empty()) {
            error_ = kErrTimeOut;
            return false;
        }
        if (bytes.size() < buffer.size()) {
            error_ = kErrShortRead;
            return false;
        }
        return true;
    }
    std::int32_t dataSize() override { return size_; }
    std::uint32_t lastError() override { return error_; }
    bool setTimeOut(std::int32_t s) override {
        timeOutsSet.push_back(s);
        if (followsTimeOuts) seconds = s;
        return true;
    }
    std::int32_t timeOut() override { return seconds; }

private:
    std::uint32_t error_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace qel::core::monitor::test

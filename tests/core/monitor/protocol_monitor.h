// A monitor that keeps to the frame protocol and nothing more: it answers
// every frame it received whole, in order, with a reply frame or a refusal
// "!"; after a refusal it takes the host's "!" as the end of the handshake
// and waits for the frame again; any other bare "!", like a "(", drops a
// frame it holds in part, and no bare "!" is ever answered. What it answers
// is scripted per frame; while it is stalled, what it sends is held back
// until it goes on.
//
// It keeps its own clock, in milliseconds, which the protocol under test
// reads too: a receive with nothing to bring waits until something is due
// or the link's time-out has passed, and moves the clock on by that much,
// so that what a call costs in time-outs is measured without any real wait.
#pragma once

#include "core/target/monitor/monitor_link.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::core::monitor::test {

class ProtocolMonitor final : public MonitorLink {
public:
    // What the monitor does with one frame it received whole.
    struct Answer {
        enum class Kind { Reply, Refuse, Ignore } kind = Kind::Reply;
        // For Reply: the bytes sent, none for the frame's usual reply.
        std::string bytes;
        // Bytes of it that go before the monitor stalls (all when negative).
        std::int64_t beforeStall = -1;
        // Sent in front of the reply.
        std::string noise;
        // Milliseconds after the frame before the answer goes.
        std::uint32_t delay = 0;
        // Or the time on the clock when it goes.
        std::optional<std::uint32_t> at;
    };
    static Answer reply(std::string bytes = {}) { return {Answer::Kind::Reply, std::move(bytes), -1, {}, 0, {}}; }
    static Answer refuse(std::int64_t beforeStall = -1) { return {Answer::Kind::Refuse, {}, beforeStall, {}, 0, {}}; }
    static Answer ignore() { return {Answer::Kind::Ignore, {}, -1, {}, 0, {}}; }
    static Answer noiseThenReply(std::string noise) { return {Answer::Kind::Reply, {}, -1, std::move(noise), 0, {}}; }
    static Answer stallAfter(std::int64_t bytes, std::string reply = {}) {
        return {Answer::Kind::Reply, std::move(reply), bytes, {}, 0, {}};
    }
    static Answer late(std::uint32_t milliseconds, std::string bytes = {}) {
        return {Answer::Kind::Reply, std::move(bytes), -1, {}, milliseconds, {}};
    }
    static Answer at(std::uint32_t time, std::string bytes = {}) {
        return {Answer::Kind::Reply, std::move(bytes), -1, {}, 0, time};
    }

    // The frame's usual reply, from its text (code and arguments).
    std::function<std::string(const std::string&)> usualReply;
    // Answers for the next frames, in order; once used up, every frame gets
    // its usual reply.
    std::deque<Answer> script;

    std::vector<std::string> sent;  // the host's blocks, as they came
    std::vector<std::string> frames;  // the frames received whole
    bool failSends = false;
    // The host's receives bring at most this many bytes each.
    std::size_t blockLimit = 1u << 20;
    // The link's time-out in seconds.
    std::int32_t seconds = 30;
    // The clock, in milliseconds.
    std::uint32_t now = 0;
    // Receives that waited out the whole time-out.
    std::size_t timeOuts = 0;
    // Frames received whole, those lost while deaf included.
    std::size_t received = 0;
    // Bytes the host has read.
    std::size_t delivered = 0;

    void stall() { held_ = 0; }
    void goOn() {
        held_ = SIZE_MAX;
        goOnAt_.reset();
    }
    // Stalled until the clock reaches `at`.
    void stallUntil(std::uint32_t at) {
        stall();
        goOnAt_ = at;
    }
    bool stalled() const { return held_ != SIZE_MAX; }
    // Frames that arrive before the clock reaches `at` are lost (a restart).
    void deafUntil(std::uint32_t at) { deafUntil_ = at; }
    // Bytes sent but not yet read by the host.
    std::size_t unread() const {
        std::size_t n = 0;
        for (const auto& part : out_) n += part.bytes.size();
        return n;
    }

    bool isOpen() override { return true; }
    bool sendBlock(std::span<const char> data) override {
        if (failSends) {
            error_ = 16013;
            return false;
        }
        sent.emplace_back(data.begin(), data.end());
        for (const char c : data) take(c);
        return true;
    }
    bool receiveBlock(std::span<char> buffer) override {
        std::size_t n = deliverable();
        if (n == 0) {
            // Waits for what is due next, at most the time-out.
            const std::uint32_t limit = now + static_cast<std::uint32_t>(seconds) * 1000;
            const std::optional<std::uint32_t> next = nextDue();
            now = next && *next <= limit ? std::max(now, *next) : limit;
            if (goOnAt_ && now >= *goOnAt_) goOn();
            n = deliverable();
            if (n == 0) ++timeOuts;
        }
        n = std::min({n, buffer.size(), blockLimit});
        size_ = static_cast<std::int32_t>(n);
        if (n == 0) {
            error_ = kErrTimeOut;
            return false;
        }
        for (std::size_t copied = 0; copied < n;) {
            Part& part = out_.front();
            const std::size_t k = std::min(n - copied, part.bytes.size());
            std::copy_n(part.bytes.begin(), k, buffer.begin() + static_cast<std::ptrdiff_t>(copied));
            part.bytes.erase(0, k);
            if (part.bytes.empty()) out_.pop_front();
            copied += k;
        }
        if (held_ != SIZE_MAX) held_ -= n;
        delivered += n;
        if (n < buffer.size()) {
            error_ = kErrShortRead;
            return false;
        }
        return true;
    }
    std::int32_t dataSize() override { return size_; }
    std::uint32_t lastError() override { return error_; }
    bool setTimeOut(std::int32_t) override { return true; }
    std::int32_t timeOut() override { return seconds; }

private:
    struct Part {
        std::uint32_t due;
        std::string bytes;
    };

    // Bytes due now, in order, as far as a stall lets them go.
    std::size_t deliverable() const {
        std::size_t n = 0;
        for (const Part& part : out_) {
            if (part.due > now) break;
            n += part.bytes.size();
        }
        return std::min(n, held_);
    }
    std::optional<std::uint32_t> nextDue() const {
        std::optional<std::uint32_t> next;
        for (const Part& part : out_)
            if (part.due > now) {
                next = part.due;
                break;
            }
        if (stalled() && goOnAt_ && !out_.empty()) next = next ? std::min(*next, *goOnAt_) : *goOnAt_;
        return next;
    }

    void take(char c) {
        if (c == '!') {
            // The host's answer to our refusal, or an abort: never answered.
            inFrame_ = false;
            return;
        }
        if (c == '(') {
            inFrame_ = true;
            frame_.clear();
            return;
        }
        if (!inFrame_) return;
        if (c != ')') {
            frame_.push_back(c);
            return;
        }
        inFrame_ = false;
        ++received;
        if (now < deafUntil_) return;
        frames.push_back(frame_);
        answer(frame_);
    }

    void answer(const std::string& frame) {
        Answer a = script.empty() ? reply() : script.front();
        if (!script.empty()) script.pop_front();
        if (a.kind == Answer::Kind::Ignore) return;
        // In order: never before what was sent earlier.
        const std::uint32_t due = std::max(a.at.value_or(now + a.delay), out_.empty() ? 0 : out_.back().due);
        if (a.beforeStall >= 0 && !stalled()) held_ = unread() + static_cast<std::size_t>(a.beforeStall);
        std::string bytes = a.noise;
        if (a.kind == Answer::Kind::Refuse) bytes += '!';
        else bytes += a.bytes.empty() ? usualReply(frame) : a.bytes;
        out_.push_back({due, std::move(bytes)});
    }

    std::deque<Part> out_;
    std::size_t held_ = SIZE_MAX;
    std::optional<std::uint32_t> goOnAt_;
    std::uint32_t deafUntil_ = 0;
    bool inFrame_ = false;
    std::string frame_;
    std::uint32_t error_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace qel::core::monitor::test

// A monitor that keeps to the frame protocol and nothing more: it answers
// every frame it received whole, in order, with a reply frame or a refusal
// "!"; after a refusal it takes the host's "!" as the end of the handshake
// and waits for the frame again; any other bare "!", like a "(", drops a
// frame it holds in part, and no bare "!" is ever answered. What it answers
// is scripted per frame; while it is stalled, what it sends is held back
// until it goes on, and a receive with nothing to bring times out at once.
#pragma once

#include "core/target/monitor/monitor_link.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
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
    };
    static Answer reply(std::string bytes = {}) { return {Answer::Kind::Reply, std::move(bytes), -1, {}}; }
    static Answer refuse(std::int64_t beforeStall = -1) { return {Answer::Kind::Refuse, {}, beforeStall, {}}; }
    static Answer ignore() { return {Answer::Kind::Ignore, {}, -1, {}}; }
    static Answer noiseThenReply(std::string noise) { return {Answer::Kind::Reply, {}, -1, std::move(noise)}; }
    static Answer stallAfter(std::int64_t bytes, std::string reply = {}) {
        return {Answer::Kind::Reply, std::move(reply), bytes, {}};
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

    void stall() { held_ = 0; }
    void goOn() { held_ = SIZE_MAX; }
    bool stalled() const { return held_ != SIZE_MAX; }
    // Bytes sent but not yet read by the host.
    std::size_t unread() const { return out_.size(); }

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
        const std::size_t n = std::min({out_.size(), held_, buffer.size(), blockLimit});
        size_ = static_cast<std::int32_t>(n);
        if (n == 0) {
            error_ = kErrTimeOut;
            return false;
        }
        std::copy_n(out_.begin(), n, buffer.begin());
        out_.erase(0, n);
        if (held_ != SIZE_MAX) held_ -= n;
        if (n < buffer.size()) {
            error_ = kErrShortRead;
            return false;
        }
        return true;
    }
    std::int32_t dataSize() override { return size_; }
    std::uint32_t lastError() override { return error_; }
    bool setTimeOut(std::int32_t) override { return true; }
    std::int32_t timeOut() override { return 30; }

private:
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
        frames.push_back(frame_);
        answer(frame_);
    }

    void answer(const std::string& frame) {
        Answer a = script.empty() ? reply() : script.front();
        if (!script.empty()) script.pop_front();
        if (a.kind == Answer::Kind::Ignore) return;
        if (a.beforeStall >= 0 && !stalled()) held_ = out_.size() + static_cast<std::size_t>(a.beforeStall);
        out_ += a.noise;
        if (a.kind == Answer::Kind::Refuse) out_ += '!';
        else out_ += a.bytes.empty() ? usualReply(frame) : a.bytes;
    }

    std::string out_;
    std::size_t held_ = SIZE_MAX;
    bool inFrame_ = false;
    std::string frame_;
    std::uint32_t error_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace qel::core::monitor::test

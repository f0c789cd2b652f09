// A peer that answers with scripted blocks and records what it was sent.
// It answers the host's mark (a space and a bare "!") with "!" after what is
// queued before it, as a monitor that answers marks does.
#pragma once

#include "core/target/monitor/monitor_link.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::monitor::test {

class ScriptedLink final : public MonitorLink {
public:
    // Queues bytes that arrive as one block each time the protocol receives.
    void reply(std::string bytes) { incoming_.push_back(std::move(bytes)); }
    // Queues bytes that arrive one at a time.
    void replyByteWise(const std::string& bytes) {
        for (const char c : bytes) incoming_.emplace_back(1, c);
    }

    std::vector<std::string> sent;
    std::vector<std::int32_t> timeOuts;
    bool open = true;
    bool failSends = false;
    bool answersMarks = true;

    std::string allSent() const {
        std::string all;
        for (const auto& block : sent) all += block;
        return all;
    }

    // Queues bytes that arrive once the next frame has gone (a block that
    // ends one).
    void replyOnSend(std::string bytes) { onSend_.push_back(std::move(bytes)); }

    bool isOpen() override { return open; }
    bool sendBlock(std::span<const char> data) override {
        if (failSends) {
            error_ = 16013;
            return false;
        }
        sent.emplace_back(data.begin(), data.end());
        const std::string_view block(data.data(), data.size());
        if (block.find(')') != std::string_view::npos) {
            for (auto& bytes : onSend_) incoming_.push_back(std::move(bytes));
            onSend_.clear();
        }
        if (answersMarks && block.ends_with(" !")) incoming_.emplace_back("!");
        return true;
    }
    bool receiveBlock(std::span<char> buffer) override {
        if (incoming_.empty()) {
            error_ = kErrTimeOut;
            size_ = 0;
            return false;
        }
        std::string& block = incoming_.front();
        const std::size_t n = std::min(block.size(), buffer.size());
        std::copy_n(block.begin(), n, buffer.begin());
        block.erase(0, n);
        if (block.empty()) incoming_.pop_front();
        size_ = static_cast<std::int32_t>(n);
        if (n < buffer.size()) {
            error_ = kErrShortRead;
            return false;
        }
        return true;
    }
    std::int32_t dataSize() override { return size_; }
    std::uint32_t lastError() override { return error_; }
    bool setTimeOut(std::int32_t seconds) override {
        timeOuts.push_back(seconds);
        return true;
    }
    std::int32_t timeOut() override { return timeOuts.empty() ? 30 : timeOuts.back(); }

private:
    std::deque<std::string> incoming_;
    std::vector<std::string> onSend_;
    std::uint32_t error_ = 0;
    std::int32_t size_ = 0;
};

}  // namespace qel::core::monitor::test

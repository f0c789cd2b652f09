// A monitor that keeps to the frame protocol and nothing more: it answers
// every frame it received whole, in order, with a reply frame or a refusal
// "!"; after a refusal it takes the host's "!" as the end of the handshake
// and waits for the frame again; any other bare "!", like a "(", drops a
// frame it holds in part, and is read as `markReading` says: answered "!",
// answered with its last reply sent again, or ignored. What it answers is
// scripted per frame. When it reads download data, the data of a download
// frame ("0B" and more) holds "(" and ")" as data bytes, an escape takes the
// character after it as the byte it escapes, "!" too, and only ".)" ends the
// frame. While it is stalled, what it sends is held back until
// it goes on.
//
// What it does is told apart from how its bytes travel: a link in the test's
// own process moves its clock by the waits (ProtocolMonitor), a peer on a
// socket reads a real one. Its clock counts milliseconds of the seconds the
// protocol under test counts, so that the same script means the same thing
// over either. Every call takes its lock: a peer's thread and the test's
// share it.
#pragma once

#include "core/target/monitor/link/binary_frames.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qel::core::monitor::test {

class ScriptedMonitor {
public:
    virtual ~ScriptedMonitor() = default;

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
        // Sent again and again after the bytes, until the monitor goes on.
        std::string endless;
        // Milliseconds between the bytes of the answer, one at a time; 0:
        // all at once.
        std::uint32_t dripEvery = 0;
        // Bytes in each of those parts.
        std::size_t dripPart = 1;
    };
    static Answer reply(std::string bytes = {}) { return {Answer::Kind::Reply, std::move(bytes), -1, {}, 0, {}, {}}; }
    static Answer refuse(std::int64_t beforeStall = -1) {
        return {Answer::Kind::Refuse, {}, beforeStall, {}, 0, {}, {}};
    }
    static Answer ignore() { return {Answer::Kind::Ignore, {}, -1, {}, 0, {}, {}}; }
    static Answer noiseThenReply(std::string noise) {
        return {Answer::Kind::Reply, {}, -1, std::move(noise), 0, {}, {}};
    }
    static Answer stallAfter(std::int64_t bytes, std::string reply = {}) {
        return {Answer::Kind::Reply, std::move(reply), bytes, {}, 0, {}, {}};
    }
    static Answer late(std::uint32_t milliseconds, std::string bytes = {}) {
        return {Answer::Kind::Reply, std::move(bytes), -1, {}, milliseconds, {}, {}};
    }
    static Answer at(std::uint32_t time, std::string bytes = {}) {
        return {Answer::Kind::Reply, std::move(bytes), -1, {}, 0, time, {}};
    }
    // `bytes` one at a time, `every` milliseconds apart.
    static Answer drip(std::string bytes, std::uint32_t every, std::size_t part = 1) {
        Answer a = reply(std::move(bytes));
        a.dripEvery = every;
        a.dripPart = std::max<std::size_t>(part, 1);
        return a;
    }
    // `bytes`, then `junk` without end: no reply ever ends.
    static Answer babble(std::string bytes, std::string junk) {
        return {Answer::Kind::Reply, std::move(bytes), -1, {}, 0, {}, std::move(junk)};
    }

    // Most a babble sends, so that a host that reads it for ever shows as a
    // call that outlasts its bound rather than one that never ends.
    static constexpr std::size_t kMostBabbled = std::size_t(64) << 20;

    // How it reads a bare "!" that ends no refusal's handshake.
    // TakesAsRefusal: as a refusal of its last reply, answered "!" and that
    // reply sent again.
    enum class MarkReading { Answers, SendsLastReplyAgain, Ignores, TakesAsRefusal };
    void setMarkReading(MarkReading r) {
        const std::lock_guard lock(mutex_);
        markReading_ = r;
    }
    MarkReading markReading() const {
        const std::lock_guard lock(mutex_);
        return markReading_;
    }
    static const char* nameOf(MarkReading r) {
        switch (r) {
        case MarkReading::Answers: return "Answers";
        case MarkReading::SendsLastReplyAgain: return "SendsLastReplyAgain";
        case MarkReading::Ignores: return "Ignores";
        case MarkReading::TakesAsRefusal: return "TakesAsRefusal";
        }
        return "";
    }
    static constexpr MarkReading kMarkReadings[] = {MarkReading::Answers, MarkReading::SendsLastReplyAgain,
                                                    MarkReading::Ignores, MarkReading::TakesAsRefusal};

    void setReadsDownloadData(bool on) {
        const std::lock_guard lock(mutex_);
        readsDownloadData_ = on;
    }

    // The frame's usual reply, from the count of frames received and its
    // text (code and arguments); none at all when it is not set: then only
    // scripted answers and what it sends of its own accord come.
    std::function<std::string(std::size_t, const std::string&)> usualReply;

    // The clock, in milliseconds.
    virtual std::uint32_t now() const = 0;

    // Answers for the next frames, in order, in place of those not yet
    // used; once used up, every frame gets its usual reply.
    void play(std::vector<Answer> answers) {
        const std::lock_guard lock(mutex_);
        script_.assign(answers.begin(), answers.end());
    }
    // Bytes it sends of its own accord, now, after what it sent before; byte
    // by byte, each byte is a part of its own. A "!" alone is a refusal: the
    // host's next "!" ends its handshake.
    void send(std::string bytes, bool byteWise = false) {
        const std::lock_guard lock(mutex_);
        if (bytes == "!") refused_ = true;
        if (!byteWise) return queue(std::move(bytes));
        for (const char c : bytes) queue(std::string(1, c));
    }
    void stall() {
        const std::lock_guard lock(mutex_);
        held_ = 0;
    }
    // Sends what it held back, and ends a babble.
    void goOn() {
        const std::lock_guard lock(mutex_);
        goOnLocked();
    }
    // Stalled until the clock reaches `at`.
    void stallUntil(std::uint32_t at) {
        const std::lock_guard lock(mutex_);
        held_ = 0;
        goOnAt_ = at;
    }
    // Frames that arrive before the clock reaches `at` are lost (a restart).
    void deafUntil(std::uint32_t at) {
        const std::lock_guard lock(mutex_);
        deafUntil_ = at;
    }
    // Frames received whole, those lost while deaf included.
    std::size_t received() const {
        const std::lock_guard lock(mutex_);
        return received_;
    }
    // The frames received whole and not lost, as they came.
    std::vector<std::string> frames() const {
        const std::lock_guard lock(mutex_);
        return frames_;
    }
    // Bytes of answers not yet handed to the link.
    std::size_t queued() const {
        const std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& part : out_) n += part.bytes.size();
        return n;
    }

    // --- the link's side ---

    // Bytes the host sent, as they came.
    void take(std::span<const char> bytes) {
        const std::lock_guard lock(mutex_);
        for (const char c : bytes) take(c);
    }
    // How many bytes may go now, in order, as far as a stall lets them; with
    // `onePart`, no more than one part (a reply, a mark's answer, a byte sent
    // byte by byte).
    std::size_t deliverable(bool onePart = false) {
        const std::lock_guard lock(mutex_);
        if (goOnAt_ && now() >= *goOnAt_) goOnLocked();
        std::size_t n = 0;
        for (const Part& part : out_) {
            if (part.due > now()) break;
            if (!part.endless.empty()) return std::min(held_, SIZE_MAX / 2);
            n += part.bytes.size();
            if (onePart) break;
        }
        return std::min(n, held_);
    }
    // When something is due next, if anything is.
    std::optional<std::uint32_t> nextDue() const {
        const std::lock_guard lock(mutex_);
        std::optional<std::uint32_t> next;
        for (const Part& part : out_)
            if (part.due > now()) {
                next = part.due;
                break;
            }
        if (held_ != SIZE_MAX && goOnAt_ && !out_.empty()) next = next ? std::min(*next, *goOnAt_) : *goOnAt_;
        return next;
    }
    // Takes up to `n` of the bytes deliverable() counted.
    std::string deliver(std::size_t n) {
        const std::lock_guard lock(mutex_);
        std::string bytes;
        while (bytes.size() < n && !out_.empty()) {
            Part& part = out_.front();
            if (part.bytes.empty() && !part.endless.empty()) {
                if (babbled_ >= kMostBabbled) part.endless.clear();
                else part.bytes = part.endless;
                babbled_ += part.bytes.size();
            }
            const std::size_t k = std::min(n - bytes.size(), part.bytes.size());
            bytes.append(part.bytes, 0, k);
            part.bytes.erase(0, k);
            if (part.bytes.empty() && part.endless.empty()) out_.pop_front();
        }
        if (held_ != SIZE_MAX) held_ -= std::min(held_, bytes.size());
        return bytes;
    }

private:
    struct Part {
        std::uint32_t due;
        std::string bytes;
        std::string endless;
    };

    void goOnLocked() {
        held_ = SIZE_MAX;
        goOnAt_.reset();
        babbled_ = 0;
        for (Part& part : out_) part.endless.clear();
        std::erase_if(out_, [](const Part& part) { return part.bytes.empty(); });
    }

    void take(char c) {
        const bool inData = readsDownloadData_ && inFrame_ && frame_.starts_with("0B") && frame_.size() > 2;
        if (inData && std::exchange(escaped_, false)) {
            frame_.push_back(c);
            return;
        }
        if (inData && c == kEscape) escaped_ = true;
        if (c == '!') {
            inFrame_ = false;
            // The host's answer to our refusal ends the handshake.
            if (std::exchange(refused_, false)) return;
            if (now() < deafUntil_) return;
            if (markReading_ == MarkReading::Answers) queue("!");
            else if (markReading_ == MarkReading::SendsLastReplyAgain && !lastReply_.empty()) queue(lastReply_);
            else if (markReading_ == MarkReading::TakesAsRefusal) queue("!" + lastReply_);
            return;
        }
        if (c == '(' && !inData) {
            inFrame_ = true;
            escaped_ = false;
            frame_.clear();
            return;
        }
        if (!inFrame_) return;
        if (c != ')' || (inData && frame_.back() != '.')) {
            frame_.push_back(c);
            return;
        }
        inFrame_ = false;
        ++received_;
        if (now() < deafUntil_) return;
        frames_.push_back(frame_);
        answer(frame_);
    }

    void answer(const std::string& frame) {
        if (script_.empty() && !usualReply) return;
        Answer a = script_.empty() ? reply() : script_.front();
        if (!script_.empty()) script_.pop_front();
        if (a.kind == Answer::Kind::Ignore) return;
        // In order: never before what was sent earlier.
        const std::uint32_t due = std::max(a.at.value_or(now() + a.delay), out_.empty() ? 0 : out_.back().due);
        if (a.beforeStall >= 0 && held_ == SIZE_MAX) {
            std::size_t queued = 0;
            for (const auto& part : out_) queued += part.bytes.size();
            held_ = queued + static_cast<std::size_t>(a.beforeStall);
        }
        std::string bytes = a.noise;
        if (a.kind == Answer::Kind::Refuse) {
            bytes += '!';
            refused_ = true;
        } else {
            lastReply_ = a.bytes.empty() ? usualReply(received_, frame) : a.bytes;
            bytes += lastReply_;
        }
        if (a.dripEvery == 0) {
            out_.push_back({due, std::move(bytes), std::move(a.endless)});
            return;
        }
        for (std::size_t i = 0; i * a.dripPart < bytes.size(); ++i)
            out_.push_back({due + static_cast<std::uint32_t>(i) * a.dripEvery, bytes.substr(i * a.dripPart, a.dripPart),
                            {}});
    }

    // In order: never before what was sent earlier.
    void queue(std::string bytes) {
        const std::uint32_t due = std::max(now(), out_.empty() ? 0 : out_.back().due);
        out_.push_back({due, std::move(bytes), {}});
    }

    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    std::vector<std::string> frames_;
    std::size_t received_ = 0;
    std::deque<Part> out_;
    std::size_t held_ = SIZE_MAX;
    std::optional<std::uint32_t> goOnAt_;
    std::uint32_t deafUntil_ = 0;
    std::size_t babbled_ = 0;
    bool inFrame_ = false;
    std::string frame_;
    bool readsDownloadData_ = false;
    // The last byte of download data was an escape.
    bool escaped_ = false;
    // A refusal went, and the host's "!" that ends it has not come.
    bool refused_ = false;
    std::string lastReply_;
    MarkReading markReading_ = MarkReading::Ignores;
};

}  // namespace qel::core::monitor::test

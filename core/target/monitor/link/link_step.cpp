#include "core/target/monitor/link/link_step.h"

#include <algorithm>
#include <cstdio>

namespace qel::core::monitor {
namespace {

constexpr char kMark = '!';

// The answer to one probe: the configuration reply as the monitor gave it
// (its two status characters may change), then, right behind it, the dump
// of exactly the probe's count with the state "0" and a checksum that fits
// its data. Looked for at every ")" in the last bytes that could hold it,
// since the data travel "(" and ")" unescaped.
class ProbeAnswer {
public:
    ProbeAnswer(std::string_view configuration, std::uint16_t count)
        : configuration_(configuration),
          count_(count),
          room_(configuration.size() + 2 + 2 * std::size_t(count) + 2 + 1) {}

    bool take(char c) {
        window_.push_back(c);
        if (window_.size() > room_) window_.erase(0, window_.size() - room_);
        if (c != ')') return false;
        for (std::size_t i = 0; i + 1 < window_.size(); ++i)
            if (window_[i] == '(' && window_[i + 1] == '0' && dumpEndsAtTheEnd(i) && configurationBefore(i))
                return true;
        return false;
    }

private:
    bool dumpEndsAtTheEnd(std::size_t from) const {
        OwedReply dump(ReplyShape::checkedBinaryOf(std::uint64_t(count_) + 2));
        for (std::size_t j = from; j < window_.size(); ++j) {
            const OwedReply::Step step = dump.take(window_[j]);
            if (j + 1 == window_.size()) return step == OwedReply::Step::Ended;
            if (step != OwedReply::Step::More) return false;
        }
        return false;
    }
    bool configurationBefore(std::size_t at) const {
        const std::size_t n = configuration_.size();
        if (at < n) return false;
        for (std::size_t k = 0; k < n; ++k) {
            // The status characters in front of its ")".
            const bool status = n >= 5 && k + 3 >= n && k + 1 < n;
            if (!status && window_[at - n + k] != configuration_[k]) return false;
        }
        return true;
    }

    std::string_view configuration_;
    std::uint16_t count_;
    std::size_t room_;
    std::string window_;
};

}  // namespace

void LinkStep::avoidBank(std::uint32_t bank) {
    avoidedBank_ = bank & 0xFF;
    const std::uint32_t bankStart = *avoidedBank_ << 16;
    if (readable_ && readable_->address <= bankStart + 0xFFFF &&
        readable_->address + readable_->count - 1 >= bankStart)
        readable_.reset();
}

void LinkStep::readable(std::uint32_t address, std::uint32_t count) {
    if (count == 0 || address > 0xFFFFFFu || count > 0x1000000u - address) return;
    readable_ = Readable{address, count};
}

std::string LinkStep::probeBlock(std::uint16_t count) const {
    // Memory a dump on this link read is read again; else the top of the
    // address space, program memory on most parts, read without side
    // effects, the debugging monitor's own bank left alone.
    const std::uint32_t top = avoidedBank_ == 0xFFu ? 0xFEFFFFu : 0xFFFFFFu;
    const std::uint32_t address =
        readable_ && readable_->count >= count ? readable_->address : top - count + 1;
    char dump[32];
    std::snprintf(dump, sizeof dump, "(41%06X0%04X)", unsigned(address), unsigned(count));
    // The space ends an escape pair a failed send may have cut; the "!"
    // ends any frame the monitor holds in part, or a refusal's handshake.
    // Whatever a monitor answers to them comes before the probe's answer
    // and is dropped with the rest.
    std::string block = " !";
    if (!configuration_.empty()) block += "(00)";
    return block + dump;
}

bool LinkStep::bringInStep(Wire& wire) {
    if (!doubt_) return true;
    if (owedProbes_.size() >= kMostProbesOwed) owedProbes_.pop_front();
    // A count no probe still owed has: its answer's length names it.
    std::uint16_t count = 1;
    while (std::find(owedProbes_.begin(), owedProbes_.end(), count) != owedProbes_.end()) ++count;
    ++probesSent_;
    // One whose send failed may have gone all the same: its answer may come.
    owedProbes_.push_back(count);
    if (!wire.sendProbe(probeBlock(count))) return false;
    ProbeAnswer answer(configuration_, count);
    while (const auto c = wire.nextArrived())
        if (answer.take(*c)) {
            settle();
            return true;
        }
    return false;
}

void LinkStep::settle() {
    // Everything owed before the probe came before its answer, and was
    // dropped: the marks' answers, the probes', a client's.
    doubt_ = false;
    rawOnly_ = false;
    marks_ = unsureMarks_ = 0;
    owedProbes_.clear();
    raw_.forget();
}

void LinkStep::reset() {
    settle();
    raw_.reset();
    probesSent_ = 0;
    configuration_.clear();
    avoidedBank_.reset();
    readable_.reset();
}

bool LinkStep::awaitAnswer(Wire& wire) {
    bool answered = false;
    while (const auto c = wire.nextArrived()) {
        if (*c != kMark) continue;
        answered = true;
        if (marks_ > 0) --marks_;
        else if (unsureMarks_ > 0) --unsureMarks_;
        // One whose send failed is never waited for alone: its answer, if
        // it comes later where a reply may begin, is taken then.
        if (marks_ == 0) return true;
    }
    return answered && !wire.flooded();
}

bool LinkStep::takeLateAnswer() {
    if (unsureMarks_ > 0) --unsureMarks_;
    else if (marks_ > 0) --marks_;
    else return false;
    return true;
}

void LinkStep::told(RawBlockFollower::Told t, bool wasInStep) {
    switch (t) {
    case RawBlockFollower::Told::InDoubt:
        doubt();
        return;
    case RawBlockFollower::Told::Owed:
        if (wasInStep || rawOnly_) {
            doubt_ = true;
            rawOnly_ = true;
        }
        return;
    case RawBlockFollower::Told::Followed:
        if (rawOnly_) settle();
        return;
    }
}

void LinkStep::rawBlockSent(std::span<const char> data, bool whole) {
    const bool wasInStep = inStep();
    const RawBlockFollower::Told t = raw_.sent(data, whole);
    // A block without frames that went whole changes nothing.
    if (t != RawBlockFollower::Told::Followed) told(t, wasInStep);
}

void LinkStep::rawBlockTaken(std::span<const char> data) {
    told(raw_.taken(data, [this] { return takeLateAnswer(); }), inStep());
}

}  // namespace qel::core::monitor

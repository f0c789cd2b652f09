#include "core/target/monitor/link/link_step.h"

#include "core/target/monitor/link/probe_answer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qel::core::monitor {
namespace {

constexpr char kMark = '!';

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

std::string LinkStep::probeBlock(const std::vector<std::uint16_t>& counts) const {
    // Memory a dump on this link read is read again; else the top of the
    // address space, program memory on most parts, read without side
    // effects, the debugging monitor's own bank left alone.
    const std::uint32_t top = avoidedBank_ == 0xFFu ? 0xFEFFFFu : 0xFFFFFFu;
    // The space ends an escape pair a failed send may have cut; the "!"
    // ends any frame the monitor holds in part, or a refusal's handshake.
    // Whatever a monitor answers to them comes before the probe's answer
    // and is dropped with the rest.
    std::string block = " !";
    if (!configuration_.empty()) block += "(00)";
    for (const std::uint16_t count : counts) {
        const std::uint32_t address =
            readable_ && readable_->count >= count ? readable_->address : top - count + 1;
        char dump[32];
        std::snprintf(dump, sizeof dump, "(41%06X0%04X)", unsigned(address), unsigned(count));
        block += dump;
    }
    return block;
}

std::vector<std::uint16_t> LinkStep::probeCounts() const {
    // A count whose answer no probe still owed and no dump still owed would
    // give: the answer's length names the probe. A dump of n bytes is
    // answered with n data units and two checksum digits.
    const auto taken = [this](std::uint16_t count) {
        for (const auto& probe : owedProbes_)
            if (std::find(probe.begin(), probe.end(), count) != probe.end()) return true;
        const std::uint64_t units = std::uint64_t(count) + 2;
        return std::find(owedUnits_.begin(), owedUnits_.end(), units) != owedUnits_.end() || raw_.owesUnits(units);
    };
    // Where a reply owed may have any length, one dump could be mimicked by
    // it: two dumps of two counts answered back to back cannot.
    const std::size_t parts = owedUnnamed_ || raw_.owesUnits(std::nullopt) ? 2 : 1;
    std::vector<std::uint16_t> counts;
    for (std::uint16_t count = 1; counts.size() < parts; ++count)
        if (!taken(count)) counts.push_back(count);
    return counts;
}

void LinkStep::owe(const ReplyShape& shape) {
    if (!shape.binary) return;
    if (!shape.units || owedUnits_.size() >= kMostNamedOwed) {
        owedUnnamed_ = true;
        return;
    }
    owedUnits_.push_back(*shape.units);
}

void LinkStep::protocolSent(std::span<const char> data, bool opens) {
    if (opens) {
        // Every frame before one that goes on a link in step was answered.
        if (inStep()) {
            owedUnits_.clear();
            owedUnnamed_ = false;
        }
        sentFrames_.reset();
        raw_.protocolFrameSent();
    }
    for (const char c : data)
        if (const auto command = sentFrames_.take(c)) owe(replyShapeOf(*command));
}

bool LinkStep::bringInStep(Wire& wire) {
    if (!doubt_) return true;
    if (owedProbes_.size() >= kMostProbesOwed) owedProbes_.pop_front();
    std::vector<std::uint16_t> counts = probeCounts();
    ++probesSent_;
    // One whose send failed may have gone all the same: its answer may come.
    owedProbes_.push_back(counts);
    if (!wire.sendProbe(probeBlock(counts))) return false;
    ProbeAnswer answer(configuration_, std::move(counts));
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
    owedUnits_.clear();
    owedUnnamed_ = false;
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
        // What its frames are still owed is not known.
        owedUnnamed_ = true;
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

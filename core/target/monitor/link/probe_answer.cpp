/*
 * Finds the answer in a stream read once, one character at a time. The last characters are kept to
 * match the configuration reply, and a "(0" right behind it starts a follower, which checks the
 * dumps in order through OwedReply. Several followers may run at once, as data can imitate an
 * opening; the first to complete its last dump ends the answer.
 */
#include "core/target/monitor/link/probe_answer.h"

#include <utility>

namespace qel::core::monitor {

ProbeAnswer::ProbeAnswer(std::string_view configuration, std::vector<std::uint16_t> counts)
    : configuration_(configuration), counts_(std::move(counts)) {}

ProbeAnswer::Follower ProbeAnswer::follow(std::size_t dump) const {
    // n data units, then two checksum digits.
    return {dump, OwedReply(ReplyShape::checkedBinaryOf(std::uint64_t(counts_[dump]) + 2)), 2};
}

bool ProbeAnswer::take(char c) {
    recent_.push_back(c);
    if (recent_.size() > configuration_.size() + 2) recent_.erase(0, recent_.size() - configuration_.size() - 2);
    if (counts_.empty()) return c == ')' && configurationEnds(0);
    bool answered = false;
    std::size_t kept = 0;
    // Followers that go on are packed to the front; `kept` never passes the slot being read.
    for (Follower& f : followers_) {
        // Its state is "0": a refusal by state is no answer.
        if (f.opening > 0 && c != "(0"[2 - f.opening--]) continue;
        const OwedReply::Step step = f.reply.take(c);
        if (step == OwedReply::Step::More) followers_[kept++] = f;
        else if (step == OwedReply::Step::Ended && f.dump + 1 == counts_.size()) answered = true;
        else if (step == OwedReply::Step::Ended) followers_[kept++] = follow(f.dump + 1);
    }
    followers_.erase(followers_.begin() + static_cast<std::ptrdiff_t>(kept), followers_.end());
    // A "(0" behind the configuration reply may open the first dump.
    if (c == '0' && recent_.size() >= 2 && recent_[recent_.size() - 2] == '(' && configurationEnds(2)) {
        // Added after the loop, so that this "0" is not fed to the new follower twice.
        Follower f = follow(0);
        f.opening = 0;
        f.reply.take('(');
        f.reply.take('0');
        followers_.push_back(std::move(f));
    }
    return answered;
}

bool ProbeAnswer::configurationEnds(std::size_t before) const {
    const std::size_t n = configuration_.size();
    if (recent_.size() < n + before) return false;
    const std::size_t at = recent_.size() - before - n;
    for (std::size_t k = 0; k < n; ++k) {
        // The status characters in front of its ")".
        const bool status = n >= 5 && k + 3 >= n && k + 1 < n;
        // With n = 10, positions 7 and 8 may differ, while 9, the ")", must match.
        if (!status && recent_[at + k] != configuration_[k]) return false;
    }
    return true;
}

}  // namespace qel::core::monitor

#include "core/target/monitor/link/probe_answer.h"

#include "core/target/monitor/link/owed_reply.h"

namespace qel::core::monitor {

ProbeAnswer::ProbeAnswer(std::string_view configuration, std::vector<std::uint16_t> counts)
    : configuration_(configuration), counts_(std::move(counts)), room_(configuration.size()) {
    // "(0", the data escaped, two checksum digits, ")".
    for (const std::uint16_t count : counts_) room_ += 2 + 2 * std::size_t(count) + 2 + 1;
}

bool ProbeAnswer::take(char c) {
    window_.push_back(c);
    if (window_.size() > room_) window_.erase(0, window_.size() - room_);
    // Looked for at every ")", since the data travel "(" and ")" unescaped.
    return c == ')' && partsEndAt(window_.size(), counts_.size());
}

bool ProbeAnswer::partsEndAt(std::size_t end, std::size_t parts) const {
    if (parts == 0) return configurationEndsAt(end);
    for (std::size_t i = 0; i + 1 < end; ++i)
        if (window_[i] == '(' && window_[i + 1] == '0' && dumpFills(i, end, counts_[parts - 1]) &&
            partsEndAt(i, parts - 1))
            return true;
    return false;
}

bool ProbeAnswer::dumpFills(std::size_t from, std::size_t end, std::uint16_t count) const {
    OwedReply dump(ReplyShape::checkedBinaryOf(std::uint64_t(count) + 2));
    for (std::size_t j = from; j < end; ++j) {
        const OwedReply::Step step = dump.take(window_[j]);
        if (j + 1 == end) return step == OwedReply::Step::Ended;
        if (step != OwedReply::Step::More) return false;
    }
    return false;
}

bool ProbeAnswer::configurationEndsAt(std::size_t end) const {
    const std::size_t n = configuration_.size();
    if (end < n) return false;
    for (std::size_t k = 0; k < n; ++k) {
        // The status characters in front of its ")".
        const bool status = n >= 5 && k + 3 >= n && k + 1 < n;
        if (!status && window_[end - n + k] != configuration_[k]) return false;
    }
    return true;
}

}  // namespace qel::core::monitor

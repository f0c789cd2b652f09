#include "core/target/monitor/link/raw_block_follower.h"

#include <string_view>

namespace qel::core::monitor {
namespace {

// Frames whose binary data follow their head: the text reply after their
// ")" cannot be found by a scan of what the client sent.
bool carriesBinaryData(std::string_view command) {
    if (command.size() < 2) return false;
    const std::string_view code = command.substr(0, 2);
    return code == "0B" || code == "04" || code == "B3";
}

}  // namespace

RawBlockFollower::Told RawBlockFollower::sent(std::span<const char> data, bool whole) {
    // A send that failed may have left any part of its frames with the
    // monitor; a bare "!" of the client's may be a mark or end a refusal's
    // handshake: what is owed for either is not known.
    bool followed = whole;
    for (const char c : data) {
        if (c == '!') followed = false;
        const auto command = frames_.take(c);
        if (!command) continue;
        if (carriesBinaryData(*command) || owed_.size() >= kMaxOwed) followed = false;
        else owed_.emplace_back(replyShapeOf(*command));
    }
    if (!followed) return Told::InDoubt;
    return owed_.empty() ? Told::Followed : Told::Owed;
}

std::optional<RawBlockFollower::Told> RawBlockFollower::take(char c) {
    // More than the answers followed: what else the client read is not
    // known to be in step.
    if (owed_.empty()) return Told::InDoubt;
    const OwedReply::Step step = owed_.front().take(c);
    if (step == OwedReply::Step::More) return std::nullopt;
    owed_.pop_front();
    if (step != OwedReply::Step::Ended) return Told::InDoubt;
    return std::nullopt;
}

}  // namespace qel::core::monitor

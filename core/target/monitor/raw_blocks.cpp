// A client's raw blocks go straight to the link, and the target answers
// their frames there as it answers the protocol's own. Counted owed, those
// answers are passed over as the next command's reply is read; left
// uncounted, the next command would take one for its own reply, and the
// command after it that one's reply, and so on for as long as replies come
// one to a read.
#include "core/target/monitor/monitor_protocol.h"

namespace qel::core::monitor {

void MonitorProtocol::rawBlockSent(std::span<const char> data, bool whole) {
    // A handler below target work: its block was refused before it went.
    if (nested()) return;
    for (const char c : data) {
        // A bare "!" is the synchronisation mark to the monitor, which
        // answers it "!": that answer is taken where it comes, never as a
        // refusal of the next frame, and nothing waits for it.
        if (c == '!') ++syncsInDoubt_;
        const auto command = rawFrames_.take(c);
        if (!command) continue;
        // What has come and belongs to no reply counted is line noise, as
        // a command's start takes it.
        if (owed_.empty()) {
            chunkCount_ = chunkPosition_ = 0;
            replay_.clear();
            replayPosition_ = 0;
        }
        owed_.emplace_back(replyShapeOf(*command));
        if (!whole) owed_.back().setInDoubt();
        while (owed_.size() > kMaxOwed) owed_.pop_front();
    }
}

void MonitorProtocol::rawBlockTaken(std::span<const char> data) {
    if (nested()) return;
    for (const char c : data) {
        // The answer to a mark of ours is no part of a reply.
        if (c == '!' && syncsUnanswered_ + syncsInDoubt_ > 0) {
            --(syncsUnanswered_ > 0 ? syncsUnanswered_ : syncsInDoubt_);
            continue;
        }
        if (!owed_.empty() && owed_.front().take(c) != OwedReply::Step::More) owed_.pop_front();
    }
}

}  // namespace qel::core::monitor

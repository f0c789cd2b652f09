// The synchronisation mark of the binary channel: a bare "!" of ours that
// the monitor answers "!" once the replies it owed before it have gone. It
// is no frame and owes no reply; its answer ends what was owed.
#include "core/target/error_state.h"
#include "core/target/monitor/monitor_protocol.h"

namespace qel::core::monitor {

bool MonitorProtocol::sendSync() {
    static constexpr char kSync[] = {'!'};
    const bool sent = sendRaw(kSync);
    // One whose send failed may have gone or not: taken if it comes.
    ++(sent ? syncsUnanswered_ : syncsInDoubt_);
    return sent;
}

bool MonitorProtocol::awaitSyncAnswer() {
    if (refusedAsNested()) return false;
    const bool ours = syncsUnanswered_ > 0;
    std::size_t most = kMaxSkippedBeforeOpen;
    for (const OwedReply& owed : owed_) most += owed.maxLength();
    for (std::size_t taken = 0;; ++taken) {
        if (taken == most) {
            errorState().setError(kErrTimeOut);
            return false;
        }
        // Each wait is for the next bytes: the rest of a long reply owed
        // takes as long as it takes to come.
        startReplyDeadline();
        const auto c = readArrivedChar();
        if (!c) return false;
        if (*c == '!') {
            if (!ours) break;
            if (--syncsUnanswered_ == 0) break;
            continue;
        }
        // The rest of a reply owed, followed as its own read would.
        if (!owed_.empty() && owed_.front().take(*c) != OwedReply::Step::More) owed_.pop_front();
    }
    // The monitor answers in order: a frame still counted owed now never
    // reached it whole.
    if (ours) owed_.clear();
    else if (!owed_.empty()) owed_.pop_front();
    return true;
}

}  // namespace qel::core::monitor

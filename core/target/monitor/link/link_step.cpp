#include "core/target/monitor/link/link_step.h"

#include "core/target/monitor/commands/monitor_command_codes.h"

#include <string_view>

namespace qel::core::monitor {
namespace {

constexpr char kMark = '!';

// Frames whose binary data follow their head: the text reply after their
// ")" cannot be found by a scan of what the client sent.
bool carriesBinaryData(std::string_view command) {
    if (command.size() < 2) return false;
    const std::string_view code = command.substr(0, 2);
    return code == "0B" || code == "04" || code == "B3";
}

}  // namespace

void LinkStep::doubt(Doubt why) {
    rawDoubtOnly_ = false;
    if (!doubt_ || why == Doubt::Silence) doubt_ = why;
}

bool LinkStep::answeredEvery(const Wire& wire) const {
    if (marks_ > 0) return false;
    if (unsureMarks_ == 0) return true;
    // One more may come for a mark whose send failed, right behind them if
    // it does. Where a client's frame went since, its reply may lie between
    // the answers, and an answer read may be that mark's: only the last
    // one's tells that the next reply is ours.
    return !rawFrameAfterUnsureMark_ && !wire.moreArrived();
}

void LinkStep::settle() {
    // Marks still unanswered stay counted: a late answer is taken as theirs
    // until a whole reply to a later frame shows none will come.
    doubt_.reset();
    rawDoubtOnly_ = false;
    rawFrameAfterUnsureMark_ = false;
    emptySilences_ = 0;
    rawOwed_.clear();
}

void LinkStep::reset() {
    settle();
    marks_ = unsureMarks_ = 0;
    rawFrames_.reset();
}

bool LinkStep::bringInStep(Wire& wire) {
    if (!doubt_) return true;
    // One whose send failed may have gone all the same, or not: its answer
    // is taken if it comes, and never waited for alone.
    if (!wire.sendMark()) {
        ++unsureMarks_;
        return false;
    }
    ++marks_;
    bool heard = false;
    while (const auto c = wire.nextArrived()) {
        heard = true;
        if (*c != kMark) continue;
        if (marks_ > 0) --marks_;
        else if (unsureMarks_ > 0) --unsureMarks_;
        // As many answers as marks surely went; one more may come for a
        // mark whose send failed, right behind them if it does.
        if (answeredEvery(wire)) {
            settle();
            return true;
        }
    }
    // No answer, or not to every mark: a monitor that ignores the mark, or
    // sends its last reply again, a target still stalled, or marks that
    // never went (their sends failed).
    if (wire.flooded()) return false;
    if (heard || *doubt_ == Doubt::Misfit || ++emptySilences_ >= 2) settle();
    return false;
}

bool LinkStep::awaitAnswer(Wire& wire) {
    bool answered = false;
    while (const auto c = wire.nextArrived()) {
        if (*c != kMark) continue;
        answered = true;
        if (marks_ > 0) --marks_;
        else if (unsureMarks_ > 0) --unsureMarks_;
        if (answeredEvery(wire)) {
            settle();
            return true;
        }
    }
    // Answered, then silent: the monitor has sent what it had.
    if (answered && !wire.flooded()) settle();
    return answered && !wire.flooded();
}

bool LinkStep::takeLateAnswer() {
    if (unsureMarks_ > 0) --unsureMarks_;
    else if (marks_ > 0) --marks_;
    else return false;
    return true;
}

void LinkStep::rawBlockSent(std::span<const char> data, bool whole) {
    const bool wasInStep = inStep();
    bool followed = whole;
    for (const char c : data) {
        // The client's own mark, or the end of a refusal's handshake: the
        // answer it may have is waited for with ours, and where none comes
        // the wait ends at a silence, never at our own mark's answer.
        if (c == kMark) {
            followed = false;
            ++marks_;
        }
        const auto command = rawFrames_.take(c);
        if (!command) continue;
        if (unsureMarks_ > 0) rawFrameAfterUnsureMark_ = true;
        if (carriesBinaryData(*command) || rawOwed_.size() >= kMaxRawOwed) followed = false;
        else rawOwed_.emplace_back(replyShapeOf(*command));
    }
    if (!followed) {
        doubt(whole ? Doubt::Misfit : Doubt::Silence);
        return;
    }
    if (rawOwed_.empty()) return;
    if (wasInStep || rawDoubtOnly_) {
        doubt_ = Doubt::Silence;
        rawDoubtOnly_ = true;
    }
}

void LinkStep::rawBlockTaken(std::span<const char> data) {
    for (const char c : data) {
        if (c == kMark && takeLateAnswer()) continue;
        if (rawOwed_.empty()) {
            // More than the answers followed: what else the client read is
            // not known to be in step.
            doubt(Doubt::Misfit);
            return;
        }
        const OwedReply::Step step = rawOwed_.front().take(c);
        if (step == OwedReply::Step::More) continue;
        rawOwed_.pop_front();
        if (step != OwedReply::Step::Ended) {
            doubt(Doubt::Misfit);
            return;
        }
    }
    if (rawOwed_.empty() && rawDoubtOnly_) settle();
}

}  // namespace qel::core::monitor

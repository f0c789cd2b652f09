#include "host/frame/mainframe/commands_after_brief_work.h"

#include "host/frame/mainframe/brief_target_work.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace qel::host {

namespace {

// Soon after the call's end, though another pump delivered the first look.
constexpr auto kCommandLooksAgain = std::chrono::milliseconds(20);

}  // namespace

std::string briefCallHeldTargetText(std::chrono::milliseconds bound) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bound).count();
    return "The command was not carried out: a client's call has held the target for more than " +
           std::to_string(std::max<long long>(seconds, 1)) + " s.";
}

std::string briefCallHoldsTargetText() {
    return "The command was not carried out: a client's call holds the target for a moment. Give it again.";
}

CommandsAfterBriefWork::CommandsAfterBriefWork(std::chrono::milliseconds bound, std::function<void()> refuse)
    : refuse_(std::move(refuse)), watch_([this] {
          // Posted: heard inside the call, which has not yet returned.
          if (waiting()) QMetaObject::invokeMethod(this, [this] { runAtRest(); }, Qt::QueuedConnection);
      }) {
    bound_.setSingleShot(true);
    bound_.setInterval(bound);
    connect(&bound_, &QTimer::timeout, this, [this] { refuseWaiting(); });
    again_.setInterval(kCommandLooksAgain);
    connect(&again_, &QTimer::timeout, this, [this] { runAtRest(); });
}

CommandsAfterBriefWork::~CommandsAfterBriefWork() = default;

bool CommandsAfterBriefWork::wait(std::function<void()> command) {
    const int depth = briefWorkDepth();
    if (depth == 0) return false;
    if (waiting_.empty()) {
        restDepth_ = depth;
        bound_.start();
        again_.start();
    } else {
        restDepth_ = std::min(restDepth_, depth);
    }
    waiting_.push_back(std::move(command));
    return true;
}

bool CommandsAfterBriefWork::boxOfOneBeforeUp() const { return running_ > 0 && QApplication::activeModalWidget(); }

void CommandsAfterBriefWork::runAtRest() {
    if (waiting_.empty()) return;
    // The one before has opened a box, whose loop delivers this look: the
    // rest wait for the person's answer, as a click given a moment later
    // would have met the box. The bound counts from the answer.
    if (boxOfOneBeforeUp()) {
        bound_.start();
        return;
    }
    // Other work holds the target (what the command before started): the
    // next is given now, and that work answers it as a command given
    // during it; it refuses what needs the target.
    const bool otherWork = win::targetTurnHeld() && !briefWorkHolds();
    if (!otherWork && (win::targetTurnHeld() || win::deliveryDepth() > restDepth_)) return;
    // One a turn of the loop: what the one before started may hold the
    // target by the next look.
    std::function<void()> command = std::move(waiting_.front());
    waiting_.pop_front();
    if (waiting_.empty()) {
        bound_.stop();
        again_.stop();
    } else {
        bound_.start();
    }
    ++running_;
    command();
    --running_;
}

void CommandsAfterBriefWork::refuseWaiting() {
    if (waiting_.empty()) return;
    if (boxOfOneBeforeUp()) {
        bound_.start();
        return;
    }
    waiting_.clear();
    again_.stop();
    if (refuse_) refuse_();
}

}  // namespace qel::host

#include "host/frame/mainframe/commands_follow_work.h"

#include "host/frame/app/held_close.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace qel::host {

namespace {

// Often enough that the commands come back without a pause a person
// notices; rarely enough that the pumps of long work do not spin on it.
constexpr auto kLookAgain = std::chrono::milliseconds(50);
// Work shorter than this (a client's read, a window's refresh) leaves the
// tool bar as it is drawn; longer work greys it before a person would
// reach for a button.
constexpr auto kGreyAfter = std::chrono::milliseconds(120);

std::vector<const CommandsFollowWork*>& followers() {
    static std::vector<const CommandsFollowWork*> all;
    return all;
}

}  // namespace

CommandsFollowWork::CommandsFollowWork(QObject* owner, std::function<void()> grey, std::function<void()> settled)
    : grey_(std::move(grey)), settled_(std::move(settled)),
      watch_([this] { started(); }, [this] { ended(); }) {
    settle_.setSingleShot(true);
    QObject::connect(&settle_, &QTimer::timeout, owner, [this] { lookAgain(); });
    greyAfter_.setSingleShot(true);
    QObject::connect(&greyAfter_, &QTimer::timeout, owner, [this] { greyIfStillHeld(); });
    followers().push_back(this);
}

CommandsFollowWork::~CommandsFollowWork() { std::erase(followers(), this); }

bool CommandsFollowWork::holding() const { return holding_ && !workReturned(); }

bool CommandsFollowWork::workHolds() {
    return std::any_of(followers().begin(), followers().end(),
                       [](const CommandsFollowWork* follower) { return follower->holding(); });
}

bool CommandsFollowWork::workReturned() const {
    if (win::targetTurnHeld()) return false;
    // Counted by the work's pumps, not by the loops nested in the
    // application's: a dialog opened after the work waits for the person.
    return workPumpingBelowLoop() <= pumpsAtStart_;
}

void CommandsFollowWork::started() {
    // Work that starts again before the last one's end was looked at is
    // part of the same stretch, and its delay runs from the stretch's start.
    if (!holding_) {
        holding_ = true;
        greyed_ = false;
        pumpsAtStart_ = workPumpingBelowLoop();
    }
    // A pass in between may have shown the commands usable.
    if (greyed_) {
        grey_();
        return;
    }
    // A client's brief call is never shown, however long the link keeps
    // it: the look stays the target's own.
    if (briefWorkStartsHere()) return;
    // A delay that ran out while the work had returned, before its end was
    // looked at, runs again for this work.
    if (!greyAfter_.isActive()) greyAfter_.start(kGreyAfter);
}

void CommandsFollowWork::greyIfStillHeld() {
    // Heard from a pump of the work, or from the loop once work that never
    // pumped has returned: then there is nothing to show.
    if (!holding() || briefWorkHolds()) return;
    greyed_ = true;
    grey_();
}

void CommandsFollowWork::ended() {
    if (!holding_) return;
    // Heard inside the code that did the work: looked at from the event
    // loop, where what called that code has returned, at its next turn.
    if (!settle_.isActive()) settle_.start(0);
}

void CommandsFollowWork::lookAgain() {
    if (!holding_) return;
    if (!workReturned()) {
        settle_.start(kLookAgain);
        return;
    }
    holding_ = false;
    greyAfter_.stop();
    settled_();
}

}  // namespace qel::host

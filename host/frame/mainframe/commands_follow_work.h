// The main window's commands follow target work, whoever started it: once
// work has held the target's turn for a moment a person notices, the
// commands that need the target are shown greyed; once it has returned,
// with nothing it let run still pumping events below the event loop (a
// command line pumps between its reads), every command's state is asked
// again. A dialog that shows after the work, waiting for the person (an
// error box, a file dialog back after its write failed), is no work: the
// commands are usable behind it, as nothing runs.
// From the moment work takes the turn a command given sees the target as
// running, so that a click, a key or a menu opening in between is refused
// as during long work, though short work left the tool bar drawn as it
// was: a stream of short calls costs no drawing. A client's brief call (a
// read, BriefTargetWork) is never shown, however long a slow link keeps it:
// the look stays the target's own, and only a command given meanwhile is
// answered as under work.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace qel::host {

class QEL_EXPORT CommandsFollowWork {
public:
    // `grey` brings the window's own commands up to date inside the work
    // (it must neither pump nor reach the target): greyed once the work
    // has lasted; `settled` runs the whole update pass once the work is
    // over, from the event loop.
    CommandsFollowWork(QObject* owner, std::function<void()> grey, std::function<void()> settled);
    ~CommandsFollowWork();
    CommandsFollowWork(const CommandsFollowWork&) = delete;
    CommandsFollowWork& operator=(const CommandsFollowWork&) = delete;

    // Work has taken the turn and what it started has not all returned;
    // asked as things stand now, so that a pass right after the work
    // returned finds it over before this window's look from the loop.
    bool holding() const;
    // Any main window's commands see work holding the turn.
    static bool workHolds();

private:
    void started();
    void greyIfStillHeld();
    void ended();
    void lookAgain();
    bool workReturned() const;

    std::function<void()> grey_;
    std::function<void()> settled_;
    QTimer settle_;
    // Runs out when the work has held the turn long enough to be shown.
    QTimer greyAfter_;
    bool holding_ = false;
    bool greyed_ = false;
    // The pumps of other work that the work started inside, which then do
    // not keep this work's end from being seen.
    int pumpsAtStart_ = 0;
    // Last: it may call started() and ended() only while the rest is whole.
    const win::TargetTurnListener watch_;
};

}  // namespace qel::host

// A command the person gives while a client's brief call holds the target
// (a click on Step, a menu item, its key, a window's own button) waits for
// that call to end and is then carried out, as if given a moment later: the
// tool bar showed it usable, as it is with the target stopped, and the call
// keeps the target only for a read. It is never run from under the call's
// pump, which would cut into the call's exchange: it runs once the call has
// returned and the loop that delivered it is back at rest. Commands given
// one after another while the call lasts are kept in the order given and
// each given once, as they would have met the target a moment later: the
// first runs; one that then meets the work an earlier one started (a second
// Step while the first still steps) is given at once and answered as any
// command given during that work, and one the target's state refuses (a
// Step after a Go) is answered so: nothing is dropped, nothing runs twice.
// One that comes while the box an earlier one opened is up waits for the
// person's answer to it, as a click a moment later would have met the box.
// A call that keeps the target past the bound (a link gone quiet) has the
// waiting commands refused with that reason.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

namespace qel::host {

// How long a command waits for a client's call: far past any read that the
// link answers (a slow link's read takes a fraction of a second), well
// short of the link's own time-out, after which a person who clicked would
// wonder.
inline constexpr std::chrono::milliseconds kBriefCallBound{10000};

// The answer to a command that waited `bound` for a client's call in vain,
// for a line of the status bar.
QEL_EXPORT std::string briefCallHeldTargetText(std::chrono::milliseconds bound);
// The answer to a window's command that a client's brief call kept from the
// target when no window of its own can take it later.
QEL_EXPORT std::string briefCallHoldsTargetText();

class QEL_EXPORT CommandsAfterBriefWork : public QObject {
public:
    // `refuse` answers the commands that waited past the bound.
    CommandsAfterBriefWork(std::chrono::milliseconds bound, std::function<void()> refuse);
    ~CommandsAfterBriefWork() override;
    CommandsAfterBriefWork(const CommandsAfterBriefWork&) = delete;
    CommandsAfterBriefWork& operator=(const CommandsAfterBriefWork&) = delete;

    // Keeps `command` until the brief call holding the target has ended;
    // false, keeping nothing, when no brief call holds it.
    bool wait(std::function<void()> command);
    bool waiting() const { return !waiting_.empty(); }
    // How long a command waits for the call at most.
    void setBound(std::chrono::milliseconds bound) { bound_.setInterval(bound); }
    std::chrono::milliseconds bound() const { return bound_.intervalAsDuration(); }

private:
    void runAtRest();
    void refuseWaiting();
    // True while a box that a command run here opened is up.
    bool boxOfOneBeforeUp() const;

    std::function<void()> refuse_;
    std::deque<std::function<void()>> waiting_;
    // How many commands run here are under way, one inside another.
    int running_ = 0;
    // The delivery depth the call was delivered at: at rest there, with the
    // turn free, it has returned.
    int restDepth_ = 0;
    QTimer bound_;
    // Looks again while something waits: the end of the turn is heard from
    // inside the call, and what it posts may be delivered by a pump of other
    // work that the loop meets first.
    QTimer again_;
    // Last: it hears the turn only while the rest is whole.
    const win::TargetTurnListener watch_;
};

}  // namespace qel::host

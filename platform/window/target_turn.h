// The target's turn: one conversation with the target at a time, owned by
// the work that has it.
//
// Target work (a command and its reply, a download, a load, an upload, a
// step, go or return and its waits, opening and closing the link, raw
// blocks) runs on the user-interface thread and keeps the windows alive
// while it waits, so a timer, a tip, a click or a client's call can run
// inside it, through whatever pump happens to deliver it: the link's wait,
// a progress box, a message box, a dialog's exec, a stray processEvents.
// Such a handler must not start a second conversation: it would send its
// command into the running one and take that one's reply as its own.
//
// Rather than marking every pump, the process counts how deep event
// delivery is (EventDelivery, held by the one place each event loop
// delivers: the desktop's application object and the window registry).
// The turn records the depth its holder took it at. The holder's own
// nested calls take it again at that depth and nest; a handler some pump
// delivered runs deeper, and its TargetTurn is refused before a byte is
// sent, exactly as a command for a running target is.
//
// Semantics of the state (once per process, in this library only):
// - holder depth: the delivery depth of the outermost TargetTurn held;
// - handed over: while the work tells the host of an event synchronously
//   (a view refreshed after a step), the handlers one delivery deeper work
//   as part of it; a box or pump inside them is deeper still, and refused;
// - run: a step, go or return holds it; nested handlers may only ask the
//   run state (answered from the owner's state) or give a STOP;
// - stop request: a STOP given while work holds the turn belongs to that
//   work: it takes it (takeStop) or, when it ends without having taken it,
//   the stop sender is called with the turn free. It never outlives its work.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qel::win {

// Counts one delivery of an event for its lifetime (per thread).
class QEL_EXPORT EventDelivery {
public:
    EventDelivery();
    ~EventDelivery();
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

private:
    // Put back when a handler nested inside target work returns: what it
    // changed of the work's own state (the current error) is its own.
    std::function<void()> restore_;
};

// How many deliveries run on this thread, one inside another.
QEL_EXPORT int deliveryDepth();

// The delivery a caller runs in: its depth and which of the deliveries at
// that depth it is. Code that no event delivered (depth 0: the start-up and
// the shut-down around the program's event loop, the terminal session) is
// one of its own: what it leaves owed has an owner whatever entry point ran
// it, and a handler that a pump below it delivers runs deeper, as below any
// handler.
struct DeliveryMark {
    int depth = 0;
    std::uint64_t serial = 0;
};
QEL_EXPORT DeliveryMark currentDelivery();
// True while the marked delivery is still under way on this thread: the
// code it ran has not yet returned to the loop that delivered it. For depth
// 0, until that code runs the program's event loop (ProgramEventLoop).
QEL_EXPORT bool deliveryUnderWay(const DeliveryMark& mark);

// Held around the program's own event loop by the code outside every
// delivery that runs it (the desktop's application loop; nested loops of
// boxes and dialogs are pumps, never this). That code has returned to its
// loop: what it was under way with ends as the loop starts, and what runs
// after the loop is under way anew.
class QEL_EXPORT ProgramEventLoop {
public:
    ProgramEventLoop();
    ~ProgramEventLoop();
    ProgramEventLoop(const ProgramEventLoop&) = delete;
    ProgramEventLoop& operator=(const ProgramEventLoop&) = delete;
};

enum class TurnKind {
    Work,  // any other target work
    Run,   // a step, go or return and its waits: the target is running
};

// Held by target work for its length. Taken at the holder's own depth it
// nests; taken by a handler delivered below the work it is refused (false),
// and the caller sends nothing. The turn, like the depths it compares, lives
// on the main thread: taken on another, it ends the process with a message.
class QEL_EXPORT TargetTurn {
public:
    explicit TargetTurn(TurnKind kind = TurnKind::Work);
    ~TargetTurn();
    TargetTurn(const TargetTurn&) = delete;
    TargetTurn& operator=(const TargetTurn&) = delete;

    explicit operator bool() const { return taken_; }

private:
    bool taken_ = false;
    TurnKind kind_;
};

// The turn of a caller that builds a command in one call and reads its
// reply in later ones (the exported frame primitives): the command is owed
// its reply from its first part, so the turn outlives the call that took
// it. It belongs to the delivery that took it, and ends when its owner
// releases it (the reply read, the exchange given up), when that delivery
// has returned to its loop (the caller never finished), or when the caller
// says it has ended (releaseKeptTurnsHere: a macro program's end).
// Kept by code no event delivered, it ends as that code runs the program's
// event loop (ProgramEventLoop), if not before.
class QEL_EXPORT KeptTurn {
public:
    KeptTurn();
    ~KeptTurn();
    KeptTurn(const KeptTurn&) = delete;
    KeptTurn& operator=(const KeptTurn&) = delete;

    // Takes the turn for the delivery the caller runs in, or keeps it when
    // that delivery already holds it; false when refused (a handler below
    // other work), and nothing is held then.
    bool keep();
    void release();
    bool held() const { return turn_ != nullptr; }
    // The delivery that holds it; meaningful while held.
    const DeliveryMark& owner() const { return owner_; }

private:
    std::unique_ptr<TargetTurn> turn_;
    DeliveryMark owner_;
};

// Ends the kept turns of the delivery the caller runs in: what kept them
// has ended, though its delivery goes on. The delivery is under way anew
// from here: a mark taken before it is no longer under way.
QEL_EXPORT void releaseKeptTurnsHere();

// True while any work holds the turn.
QEL_EXPORT bool targetTurnHeld();

// Counts a call that the work under way kept from the target: a turn
// refused, a command refused as nested in another's exchange, a window's
// read put off until the work is over. A person's command that led to one
// did not reach the target, and is told why.
QEL_EXPORT void noteKeptFromTarget();
// How many were counted so far; it only grows.
QEL_EXPORT std::uint64_t keptFromTargetCount();
// True when a TargetTurn taken here would be refused: the caller is a
// handler that a pump below the work holding the turn delivered.
QEL_EXPORT bool turnRefusedHere();
// True while a step, go or return holds the turn.
QEL_EXPORT bool runOwnsTarget();

// Held by target work while it tells the host of an event directly, between
// two of its own commands: the handlers one delivery deeper may look at the
// target (a view refreshed after a step or a load). Nothing outside work.
class QEL_EXPORT TurnHandedOver {
public:
    TurnHandedOver();
    ~TurnHandedOver();
    TurnHandedOver(const TurnHandedOver&) = delete;
    TurnHandedOver& operator=(const TurnHandedOver&) = delete;

private:
    bool handed_ = false;
    int savedHigh_ = 0;
};

// Hears, for its lifetime, the start and the end of the outermost turn:
// the tool bar follows them, a window that skipped a read reads at the end.
// The one way anything hears the turn. The calls come from inside the
// work, so they only post what they will do.
class QEL_EXPORT TargetTurnListener {
public:
    TargetTurnListener(std::function<void()> started, std::function<void()> ended);
    explicit TargetTurnListener(std::function<void()> ended) : TargetTurnListener({}, std::move(ended)) {}
    ~TargetTurnListener();
    TargetTurnListener(const TargetTurnListener&) = delete;
    TargetTurnListener& operator=(const TargetTurnListener&) = delete;

    void started() const {
        if (started_) started_();
    }
    void ended() const {
        if (ended_) ended_();
    }

private:
    std::function<void()> started_;
    std::function<void()> ended_;
};

// Hears, for its lifetime, that the outermost turn has ended and the STOP
// it owed, if any, has been sent: the target is where the work and its STOP
// left it. Called with the turn free; whoever answers for that STOP (a
// client's Stop_exe) answers now.
class QEL_EXPORT TurnFreedListener {
public:
    explicit TurnFreedListener(std::function<void()> freed);
    ~TurnFreedListener();
    TurnFreedListener(const TurnFreedListener&) = delete;
    TurnFreedListener& operator=(const TurnFreedListener&) = delete;

    void freed() const { freed_(); }

private:
    std::function<void()> freed_;
};

// --- STOP ---

enum class StopOutcome {
    Bound,    // work holds the turn: it takes the stop, or it is sent at its end
    Sent,     // nothing under way: the stop sender stopped the running target
    Nothing,  // nothing under way and nothing running
    Failed,   // nothing under way: the target runs, and its stop failed
};

// What the stop sender came to.
enum class StopSent {
    Stopped,     // the target ran and has stopped
    NothingRan,  // nothing to stop
    Failed,      // the target ran and the stop failed (the link's error, no reply)
};

// Sends the stop command when the target runs. The core installs it; it runs
// with the turn free.
using StopSender = std::function<StopSent()>;
QEL_EXPORT void setStopSender(StopSender sender);
// True while the target is known to run, from what the core knows (nothing
// is asked of the target). The core installs it.
using TargetRunsQuery = std::function<bool()>;
QEL_EXPORT void setTargetRunsQuery(TargetRunsQuery query);
// True when the outermost turn that ended last had a STOP given during it
// and left the target running: the stop sent as it ended failed, or the
// work took the STOP and its own stop failed. Whoever answers for that STOP
// hears of it from here as the turn is freed.
QEL_EXPORT bool lastTurnsStopFailed();

// The person's Stop, the STOP box, a client's Stop_exe and a leaving
// client's implied stop: one request, bound to the work under way.
QEL_EXPORT StopOutcome requestStop();
// A Cancel: a STOP bound to the work under way, if any, for the work to
// take; not taken, it is dropped as the work ends, and with no work it stops
// nothing (a target running freely runs on). True when bound.
QEL_EXPORT bool requestStopOfWork();
// True once for a stop bound to the work under way, which takes it now;
// never for a handler below the work (the stop is not its own).
QEL_EXPORT bool takeStop();
// True when what the last takeStop took was a STOP (the person's, a
// client's), not only a Cancel.
QEL_EXPORT bool tookAStop();

// Held by a piece of larger work (a long write or a load inside a command
// line, a pump's pass in a line's wait, a raw block's wait): every STOP
// taken while it lives, by the piece itself or by a pump it ran, goes back
// to the turn as it ends. The piece ends on the STOP, the work around it
// sees it and ends too, and a target that runs is stopped as the turn
// ends. A Cancel stays taken: it ends the piece alone. Held inside the
// turn, so that what it gives back is bound to that turn.
class QEL_EXPORT TakenStopGoesBack {
public:
    TakenStopGoesBack();
    ~TakenStopGoesBack();
    TakenStopGoesBack(const TakenStopGoesBack&) = delete;
    TakenStopGoesBack& operator=(const TakenStopGoesBack&) = delete;

private:
    std::uint64_t takenBefore_;
};
// True while a stop bound to the work under way waits to be taken; asked
// by that work, not by a handler below it.
QEL_EXPORT bool stopRequested();

// Held by code that runs long and calls target work among other things (a
// macro program's run): it notes, for its lifetime, every STOP that a handler
// delivered below it gives (the person's Stop, the STOP box, a client's
// Stop_exe), whatever the STOP then did: bound to the work under way, sent
// to the running target, or finding nothing to stop. Such code ends at the
// note as at its own stop button, with or without a command line around it;
// a STOP it gives itself, at its own depth, is not noted.
class QEL_EXPORT StopsFromBelow {
public:
    StopsFromBelow();
    ~StopsFromBelow();
    StopsFromBelow(const StopsFromBelow&) = delete;
    StopsFromBelow& operator=(const StopsFromBelow&) = delete;

    bool given() const { return given_; }
    // Called for each STOP given: noted when its giver runs below this.
    void note(int giverDepth) {
        if (giverDepth > depth_) given_ = true;
    }

private:
    int depth_;
    bool given_ = false;
};
// A STOP is given here (the core's stop entry calls it): every StopsFromBelow
// above the giver notes it.
QEL_EXPORT void noteStopGiven();

// Held by work that lets a STOP end its waits for the link: a client's wait
// for a raw block, whose bytes may never come. The core's own exchanges
// wait for their replies whatever comes, and take a STOP between them.
class QEL_EXPORT StopEndsLinkWaits {
public:
    StopEndsLinkWaits();
    ~StopEndsLinkWaits();
    StopEndsLinkWaits(const StopEndsLinkWaits&) = delete;
    StopEndsLinkWaits& operator=(const StopEndsLinkWaits&) = delete;
};
// True when a wait for the link should end now: the work under way lets a
// STOP end its waits, and one is bound to it. The stop is left for the work
// to take.
QEL_EXPORT bool stopEndsLinkWait();

// --- the work's own state around nested handlers ---

// Called when a delivery begins below work holding the turn; what it returns
// is called when that delivery ends. The core keeps its current error so.
using NestedDeliveryHook = std::function<std::function<void()>()>;
QEL_EXPORT void setNestedDeliveryHook(NestedDeliveryHook hook);

}  // namespace qel::win

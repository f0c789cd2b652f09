#include "platform/window/target_turn.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace qel::win {
namespace {

// The one turn of the process. This library is shared by every deliverable
// and test of a process, so there is exactly one; the turn and its handlers
// live on the user-interface thread.
struct TurnState {
    int held = 0;  // TargetTurns alive, nested ones included
    int runs = 0;  // of them, steps, goes and returns
    // Depths at which a TargetTurn nests: the holder's, and while the work
    // hands the turn over, the depth of the handlers it tells.
    int low = 0;
    int high = 0;
    bool handedOver = false;
    bool stopRequested = false;
    // The request is a STOP, not only a Cancel: sent at the work's end.
    bool sendAtEnd = false;
    // What the last takeStop took was a STOP.
    bool tookStop = false;
    // STOPs taken so far, for the pieces that give them back.
    std::uint64_t stopsTaken = 0;
    // StopEndsLinkWaits alive.
    int stopEndsWaits = 0;
    // A STOP was given during the outermost turn under way.
    bool stopGiven = false;
    // The stop sender runs as the outermost turn ends: its own turn's end
    // frees nothing, the end that sent it does once the outcome is known.
    int sendingAtEnd = 0;
    bool lastStopFailed = false;
    StopSender stopSender;
    TargetRunsQuery targetRuns;
    NestedDeliveryHook nestedDelivery;
    std::vector<const TargetTurnListener*> listeners;
    std::vector<KeptTurn*> kept;
    std::vector<StopsFromBelow*> stopNotes;
    std::vector<const TurnFreedListener*> freedListeners;
};

TurnState& turn() {
    static TurnState state;
    return state;
}

thread_local int depth = 0;
// The serial of the delivery under way at each depth, from depth 0, the
// code no event delivered, on.
thread_local std::vector<std::uint64_t> deliveries{1};
thread_local std::uint64_t lastSerial = 1;


// The process's first thread: the one whose id is the process's. Asked once
// a thread: every call into the link asks, and two system calls each time
// cost more than a short receive.
bool onMainThread() {
    thread_local const bool main = static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
    return main;
}

void requireMainThread() {
    if (onMainThread()) return;
    std::fputs("qelvar: the target's turn was taken off the main thread\n", stderr);
    std::abort();
}

bool nests(const TurnState& state, int at) { return at >= state.low && at <= state.high; }

// A copy: a listener may come or go while the others hear.
template <typename Call>
void tellListeners(Call call) {
    const auto listeners = turn().listeners;
    for (const auto* listener : listeners) {
        const auto& now = turn().listeners;
        if (std::find(now.begin(), now.end(), listener) != now.end()) call(*listener);
    }
}

bool sameDelivery(const DeliveryMark& a, const DeliveryMark& b) {
    return a.depth == b.depth && a.serial == b.serial;
}

// A copy: releasing one may end the work, whose listeners and stop sender
// may keep or release others.
void releaseKeptTurnsOf(const DeliveryMark& delivery) {
    const auto kept = turn().kept;
    for (auto* k : kept) {
        const auto& now = turn().kept;
        if (std::find(now.begin(), now.end(), k) == now.end()) continue;
        if (k->held() && sameDelivery(k->owner(), delivery)) k->release();
    }
}

// The code outside every delivery is under way with something new: what it
// kept the turn for before has ended with what it was under way with.
void renewOutside() {
    if (depth != 0) return;
    const DeliveryMark ending{0, deliveries.front()};
    deliveries.front() = ++lastSerial;
    if (!turn().kept.empty()) releaseKeptTurnsOf(ending);
}

}  // namespace

EventDelivery::EventDelivery() {
    ++depth;
    deliveries.push_back(++lastSerial);
    const auto& state = turn();
    if (state.held > 0 && depth > state.high && state.nestedDelivery) restore_ = state.nestedDelivery();
}

EventDelivery::~EventDelivery() {
    if (restore_) restore_();
    const DeliveryMark ending = currentDelivery();
    deliveries.pop_back();
    --depth;
    // A caller that kept the turn across its calls has returned to its loop
    // without finishing: its turn ends with it, once it is no longer under
    // way, so a STOP bound to it goes now rather than wait for its reply.
    if (!turn().kept.empty()) releaseKeptTurnsOf(ending);
}

int deliveryDepth() { return depth; }

DeliveryMark currentDelivery() { return {depth, deliveries.back()}; }

bool deliveryUnderWay(const DeliveryMark& mark) {
    return mark.depth >= 0 && mark.depth <= depth &&
           deliveries[static_cast<std::size_t>(mark.depth)] == mark.serial;
}

ProgramEventLoop::ProgramEventLoop() { renewOutside(); }
ProgramEventLoop::~ProgramEventLoop() { renewOutside(); }

TargetTurn::TargetTurn(TurnKind kind) : kind_(kind) {
    requireMainThread();
    auto& state = turn();
    if (state.held > 0 && !nests(state, depth)) {
        noteKeptFromTarget();
        return;
    }
    taken_ = true;
    const bool outermost = state.held == 0;
    if (outermost) {
        state.low = state.high = depth;
        state.handedOver = false;
    }
    ++state.held;
    if (kind_ == TurnKind::Run) ++state.runs;
    if (outermost) tellListeners([](const TargetTurnListener& l) { l.started(); });
}

TargetTurn::~TargetTurn() {
    if (!taken_) return;
    auto& state = turn();
    if (kind_ == TurnKind::Run) --state.runs;
    if (--state.held > 0) return;
    // The work has ended: a stop it did not take is carried out now, with
    // the turn free, if the target still runs; it never waits for later work.
    const bool stop = std::exchange(state.stopRequested, false) && state.sendAtEnd;
    state.sendAtEnd = false;
    const bool given = std::exchange(state.stopGiven, false);
    tellListeners([](const TargetTurnListener& l) { l.ended(); });
    bool failed = false;
    if (stop && state.stopSender) {
        const StopSender sender = state.stopSender;
        ++state.sendingAtEnd;
        failed = sender() == StopSent::Failed;
        --state.sendingAtEnd;
    } else if (given && state.targetRuns) {
        // Taken by the work, whose own stop may have failed.
        const TargetRunsQuery runs = state.targetRuns;
        failed = runs();
    }
    // The sender's own turn frees nothing: this end does, with its outcome.
    // Work it set off may hold the turn again.
    if (state.sendingAtEnd > 0 || state.held > 0) return;
    state.lastStopFailed = failed;
    const auto freed = state.freedListeners;
    for (const auto* listener : freed) {
        const auto& now = turn().freedListeners;
        if (std::find(now.begin(), now.end(), listener) != now.end()) listener->freed();
    }
}

KeptTurn::KeptTurn() { turn().kept.push_back(this); }

KeptTurn::~KeptTurn() {
    std::erase(turn().kept, this);
    release();
}

bool KeptTurn::keep() {
    const DeliveryMark here = currentDelivery();
    if (turn_ && sameDelivery(owner_, here)) return true;
    release();
    auto taken = std::make_unique<TargetTurn>();
    if (!*taken) return false;
    turn_ = std::move(taken);
    owner_ = here;
    return true;
}

void KeptTurn::release() {
    // Reset before the turn ends: its end may run work that asks again.
    const auto ending = std::move(turn_);
}

void releaseKeptTurnsHere() {
    // What said it has ended is no longer under way: what its delivery runs
    // next is under way anew, and finds nothing of it its own.
    const DeliveryMark ending = currentDelivery();
    deliveries.back() = ++lastSerial;
    releaseKeptTurnsOf(ending);
}

namespace {
std::atomic<std::uint64_t> keptFromTarget{0};
}  // namespace

void noteKeptFromTarget() { keptFromTarget.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t keptFromTargetCount() { return keptFromTarget.load(std::memory_order_relaxed); }

bool targetTurnHeld() {
    const auto& state = turn();
    if (state.held == 0) return false;
    return !(state.handedOver && depth > state.low && depth <= state.high);
}

bool turnRefusedHere() {
    const auto& state = turn();
    return state.held > 0 && !nests(state, depth);
}

bool runOwnsTarget() { return turn().runs > 0; }

TurnHandedOver::TurnHandedOver() {
    auto& state = turn();
    if (state.held == 0 || !nests(state, depth)) return;
    handed_ = true;
    savedHigh_ = state.high;
    state.high = std::max(state.high, depth + 1);
    state.handedOver = true;
}

TurnHandedOver::~TurnHandedOver() {
    if (!handed_) return;
    auto& state = turn();
    state.high = savedHigh_;
    state.handedOver = state.high > state.low;
}

TargetTurnListener::TargetTurnListener(std::function<void()> started, std::function<void()> ended)
    : started_(std::move(started)), ended_(std::move(ended)) {
    turn().listeners.push_back(this);
}

TargetTurnListener::~TargetTurnListener() { std::erase(turn().listeners, this); }

TurnFreedListener::TurnFreedListener(std::function<void()> freed) : freed_(std::move(freed)) {
    turn().freedListeners.push_back(this);
}

TurnFreedListener::~TurnFreedListener() { std::erase(turn().freedListeners, this); }

void setStopSender(StopSender sender) { turn().stopSender = std::move(sender); }

void setTargetRunsQuery(TargetRunsQuery query) { turn().targetRuns = std::move(query); }

bool lastTurnsStopFailed() { return turn().lastStopFailed; }

StopOutcome requestStop() {
    auto& state = turn();
    if (state.held > 0) {
        state.stopRequested = true;
        state.sendAtEnd = true;
        state.stopGiven = true;
        return StopOutcome::Bound;
    }
    if (!state.stopSender) return StopOutcome::Nothing;
    const StopSender sender = state.stopSender;
    switch (sender()) {
    case StopSent::Stopped: return StopOutcome::Sent;
    case StopSent::NothingRan: return StopOutcome::Nothing;
    case StopSent::Failed: return StopOutcome::Failed;
    }
    return StopOutcome::Nothing;
}

bool requestStopOfWork() {
    auto& state = turn();
    if (state.held == 0) return false;
    state.stopRequested = true;
    return true;
}

// Only the work that holds the turn takes its stop: a handler below it (a
// client's wait served in its pump) would end itself and leave the work,
// and the running target, as they were.
bool takeStop() {
    auto& state = turn();
    if (state.held == 0 || !nests(state, depth)) return false;
    state.tookStop = state.stopRequested && state.sendAtEnd;
    if (state.tookStop) ++state.stopsTaken;
    state.sendAtEnd = false;
    return std::exchange(state.stopRequested, false);
}

bool tookAStop() { return turn().tookStop; }

TakenStopGoesBack::TakenStopGoesBack() : takenBefore_(turn().stopsTaken) {}

TakenStopGoesBack::~TakenStopGoesBack() {
    if (turn().stopsTaken != takenBefore_) requestStop();
}

bool stopRequested() {
    const auto& state = turn();
    return state.held > 0 && nests(state, depth) && state.stopRequested;
}

StopsFromBelow::StopsFromBelow() : depth_(depth) { turn().stopNotes.push_back(this); }
StopsFromBelow::~StopsFromBelow() { std::erase(turn().stopNotes, this); }

void noteStopGiven() {
    for (auto* notes : turn().stopNotes) notes->note(depth);
}

StopEndsLinkWaits::StopEndsLinkWaits() { ++turn().stopEndsWaits; }
StopEndsLinkWaits::~StopEndsLinkWaits() { --turn().stopEndsWaits; }

bool stopEndsLinkWait() { return turn().stopEndsWaits > 0 && stopRequested(); }

void setNestedDeliveryHook(NestedDeliveryHook hook) { turn().nestedDelivery = std::move(hook); }

}  // namespace qel::win

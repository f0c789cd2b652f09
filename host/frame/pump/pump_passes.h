// What the desktop's message pump knows of the event loop's queue, and how
// deep its passes nest.
//
// Qt shows what waits only by dispatching it, so "nothing waits" is known
// only from passes: the loop counts as idle when a pass has run since the
// last question and no pass since then delivered anything. Each question
// uses that knowledge up, so a caller that asks again (the core's busy wait
// at its next call) makes a pass of its own before it hears "empty"; and a
// delivery made by someone else's pass (the transport's wait dispatching a
// Stop click) makes the next question answer "not empty", so the busy wait
// pumps once more and sees the cancel that click requested.
//
// A handler that a pass dispatched may pump again (a long operation started
// from a click). That nesting is allowed a few levels deep; beyond them a
// pass delivers only the platform's queue, so a chain of handlers that each
// pump cannot recurse without end.
#pragma once

namespace qel::host {

class PumpPasses {
public:
    // Nested passes that may still run the event loop.
    static constexpr int kMaxLoopDepth = 4;

    // One pass, from its start to its end (RAII, also when a handler throws).
    class Pass {
    public:
        explicit Pass(PumpPasses& passes);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

        // Whether this pass may run the event loop.
        bool loopAllowed() const { return loopAllowed_; }
        // Whether the pass delivered anything; may be called more than once.
        void delivered(bool any) { delivered_ = delivered_ || any; }

    private:
        PumpPasses& passes_;
        bool loopAllowed_ = false;
        bool delivered_ = false;
    };

    // The event loop's side of "nothing waits"; see above.
    bool loopIdle();
    int depth() const { return depth_; }

private:
    int depth_ = 0;
    bool passSinceAsked_ = false;
    bool deliveredSinceAsked_ = false;
};

}  // namespace qel::host

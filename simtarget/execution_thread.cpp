/*
 * Alternates between running a slice under the run-control lock and letting the monitor in.
 */
#include "simtarget/execution_thread.h"

namespace qel::sim {

ExecutionThread::ExecutionThread(RunControl& run) : run_(run), thread_([this] { loop(); }) {}

ExecutionThread::~ExecutionThread() {
    {
        auto held = run_.lockForExecution();
        quit_ = true;
    }
    // Notifies and joins after the lock is released, because loop() must reacquire it to see
    // quit_.
    run_.notifyAll();
    thread_.join();
}

void ExecutionThread::loop() {
    auto held = run_.lockForExecution();
    for (;;) {
        run_.waitForRun(held, quit_);
        if (quit_) return;
        run_.runSlice(kSliceInstructions);
        held.unlock();
        do std::this_thread::yield();
        while (run_.monitorWaiting());
        held.lock();
    }
}

}  // namespace qel::sim

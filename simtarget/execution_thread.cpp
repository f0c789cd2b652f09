#include "simtarget/execution_thread.h"

namespace qel::sim {

ExecutionThread::ExecutionThread(RunControl& run) : run_(run), thread_([this] { loop(); }) {}

ExecutionThread::~ExecutionThread() {
    {
        auto held = run_.lock();
        quit_ = true;
    }
    run_.notifyAll();
    thread_.join();
}

void ExecutionThread::loop() {
    auto held = run_.lock();
    for (;;) {
        run_.waitForRun(held, quit_);
        if (quit_) return;
        run_.runSlice(kSliceInstructions);
        held.unlock();
        std::this_thread::yield();
        held.lock();
    }
}

}  // namespace qel::sim

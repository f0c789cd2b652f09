/*
 * Feeds the recorded trace cycles to the context analysis in passes and remembers how far it got.
 * A read pass takes the kernel's symbols and the bounds of the trace area, then analyses the head;
 * later passes continue from the cycle after the last one analysed, so they need a successful read
 * first. A completed or stopped pass ends in endPass, while a failed cycle throws the whole
 * analysis away through ResetKernelTrace.
 */
#include "addins/rtos/kntrace/kernel_trace_analysis.h"

#include "addins/rtos/kntrace/kernel_trace_core.h"

namespace qel::rtos {

KernelTraceAnalysis& kernelTraceAnalysis() {
    static KernelTraceAnalysis analysis;
    return analysis;
}

void KernelTraceAnalysis::setCore(const RtosCoreFunctions* core) {
    core_ = core;
    settings_.setCore(core);
    analysis_.setCore(core);
}

int KernelTraceAnalysis::GetKernelTraceTimes(double& first, double& last, double& lastAnalysed) const {
    if (!analysed_) return 0;
    first = firstTime_;
    last = lastTime_;
    lastAnalysed = lastAnalysedTime_;
    return 1;
}

// Takes a 64-bit number so that loops can step past INT32_MAX without overflow; numbers outside
// 0..INT32_MAX fail. The record is zeroed first, so a failed read leaves no values of an earlier
// cycle.
bool KernelTraceAnalysis::readCycle(std::int64_t n, QelTraceRecord& cycle) const {
    cycle = QelTraceRecord{};
    return core_ && n >= 0 && n <= INT32_MAX && getRttData(*core_, static_cast<std::uint32_t>(n), cycle) != 0;
}

void KernelTraceAnalysis::notify(const void* sender) {
    if (host_.notify) host_.notify(sender, kKernelTraceChanged);
}

void KernelTraceAnalysis::showMessages() {
    const std::vector<std::string> messages = analysis_.takeMessages();
    if (!messages.empty() && host_.showMessages) host_.showMessages(messages);
}

// The hook runs before the views are notified, so that they find the decoding and row order of
// this pass in place.
void KernelTraceAnalysis::endPass(const void* sender) {
    if (afterPass) afterPass();
    showMessages();
    notify(sender);
}

int KernelTraceAnalysis::ReadKernelTrace(const void* sender) {
    analysed_ = false;
    std::int32_t first = 0;
    std::int32_t last = 0;
    QelTraceRecord firstCycle;
    QelTraceRecord lastCycle;
    if (!analysis_.ReadKernelSymbols() || !core_ || !core_->IN2_Get_rtt_area || !core_->IN2_Get_rtt_area(&first, &last) ||
        !readCycle(first, firstCycle) || !readCycle(last, lastCycle)) {
        ResetKernelTrace(sender);
        return 0;
    }
    first_ = first;
    last_ = last;
    firstTime_ = firstCycle.time;
    lastTime_ = lastCycle.time;
    if (!core_->IN2_Get_rp_mode || !core_->IN2_Get_rp_mode(&analysedMode_)) analysedMode_ = 0;
    lastAnalysed_ = first;
    lastAnalysedTime_ = firstTime_;
    // The sum is formed in 64 bits because first may lie near INT32_MAX. With first = 1000 the
    // loop ends after cycle 1300, or earlier at last.
    for (std::int64_t n = first; n <= last && n < std::int64_t(first) + kHeadCycles; ++n) {
        QelTraceRecord cycle;
        if (!readCycle(n, cycle)) {
            if (host_.showCoreError) host_.showCoreError();
            // Takes the messages collected so far and drops them, so they do not show up with a
            // later pass.
            analysis_.takeMessages();
            ResetKernelTrace(sender);
            return 0;
        }
        if (analysis_.AnalyseCycle(static_cast<std::uint32_t>(n), cycle) != 1) {
            analysis_.takeMessages();
            ResetKernelTrace(sender);
            return 0;
        }
        lastAnalysed_ = n;
        lastAnalysedTime_ = cycle.time;
    }
    analysed_ = true;
    endPass(sender);
    return 1;
}

int KernelTraceAnalysis::AnalyseKernelTraceUpTo(const void* view, double time) {
    if (!analysed_) return 0;
    // The negated comparison also catches a NaN time, which would otherwise never end the loop
    // below by time.
    if (!(time > lastAnalysedTime_) || lastAnalysed_ >= last_) return 1;
    std::function<bool()> stopPressed = host_.openStopDialog ? host_.openStopDialog(view) : nullptr;
    bool stopped = false;
    for (std::int64_t n = lastAnalysed_ + 1; n <= last_; ++n) {
        QelTraceRecord cycle;
        if (!readCycle(n, cycle)) {
            if (host_.showCoreError) host_.showCoreError();
            analysis_.takeMessages();
            ResetKernelTrace(view);
            return 0;
        }
        // A cycle exactly at the requested time is still analysed. The first later one is left
        // untouched and starts the next pass.
        if (time < cycle.time) break;
        if (analysis_.AnalyseCycle(static_cast<std::uint32_t>(n), cycle) != 1) {
            analysis_.takeMessages();
            ResetKernelTrace(view);
            return 0;
        }
        lastAnalysed_ = n;
        lastAnalysedTime_ = cycle.time;
        // Polled after the cycle has been recorded, so a stop loses nothing: the next call resumes
        // at the following cycle. The 0 returned for a stop leaves analysed_ set.
        if (stopPressed && stopPressed()) {
            stopped = true;
            break;
        }
    }
    stopPressed = nullptr;  // the dialog closes before the views hear of it
    endPass(view);
    return stopped ? 0 : 1;
}

void KernelTraceAnalysis::ResetKernelTrace(const void* sender) {
    analysed_ = false;
    analysis_.contexts().clear();
    analysis_.ResetAnalysisState();
    if (onReset) onReset();
    first_ = last_ = 0;
    firstTime_ = lastTime_ = lastAnalysedTime_ = 0.0;
    lastAnalysed_ = 0;
    analysedMode_ = 0;
    notify(sender);
}

// Unlike a reset, this keeps the bounds and times of the trace area and the analysed mode.
void KernelTraceAnalysis::ClearKernelTrace(const void* sender) {
    analysed_ = false;
    analysis_.contexts().clear();
    analysis_.clearItems();
    if (onClear) onClear();
    notify(sender);
}

}  // namespace qel::rtos

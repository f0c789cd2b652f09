// The one kernel trace analysis of the process, shared by the kernel trace
// window and the kernel analysis window: the user's trace settings and the
// kernel's programming, the reading of the recorded trace area in passes
// (the head when the target stops, further up to a time on demand) and the
// analysis those passes feed.
#pragma once

#include "addins/rtos/kntrace/context_analysis.h"
#include "addins/rtos/kntrace/trace_settings_backup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::rtos {

inline constexpr int kKernelTraceChanged = 1305;
// The head of the trace read when the target stops: cycles first..first+300.
inline constexpr std::int64_t kHeadCycles = 301;

// What the analysis asks of the windows around it. Unset members do
// nothing (a stop dialog that cannot be made is gone without).
struct KernelTraceHost {
    // Tells the views of the trace document other than `sender` (null: all).
    std::function<void(const void* sender, int hint)> notify;
    // Shows the core's current error.
    std::function<void()> showCoreError;
    // Shows the misuse messages of one pass together.
    std::function<void(const std::vector<std::string>&)> showMessages;
    // A stop dialog over `parent` with the text "Analyzing...": polled once
    // per cycle, true once its stop button was pressed.
    std::function<std::function<bool()>(const void* parent)> openStopDialog;
};

class KernelTraceAnalysis {
public:
    void setCore(const RtosCoreFunctions* core);
    const RtosCoreFunctions* core() const { return core_; }
    void setHost(KernelTraceHost host) { host_ = std::move(host); }

    TraceSettings& settings() { return settings_; }
    ContextAnalysis& analysis() { return analysis_; }
    const ContextAnalysis& analysis() const { return analysis_; }

    // Called after every pass (the saved row order), on a reset (markers,
    // statistics, pick-up) and on a clear (statistics and pick-up).
    std::function<void()> afterPass;
    std::function<void()> onReset;
    std::function<void()> onClear;

    int ReadKernelTrace(const void* sender);
    int AnalyseKernelTraceUpTo(const void* view, double time);
    void ResetKernelTrace(const void* sender);
    void ClearKernelTrace(const void* sender);

    // Tells the views other than the sender that the analysis, the marks,
    // the colours or the row order changed (1305).
    void notifyChanged(const void* sender) { notify(sender); }

    int IsKernelTraceAnalysed() const { return analysed_ ? 1 : 0; }
    int GetKernelTraceTimes(double& first, double& last, double& lastAnalysed) const;
    std::int32_t GetAnalysedTraceMode() const { return analysedMode_; }
    std::int32_t firstCycle() const { return first_; }
    std::int32_t lastCycle() const { return last_; }
    std::int64_t lastAnalysedCycle() const { return lastAnalysed_; }

private:
    bool readCycle(std::int64_t n, QelTraceRecord& cycle) const;
    void notify(const void* sender);
    void showMessages();
    void endPass(const void* sender);

    const RtosCoreFunctions* core_ = nullptr;
    KernelTraceHost host_;
    TraceSettings settings_;
    ContextAnalysis analysis_;
    bool analysed_ = false;
    std::int32_t first_ = 0;
    std::int32_t last_ = 0;
    double firstTime_ = 0.0;
    double lastTime_ = 0.0;
    std::int64_t lastAnalysed_ = 0;
    double lastAnalysedTime_ = 0.0;
    std::int32_t analysedMode_ = 0;
};

KernelTraceAnalysis& kernelTraceAnalysis();

}  // namespace qel::rtos

// Turns the kernel's bus cycles, one at a time in trace order, into the
// analysis items: which context ran from when (interrupts entered through a
// vector, tasks dispatched through the running-task byte, returns), each
// status change of a task, and the words the kernel wrote for each service
// call. It also keeps the list of contexts met, in display order.
#pragma once

#include "addins/rtos/kntrace/analysis_records.h"
#include "addins/rtos/kntrace/kernel_symbols.h"
#include "core/api/in2.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel::rtos {

inline constexpr std::uint32_t kEnterVector = 30;
inline constexpr std::uint32_t kReturn = 31;
inline constexpr std::uint32_t kIdleStarts = 32;
inline constexpr std::uint32_t kIdleEnds = 33;
inline constexpr std::size_t kMaxCallWords = 9;

bool isServiceCallVector(std::uint32_t v);

class ContextAnalysis {
public:
    // The core the misuse message and the non-kernel handler symbols are
    // read from; null reads nothing.
    void setCore(const RtosCoreFunctions* core) { core_ = core; }
    const RtosCoreFunctions* core() const { return core_; }

    KernelSymbols& symbols() { return symbols_; }
    const KernelSymbols& symbols() const { return symbols_; }
    // Reads the symbols and clears the end-of-call detector's arming and
    // the pending non-kernel handlers. The idle count is cleared as well, so
    // that every analysis starts alike.
    int ReadKernelSymbols();

    std::vector<TraceContext>& contexts() { return contexts_; }
    const std::vector<TraceContext>& contexts() const { return contexts_; }
    TraceContext FindOrAddContext(std::uint32_t kind, std::uint32_t id);
    int FindContextIndex(std::uint32_t kind, std::uint32_t id, std::size_t& index) const;
    void InsertContextInOrder(const TraceContext& context);

    int IsNonKernelVector(std::uint32_t n);
    int IsNonKernelHandler(const TraceContext& context);

    AnalysisItemList& items() { return items_; }
    const AnalysisItemList& items() const { return items_; }
    const ContextSegment* LastContextSegment() const { return lastSegment_; }

    int AnalyseCycle(std::uint32_t cycleNumber, const QelTraceRecord& cycle);
    void ResetAnalysisState();
    // Empties the items (the contexts stay).
    void clearItems();

    // The misuse messages of the cycles analysed since the last take, each
    // once: shown together after a pass, not one box per cycle.
    std::vector<std::string> takeMessages();

    const TraceContext& currentContext() const { return current_; }
    std::size_t stackDepth() const { return stack_.size(); }

private:
    int EnterVectorContext(const QelTraceRecord& c, std::uint32_t v);
    int ReturnFromContext(const QelTraceRecord& c);
    void EndNonKernelHandlers(const QelTraceRecord& c);
    int NoteRunTaskWrite(const QelTraceRecord& c, std::uint32_t value);
    int AddTaskStateRecord(const QelTraceRecord& c, std::uint32_t id, std::uint32_t value);
    int AddSystemCallWord(std::uint32_t word, const ContextSegment* segment);
    void AppendContextSegment(std::uint32_t type, const TraceContext& from, const TraceContext& to, double begin);
    TraceContext popContext();
    bool IsEndOfCall(const QelTraceRecord& c) const;
    void arm();
    void disarm();
    void step();
    const ContextSegment* ownerOfWord() const;
    void noteMisuse(const QelTraceRecord& c, std::uint32_t v);

    const RtosCoreFunctions* core_ = nullptr;
    KernelSymbols symbols_;
    std::vector<TraceContext> contexts_;
    AnalysisItemList items_;
    ContextSegment* lastSegment_ = nullptr;
    std::unordered_map<std::uint32_t, TaskStateRecord*> lastState_;
    std::unordered_map<const ContextSegment*, SystemCallRecord*> callOf_;

    TraceContext current_;
    std::vector<TraceContext> stack_;
    bool pending_ = false;
    std::uint32_t pendingTask_ = 0;
    TraceContext saved_{0, 0, 1};
    std::uint32_t nonKernelPending_ = 0;
    bool armed_ = false;
    std::uint32_t armedCount_ = 0;
    std::uint32_t idleCount_ = 0;
    std::uint32_t sequence_ = 1;
    // Per vector (0-63, 100-108): -1 not asked yet, 0 kernel, 1 non-kernel.
    std::array<std::int8_t, 128> nonKernel_{};
    std::vector<std::string> messages_;
};

}  // namespace qel::rtos

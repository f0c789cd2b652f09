/*
 * Rebuilds from single bus cycles which context ran when and which words belong to which service
 * call. AnalyseCycle sorts each cycle and hands it to a method that updates current_, stack_ or
 * the pending task and appends to items_. The arming counters run alongside and tell from the
 * number of trace words when a call is over. ReadKernelSymbols and ResetAnalysisState each reset a
 * different part of the state, so a fresh analysis needs both before its first cycle.
 */
#include "addins/rtos/kntrace/context_analysis.h"

#include "addins/rtos/kntrace/kernel_cycle_classes.h"
#include "addins/rtos/kntrace/kernel_trace_texts.h"

#include <algorithm>
#include <cstdio>

namespace qel::rtos {

namespace {

constexpr std::uint32_t kNoWordCode = 0x101;
constexpr int kSynthesisedWords = 5;
constexpr std::uint32_t kEndOfCallArmedCount = 4;
constexpr std::uint32_t kIdleStepsToArm = 5;

bool isMisuseVector(std::uint32_t v) {
    return v == 55 || v == 57 || v == 58 || v == 59 || v == 60 || v == 63;
}

bool leadsIntoServiceCall(const ContextSegment& s) {
    return s.switchType == kEnterVector && s.to.kind == kInterruptContext && isServiceCallVector(s.to.id);
}

// Closes the gap between the two vector ranges: table vectors keep their number, and the first
// fixed vector takes slot kTableVectorCount.
std::size_t nonKernelSlot(std::uint32_t n) {
    if (n < kTableVectorCount) return n;
    if (n >= kFirstFixedVector && n < kFirstFixedVector + kFixedVectorCount)
        return kTableVectorCount + (n - kFirstFixedVector);
    return kTableVectorCount + kFixedVectorCount;  // anything else: one shared slot
}

}  // namespace

bool isServiceCallVector(std::uint32_t v) { return v >= 48 && v <= 63; }

int ContextAnalysis::ReadKernelSymbols() {
    armed_ = false;
    armedCount_ = 0;
    idleCount_ = 0;
    nonKernelPending_ = 0;
    // The array starts as zeros, which read as "kernel", so IsNonKernelVector needs this fill
    // first, and again after a change of core.
    nonKernel_.fill(-1);
    if (!core_) return 0;
    return rtos::ReadKernelSymbols(*core_, symbols_);
}

// Unknown contexts match on kind alone, so the first one stands for them all. The result is a copy
// because a later insertion can move the elements of contexts_.
TraceContext ContextAnalysis::FindOrAddContext(std::uint32_t kind, std::uint32_t id) {
    for (const TraceContext& c : contexts_) {
        if (c.kind == kind && (kind == kUnknownContext || c.id == id)) return c;
    }
    const TraceContext made{kind, id, 1};
    InsertContextInOrder(made);
    return made;
}

// Compares the id of unknown contexts too, unlike FindOrAddContext, and leaves index untouched
// when it returns 0.
int ContextAnalysis::FindContextIndex(std::uint32_t kind, std::uint32_t id, std::size_t& index) const {
    for (std::size_t i = 0; i < contexts_.size(); ++i) {
        if (contexts_[i].kind == kind && contexts_[i].id == id) {
            index = i;
            return 1;
        }
    }
    return 0;
}

// Keeps interrupts first, then tasks, then unknown, with ids rising inside a kind: given interrupt
// 12, task 1 and unknown, interrupt 40 goes before task 1 and task 3 before unknown. Duplicates
// are not checked here.
void ContextAnalysis::InsertContextInOrder(const TraceContext& context) {
    const auto before = std::find_if(contexts_.begin(), contexts_.end(), [&](const TraceContext& e) {
        if (e.kind == context.kind) return e.id > context.id;
        if (context.kind == kInterruptContext) return true;
        return e.kind == kUnknownContext && context.kind == kTaskContext;
    });
    contexts_.insert(before, context);
}

int ContextAnalysis::IsNonKernelVector(std::uint32_t n) {
    if (isServiceCallVector(n)) return 0;
    std::int8_t& known = nonKernel_[nonKernelSlot(n)];
    // The last slot is shared by different numbers, so its stored answer may belong to another
    // vector and is asked for again each time.
    if (known < 0 || nonKernelSlot(n) == kTableVectorCount + kFixedVectorCount) {
        char name[32];
        std::snprintf(name, sizeof name, "__INTOS_%u", n);
        std::uint32_t value = 0;
        // A vector counts as the kernel's when its __INTOS_ symbol exists; without a core the
        // answer is non-kernel.
        known = (core_ && symbolValue(*core_, name, value)) ? 0 : 1;
    }
    return known;
}

int ContextAnalysis::IsNonKernelHandler(const TraceContext& context) {
    return context.kind == kInterruptContext && IsNonKernelVector(context.id);
}

// The last three members hold pointers to records in items_, so they have to be emptied together
// with it.
void ContextAnalysis::clearItems() {
    items_.clear();
    lastSegment_ = nullptr;
    lastState_.clear();
    callOf_.clear();
}

void ContextAnalysis::ResetAnalysisState() {
    clearItems();
    stack_.clear();
    current_ = FindOrAddContext(kUnknownContext, 0);
    pending_ = false;
    pendingTask_ = 0;
    saved_ = TraceContext{0, 0, 1};
    sequence_ = 1;
}

std::vector<std::string> ContextAnalysis::takeMessages() {
    std::vector<std::string> taken;
    taken.swap(messages_);
    return taken;
}

void ContextAnalysis::arm() {
    armed_ = true;
    armedCount_ = 0;
}

void ContextAnalysis::disarm() {
    armed_ = false;
    idleCount_ = 0;
}

// Counts trace words. After disarm() the fifth word arms with a count of 0 and the ninth brings
// the count to 4, which IsEndOfCall takes as the end; after arm() by a task write, the fourth word
// does.
void ContextAnalysis::step() {
    if (armed_) {
        ++armedCount_;
        return;
    }
    if (++idleCount_ == kIdleStepsToArm) arm();
}

bool ContextAnalysis::IsEndOfCall(const QelTraceRecord& c) const {
    return IsSysTrcByteWrite(symbols_, c) || (armed_ && armedCount_ == kEndOfCallArmedCount);
}

TraceContext ContextAnalysis::popContext() {
    // The stack runs empty when the trace began inside a handler whose entry was not recorded.
    if (stack_.empty()) return FindOrAddContext(kUnknownContext, 0);
    const TraceContext top = stack_.back();
    stack_.pop_back();
    return top;
}

int ContextAnalysis::AnalyseCycle(std::uint32_t, const QelTraceRecord& c) {
    const bool vectorFetch = IsVectorFetch(symbols_, c);
    const std::optional<std::uint32_t> vector = vectorFetch ? GetVectorNumber(symbols_, c) : std::nullopt;
    // Returns before the pending check, so the other half of a vector read does not end the
    // non-kernel handlers just entered.
    if (vectorFetch && !vector) return 1;
    const bool nonKernel = vector && IsNonKernelVector(*vector);
    if (nonKernel) {
        ++nonKernelPending_;
    } else if (nonKernelPending_ > 0) {
        // Runs before a kernel vector is entered, so that the new entry starts from the context
        // the handlers had interrupted.
        EndNonKernelHandlers(c);
        nonKernelPending_ = 0;
    }
    if (vector) {
        // A non-kernel interrupt leaves the word count alone, so a call it interrupts goes on
        // counting where it stopped.
        if (!nonKernel) disarm();
        return EnterVectorContext(c, *vector);
    }
    // Holds a value whenever one of the write tests below succeeds, since each of them starts from
    // the same kernelWrite.
    const std::optional<KernelWrite> write = kernelWrite(c);
    if (IsRunTaskWrite(symbols_, c)) {
        arm();
        return NoteRunTaskWrite(c, write->value);
    }
    if (IsSysTrcWordWrite(symbols_, c)) {
        int result = 1;
        step();
        // The word is stored before the end is tested, so a call's last word still reaches its
        // record. A word without an owner is dropped but has been counted.
        if (const ContextSegment* owner = ownerOfWord()) result = AddSystemCallWord(write->value, owner);
        if (IsEndOfCall(c)) result = ReturnFromContext(c);
        return result;
    }
    if (const std::optional<std::uint32_t> id = TaskStatusWriteId(symbols_, c)) {
        arm();
        return AddTaskStateRecord(c, *id, write->value);
    }
    if (IsEndOfCall(c)) return ReturnFromContext(c);
    return 0;
}

// Searches backwards for the entry a trace word belongs to. Normally that is the latest entry into
// the running context. While a switch is pending it is the latest service call made by the
// incoming task: once task 2 is noted as next, the words go to the call task 2 was in.
const ContextSegment* ContextAnalysis::ownerOfWord() const {
    if (!lastSegment_) return nullptr;
    const TraceContext running = lastSegment_->to;
    const TraceContext dispatcher{kTaskContext, pendingTask_, 1};
    ItemPosition p = items_.TailPosition();
    while (p) {
        const AnalysisItem item = items_.PreviousItem(p);
        if (item.kind != kContextSegmentItem || item.segment->switchType != kEnterVector) continue;
        const ContextSegment& s = *item.segment;
        if (!pending_ && s.to == running) return &s;
        if (pending_ && s.from == dispatcher && s.to.kind == kInterruptContext && isServiceCallVector(s.to.id))
            return &s;
    }
    return nullptr;
}

int ContextAnalysis::EnterVectorContext(const QelTraceRecord& c, std::uint32_t v) {
    // Must come before current_ changes, because the message names the handler that was running.
    if (isMisuseVector(v) && current_.kind == kInterruptContext) noteMisuse(c, v);
    stack_.push_back(current_);
    const TraceContext entered = FindOrAddContext(kInterruptContext, v);
    AppendContextSegment(kEnterVector, current_, entered, c.time);
    current_ = entered;
    // Five filler words take the place of the first five and also arm the counter, which disarm()
    // has just cleared, so the fourth real word ends the call.
    if (v >= 58 && v <= 61) {
        for (int i = 0; i < kSynthesisedWords; ++i) {
            AddSystemCallWord(kNoWordCode, lastSegment_);
            step();
        }
    }
    return 1;
}

int ContextAnalysis::ReturnFromContext(const QelTraceRecord& c) {
    const TraceContext prev = current_;
    // Vector 61 does not go back to its caller: with task 2 and interrupt 20 on the stack, 20 is
    // dropped here and popContext gives task 2.
    if (current_.kind == kInterruptContext && current_.id == 61 && !stack_.empty()) stack_.pop_back();
    std::uint32_t type = kReturn;
    if (current_.kind == kTaskContext && current_.id == 0) {
        current_ = FindOrAddContext(kTaskContext, pendingTask_);
        pending_ = false;
        type = kIdleEnds;
    } else if (pending_ && prev == saved_) {
        current_ = FindOrAddContext(kTaskContext, pendingTask_);
        pending_ = false;
    } else {
        current_ = popContext();
    }
    AppendContextSegment(type, prev, current_, c.time);
    return 1;
}

void ContextAnalysis::EndNonKernelHandlers(const QelTraceRecord& c) {
    const TraceContext prev = current_;
    // Each entry pushed one context, so as many pops lead back: from task 1 through 20 into 21,
    // two pops give task 1, and a single segment records the return.
    for (std::uint32_t i = 0; i < nonKernelPending_; ++i) current_ = popContext();
    AppendContextSegment(kReturn, prev, current_, c.time);
}

int ContextAnalysis::NoteRunTaskWrite(const QelTraceRecord& c, std::uint32_t value) {
    const std::uint32_t b = value & 0xFF;
    // A nonzero task is just noted until the return, while zero starts idle at once.
    if (b != 0) {
        pending_ = true;
        pendingTask_ = b;
        saved_ = current_;
        return 1;
    }
    const TraceContext idle = FindOrAddContext(kTaskContext, 0);
    AppendContextSegment(kIdleStarts, current_, idle, c.time);
    current_ = idle;
    return 1;
}

int ContextAnalysis::AddTaskStateRecord(const QelTraceRecord& c, std::uint32_t id, std::uint32_t value) {
    const TraceContext task = FindOrAddContext(kTaskContext, id);
    auto last = lastState_.find(id);
    // A state lasts until the same task's next one; the latest keeps an end of 0.0.
    if (last != lastState_.end()) last->second->end = c.time;
    lastState_[id] = &items_.appendState(TaskStateRecord{value & 0xFF, c.time, 0.0, task});
    return 1;
}

int ContextAnalysis::AddSystemCallWord(std::uint32_t word, const ContextSegment* segment) {
    if (!segment || !leadsIntoServiceCall(*segment)) return 0;
    SystemCallRecord*& record = callOf_[segment];
    if (!record) {
        SystemCallRecord made;
        made.sequence = sequence_++;
        made.owningSegment = segment;
        record = &items_.appendCall(made);
    }
    // Words beyond kMaxCallWords are dropped, yet the call still reports success.
    if (record->wordCount < kMaxCallWords) record->words[record->wordCount++] = word;
    return 1;
}

void ContextAnalysis::AppendContextSegment(std::uint32_t type, const TraceContext& from, const TraceContext& to,
                                           double begin) {
    // Ending the previous segment where the new one begins leaves no gap between them.
    if (lastSegment_) lastSegment_->end = begin;
    lastSegment_ = &items_.appendSegment(ContextSegment{type, from, to, begin, 0.0});
}

void ContextAnalysis::noteMisuse(const QelTraceRecord& c, std::uint32_t v) {
    const bool english = core_ && core_->ENV_Get_LANG && core_->ENV_Get_LANG() != 0;
    std::string text = english ? "Interrupt handler issued a system call that can be issued from only tasks"
                               : "割り込みハンドラが、タスクからのみ発行可能なシステムコールを発行しました。";
    std::string name;
    std::string address;
    VectorHandlerText(core_, symbols_, current_.id, name, address);
    char line[160];
    std::snprintf(line, sizeof line, "\nInterrupt handler : VEC = %u, %s, %s", current_.id, address.c_str(),
                  name.c_str());
    text += line;
    std::snprintf(line, sizeof line, "\nSystem call : Interrupt No. = %u", v);
    text += line;
    text += "\nbegin : ";
    AppendTraceTime(core_, c.time, text);
    // The text includes the time, so the same misuse at another time is a message of its own.
    if (std::find(messages_.begin(), messages_.end(), text) == messages_.end()) messages_.push_back(std::move(text));
}

}  // namespace qel::rtos

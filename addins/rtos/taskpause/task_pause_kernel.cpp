/*
 * Reads and drives the kernel in target memory through the debugger's core functions. CheckSupport
 * resolves the symbols first, and ReadTaskTables then uses those addresses to cache each task's
 * entry and context bytes. The status and counter queries read the target afresh on each call.
 * IssueServiceCall writes a request block, raises a flag in the debug-mode byte and polls until
 * the kernel clears it. The int methods return 1 for success and 0 for failure, mostly leaving the
 * output argument untouched on failure.
 */
#include "addins/rtos/taskpause/task_pause_kernel.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/library/target_values.h"
#include "host/frame/errors/err_functions.h"
#include "platform/system/tick_count.h"
#include "platform/window/target_turn.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qel::rtos {
namespace {

constexpr std::int32_t kSymbolsFirst = 1;
constexpr std::int32_t kLabelsFirst = 0;
constexpr std::uint32_t kErrTargetRunning = 16213;
constexpr int kMailboxTries = 10;
constexpr std::uint8_t kRequestPending = 0x01;
constexpr std::uint8_t kKernelServing = 0x80;
constexpr std::uint8_t kPausedBit = 0x40;
constexpr std::uint8_t kStateBits = 0x3F;
constexpr int kRunningState = 1;

// Null while the library is not bound, which is why the callers test the pointer before using it.
const RtosCoreFunctions* core() { return rtosLibrary().bound() ? &rtosCore() : nullptr; }

bool lookUp(std::int32_t kind, const char* name, std::uint32_t& value) {
    const auto* c = core();
    return c && c->LOAD_SymToVal(kind, name, &value) != 0;
}

// The kernel's switches are locals of its start-up module: looked up in
// that module's scope when no global of the name exists.
bool lookUpSwitch(const char* name, std::uint32_t& value) {
    // A global of the name wins, and the object scope is then not touched at all.
    if (lookUp(kSymbolsFirst, name, value)) return true;
    const auto* c = core();
    if (!c) return false;
    const char* now = c->LOAD_GetNowObj();
    // Copied into a string before the scope changes, so restoring it does not depend on what the
    // core does with its own buffer.
    const std::string remembered = now ? now : "";
    // The second module is tried when the first cannot be made the scope, not when the symbol is
    // absent from the first.
    if (!c->LOAD_SetObjScope("crt0kn.rvn")) c->LOAD_SetObjScope("start.rvn");
    const bool found = lookUp(kSymbolsFirst, name, value);
    if (!remembered.empty()) c->LOAD_SetObjScope(remembered.c_str());
    return found;
}

// The core's check answers 1 for a stopped target. Any other result, an unbound library included,
// counts as not stopped.
bool targetStopped() {
    const auto* c = core();
    return c && c->IN2_check_running() == 1;
}

// A whitelist for the low six bits of a status byte. Other codes make GetTaskState fail, so a
// garbled byte does not reach the caller as a state.
bool acceptedState(int code) {
    static constexpr int kAccepted[] = {0, 1, 2, 6, 7, 10, 14, 18, 22, 34, 38};
    return std::find(std::begin(kAccepted), std::end(kAccepted), code) != std::end(kAccepted);
}

}  // namespace

TaskPauseKernel::TaskPauseKernel() : wait_([](std::uint32_t ms) { system::sleepMs(ms); }) {}

int TaskPauseKernel::CheckSupport() {
    // Cleared first and set last, so a non-zero version tells ReadTaskTables that every symbol
    // below was found. An early return leaves it 0.
    version_ = 0;
    std::uint32_t value = 0;
    if (!lookUp(kSymbolsFirst, "__KN_TASK_PAUSE", value) || value != 1) return 0;
    if (!lookUpSwitch("USE_TIMER", value) || value != 1) return 0;
    if (!lookUp(kSymbolsFirst, "__NUM_TSK", value)) return 0;
    // The mask keeps the count at 255 or less, the size of entries_ and contexts_, so loops up to
    // taskCount_ stay inside both arrays. A value of 0x103 gives 3.
    taskCount_ = value & 0xFF;
    struct Named {
        Symbol symbol;
        const char* name;
        std::int32_t kind;
    };
    // Each row carries its own lookup order, and the result is stored by enum index, so the order
    // of rows is free. A symbol added to the enum needs a row here, or at() returns 0 for it.
    static constexpr Named kSymbols[] = {
        {kTcbEnt, "__D_TCB_ENT", kSymbolsFirst}, {kTcbStat, "__TCB_stat", kSymbolsFirst},
        {kFarMsgModel, "FAR_MSG_MODEL", kSymbolsFirst}, {kUnitTime, "__UNIT_TIME", kSymbolsFirst},
        {kDbgMode, "__DBG_MODE", kLabelsFirst}, {kSysIss, "__SYS_ISS", kLabelsFirst},
        {kBrkTsk, "__BRKtsk", kSymbolsFirst}, {kSysInitial, "__SYS_INITIAL", kSymbolsFirst},
        {kEndInit, "__END_INIT", kSymbolsFirst}, {kTcbSp, "__TCB_sp", kSymbolsFirst},
        {kTcbCtx, "__D_TCB_CTX", kSymbolsFirst}, {kRunTsk, "__RUNtsk", kSymbolsFirst},
        {kSusPc, "__susPC", kSymbolsFirst}};
    for (const auto& s : kSymbols) {
        if (!lookUp(s.kind, s.name, value)) return 0;
        symbols_[s.symbol] = value;
    }
    if (!lookUp(kSymbolsFirst, "kn_version", value)) return 0;
    version_ = value;
    return 1;
}

int TaskPauseKernel::ReadTaskTables() {
    const auto* c = core();
    if (!c || c->LOAD_ChkSrcInfo() == 0 || version_ == 0) return 0;
    for (std::uint32_t i = 0; i < taskCount_; ++i) {
        std::uint32_t address = 0;
        // An unreadable entry is stored as 0 and the loop goes on, so one bad slot does not cost
        // the other tasks their entries.
        if (!c->IN1_Get_Mem_Endian(at(kTcbEnt) + 4 * i, 1, 4, &address)) address = 0;
        entries_[i] = address;
    }
    if (taskCount_ > 0) {
        std::vector<std::uint8_t> raw(2 * taskCount_);
        if (c->IN1_Get_Mem(at(kTcbCtx), static_cast<std::uint32_t>(raw.size()), raw.data())) {
            // Two bytes a task: task index 2 takes raw[4] and raw[5]. GetPausedPC uses the second
            // byte as an offset from the saved stack pointer.
            for (std::uint32_t i = 0; i < taskCount_; ++i) contexts_[i] = {raw[2 * i], raw[2 * i + 1]};
        }
    }
    tablesRead_ = 1;
    return 1;
}

int TaskPauseKernel::GetTaskEntry(int id, std::uint32_t& address) const {
    // An id outside 1 to 255 gives address 0 and still returns 1, so a caller has to look at the
    // address, not the result.
    address = (id >= 1 && id <= kMaxPauseTasks) ? entries_[id - 1] : 0;
    return 1;
}

int TaskPauseKernel::GetRunningTask(int& id) {
    std::uint8_t running = 0;
    if (!ReadBytes(at(kRunTsk), 1, &running)) return 0;
    id = running;
    return 1;
}

int TaskPauseKernel::readStatus(int id, std::uint8_t& status) {
    if (id < 1 || id > kMaxPauseTasks) return 0;
    // One status byte a task, with ids starting at 1: id 3 reads the byte at __TCB_stat + 2.
    return ReadBytes(at(kTcbStat) + static_cast<std::uint32_t>(id - 1), 1, &status);
}

int TaskPauseKernel::GetTaskState(int id, int& state) {
    std::uint8_t status = 0;
    if (!readStatus(id, status)) return 0;
    // Drops the pause bit and the bit above it. A status of 0x41 gives state 1 here, while
    // IsTaskPaused reports the same byte as paused.
    const int code = status & kStateBits;
    if (!acceptedState(code)) return 0;
    state = code;
    return 1;
}

int TaskPauseKernel::IsTaskPaused(int id, int& paused) {
    std::uint8_t status = 0;
    if (!readStatus(id, status)) return 0;
    paused = (status & kPausedBit) ? 1 : 0;
    return 1;
}

// Two sources for the counter. With fromContext 0 it is the kernel's single __susPC value and id
// is not used; otherwise it is dug out of the task's own saved context, which needs ReadTaskTables
// to have run.
int TaskPauseKernel::GetPausedPC(int id, std::uint32_t& pc, int fromContext) {
    std::uint32_t value = 0;
    if (!fromContext) {
        if (!ReadValues(at(kSusPc), 1, 4, &value)) return 0;
        pc = value & 0xFFFFFF;
        return 1;
    }
    if (id < 1 || static_cast<std::uint32_t>(id) > taskCount_) return 0;
    int state = 0;
    // A running task's registers are live in the processor, so its saved context would be stale.
    // Both the task's state and the kernel's running-task byte must rule that out.
    if (!GetTaskState(id, state) || state == kRunningState) return 0;
    int running = 0;
    if (!GetRunningTask(running) || running == id) return 0;
    std::uint32_t stack = 0;
    if (!ReadValues(at(kTcbSp) + 4 * static_cast<std::uint32_t>(id - 1), 1, 4, &stack)) return 0;
    // The saved counter lies at the task's stack pointer plus its context offset: a pointer of
    // 0x1000 and an offset of 8 read four bytes at 0x1008.
    if (!ReadValues(stack + contexts_[id - 1][1], 1, 4, &value)) return 0;
    // Keeps the low 24 bits: 0x12034567 becomes 0x034567.
    pc = value & 0xFFFFFF;
    return 1;
}

int TaskPauseKernel::readDebugMode(std::uint8_t& mode) { return ReadBytes(at(kDbgMode), 1, &mode); }

int TaskPauseKernel::writeDebugMode(std::uint8_t mode) {
    const auto* c = core();
    return c && c->IN1_Put_Mem(at(kDbgMode), 1, &mode) != 0;
}

// Returns 1 when the pause flags are not worth reading: the counter lies in the start-up range,
// whose end address is excluded, the mode byte cannot be read, or the kernel does not show its
// serving bit.
int TaskPauseKernel::SkipPauseScan(std::uint32_t pc) {
    if (pc >= at(kSysInitial) && pc < at(kEndInit)) return 1;
    std::uint8_t mode = 0;
    if (!readDebugMode(mode)) return 1;
    return (mode & kKernelServing) ? 0 : 1;
}

std::uint32_t TaskPauseKernel::pollInterval(std::uint32_t unitTime) { return std::clamp<std::uint32_t>(unitTime, 1, 1000); }

void TaskPauseKernel::waitOneUnit() {
    // With no wait function set this returns at once, and the mailbox tries follow each other
    // without a pause.
    if (wait_) wait_(pollInterval(at(kUnitTime)));
}

// A result of 1 means the kernel answered, not that it agreed: its own verdict is in error, 0 for
// success. A result of 0 means no answer was obtained and error is not written.
int TaskPauseKernel::IssueServiceCall(std::uint32_t function, int id, std::uint32_t& error) {
    const auto* c = core();
    if (!c || targetStopped()) return 0;
    if (function != kPauseTaskCall && function != kRunTaskCall) return 0;
    // One conversation from the request to the answer, the target's turn
    // held: what the waits between deliver must not use the target in its
    // middle, and a request begun by such a handler is refused itself.
    const win::TargetTurn turn;
    if (!turn) {
        ERR_SetErrMsg(std::int32_t{kErrTargetBusy});
        return 0;
    }
    // Five 16-bit words: the function first, the task id last and 0xFFFF in the three between.
    const std::uint32_t block[5] = {function, 0xFFFF, 0xFFFF, 0xFFFF, static_cast<std::uint32_t>(id) & 0xFFFF};
    std::uint8_t mode = 0;
    if (!readDebugMode(mode)) return 0;
    // The mailbox has one slot. Writing now would overwrite a block the kernel may still be
    // reading.
    if (mode & kRequestPending) {
        ERR_SetErrMsg(std::int32_t{kErrRequestPending});
        return 0;
    }
    // The block goes in before the flag is raised. The other way round the kernel could pick up a
    // half-written request.
    if (!c->IN1_Put_Mem_Endian(at(kSysIss), 5, 2, block)) return 0;
    if (!writeDebugMode(static_cast<std::uint8_t>(mode | kRequestPending))) return 0;
    // A stopped target cannot serve the request, so one look is enough. A running one gets ten
    // looks, each followed by a wait: with a unit of 20 ms that is about 200 ms before the
    // unanswered error.
    int tries = targetStopped() ? 1 : kMailboxTries;
    for (;;) {
        if (tries == 0) {
            ERR_SetErrMsg(std::int32_t{kErrRequestUnanswered});
            return 0;
        }
        if (!readDebugMode(mode)) return 0;
        if (!(mode & kRequestPending)) break;
        waitOneUnit();
        --tries;
    }
    std::uint32_t answer[5] = {};
    if (!ReadValues(at(kSysIss), 5, 2, answer)) return 0;
    // The answer comes back in the request's own block, its first word now holding the kernel's
    // code in place of the function.
    error = answer[0];
    return 1;
}

// A failed read also gives 0, so 0 does not prove that the mailbox is free.
int TaskPauseKernel::IsRequestPending() {
    std::uint8_t mode = 0;
    return readDebugMode(mode) && (mode & kRequestPending) ? 1 : 0;
}

int TaskPauseKernel::CancelRequest() {
    std::uint8_t mode = 0;
    if (!readDebugMode(mode)) return 0;
    // Clears just the request bit and writes the others back as read: 0x81 becomes 0x80.
    return writeDebugMode(static_cast<std::uint8_t>(mode & ~kRequestPending));
}

int TaskPauseKernel::WriteBreakTask(int id) {
    const auto* c = core();
    const std::uint8_t byte = static_cast<std::uint8_t>(id & 0xFF);
    return c && c->IN1_Put_Mem(at(kBrkTsk), 1, &byte) != 0;
}

// Picks the read that suits the target's state. While it runs, a range wholly inside the RAM
// monitor area goes through IN1_Get_rram and any other through IN1_Get_MemNC; otherwise the normal
// read serves.
int TaskPauseKernel::ReadBytes(std::uint32_t address, std::uint32_t length, std::uint8_t* buffer) {
    const auto* c = core();
    if (!c) return 0;
    // The error id is looked at right after the check that sets it. A 0 with another error is not
    // taken as running and falls through to the normal read.
    if (c->IN2_check_running() == 0 && c->ERR_GetErrID() == kErrTargetRunning) {
        // Summed in 64 bits so that a range near the top does not wrap: 0xFFFFFFF0 plus 0x20 stays
        // above the area's end instead of becoming 0x10.
        const std::uint64_t end = std::uint64_t{address} + length;
        if (ramStart_ <= address && end <= std::uint64_t{ramStart_} + ramSize_) {
            std::vector<std::uint8_t> attributes(length);
            return c->IN1_Get_rram(address, length, buffer, attributes.data()) != 0;
        }
        return c->IN1_Get_MemNC(address, length, buffer) != 0;
    }
    return c->IN1_Get_Mem(address, length, buffer) != 0;
}

int TaskPauseKernel::ReadValues(std::uint32_t address, std::uint32_t count, std::uint32_t size,
                                std::uint32_t* values) {
    const auto* c = core();
    if (!c) return 0;
    if (c->IN2_check_running() == 0 && c->ERR_GetErrID() == kErrTargetRunning) {
        const std::uint64_t length = std::uint64_t{count} * size;
        const std::uint64_t end = address + length;
        // Monitor memory arrives as raw bytes that BytesToValues must assemble, so this path is
        // limited to sizes that fit a 32-bit value. Other sizes go to the core's own conversion.
        if (size >= 1 && size <= 4 && ramStart_ <= address && end <= std::uint64_t{ramStart_} + ramSize_) {
            std::vector<std::uint8_t> bytes(length), attributes(length);
            const auto n = static_cast<std::uint32_t>(length);
            if (!c->IN1_Get_rram(address, n, bytes.data(), attributes.data())) return 0;
            return BytesToValues(bytes.data(), static_cast<int>(count), static_cast<int>(size), values);
        }
        return c->IN1_Get_Mem_EndianNC(address, count, size, values) != 0;
    }
    return c->IN1_Get_Mem_Endian(address, count, size, values) != 0;
}

int TaskPauseKernel::BytesToValues(const std::uint8_t* bytes, int count, int size, std::uint32_t* values) {
    return qel::rtos::BytesToValues(bytes, count, size, values);
}

int TaskPauseKernel::FindLabelByValue(std::uint32_t value, std::string& name) {
    return qel::rtos::FindLabelByValue(value, name);
}

}  // namespace qel::rtos

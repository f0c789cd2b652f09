/*
 * Displays the kernel's tasks, queues, objects, clock and memory pools by reading its tables out
 * of target memory. cmdKn hands SYS and STK on to other handlers, and for the rest loads the
 * symbol values once, refuses while the kernel is not initialised, and then picks a display. The
 * displays read through a Kernel object, which turns symbols into table addresses and raw bytes
 * into numbers. Queues are chains of task numbers, and walkQueue follows them with a bound, so
 * damaged data cannot loop forever or index past a table. A display returns 1 when finished or
 * stopped by the user, and 0 when a read fails.
 */
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/flag_text.h"
#include "targetgui/command/kernel_status_text.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

using K = KernelSymbol;

constexpr std::int32_t kNotInitialised = 20802;
constexpr std::int32_t kNoSuchTask = 20803;
constexpr std::int32_t kCorrupted = 20002;
// Upper bound on the blocks followed in one free list of the variable-size pools; a longer list is
// reported as corrupt.
constexpr std::uint32_t kMaxFreeBlocks = 65536;
// The register number handed to IN1_Get_reg when the running task's stack pointer is wanted.
constexpr std::int32_t kUserStackPointer = 16;

// Reading the kernel's data, which comes from outside: every count is what
// the tables were sized by, and every id is checked before it indexes one.
class Kernel {
public:
    // Keeps a reference, not a copy, so the tables must outlive this object. cmdKn passes the ones
    // held in the target state.
    explicit Kernel(const KernelTables& tables) : t_(tables) {}

    // What the value means depends on the symbol: for tables it is the address in target memory,
    // for counts such as NumTasks it is the number itself.
    std::uint32_t at(K symbol) const { return t_.values[static_cast<std::size_t>(symbol)]; }
    // Just the low byte counts, so a result lies between 0 and 255 and can size a vector without
    // further checks.
    int count(K symbol) const { return static_cast<int>(at(symbol) & 0xFFu); }
    int tasks() const { return count(K::NumTasks); }
    bool timeoutOption() const { return t_.timeoutOption == 1; }
    const KernelTables& tables() const { return t_; }

    // Sizes and zeroes the output before reading, so it has n elements even when the read fails.
    // With n of 0 no memory access is made and the call succeeds, which lets displays ask for
    // empty tables.
    static bool bytesAt(std::uint32_t address, int n, std::vector<std::uint8_t>& out) {
        out.assign(static_cast<std::size_t>(n), 0);
        return n == 0 || core().IN1_Get_Mem(address, static_cast<std::uint32_t>(n), out.data()) == 1;
    }
    bool bytes(K table, int n, std::vector<std::uint8_t>& out) const { return bytesAt(at(table), n, out); }
    // Little-endian units of `size` bytes.
    static bool unitsAt(std::uint32_t address, int n, int size, std::vector<std::uint32_t>& out) {
        std::vector<std::uint8_t> raw;
        if (!bytesAt(address, n * size, raw)) return false;
        out.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            std::uint32_t value = 0;
            // Goes from the highest byte down so that the first byte ends up lowest: 34 12 becomes
            // 0x1234. Sizes above 4 would shift the upper bytes out of the 32-bit value.
            for (int b = size - 1; b >= 0; --b) value = value << 8 | raw[static_cast<std::size_t>(i * size + b)];
            out[static_cast<std::size_t>(i)] = value;
        }
        return true;
    }
    bool words(K table, int n, std::vector<std::uint32_t>& out) const { return unitsAt(at(table), n, 2, out); }
    bool longs(K table, int n, std::vector<std::uint32_t>& out) const { return unitsAt(at(table), n, 4, out); }
    bool byte(K table, std::uint8_t& out) const {
        std::vector<std::uint8_t> one;
        if (!bytes(table, 1, one)) return false;
        out = one[0];
        return true;
    }
    // The queue links of the time-out queue.
    bool timeoutLinks(std::vector<std::uint8_t>& out) const {
        // With the time-out option the time-out queue has a link table of its own; without it, it
        // is chained through the same TaskNext table as the ready and wait queues. Either way
        // there is one link per task, and walkQueue takes its limit from that length.
        if (timeoutOption()) return bytesAt(t_.timeoutQueueNext, tasks(), out);
        return bytes(K::TaskNext, tasks(), out);
    }

private:
    const KernelTables& t_;
};

enum class QueueWalk { Done, Stopped, Corrupt };

// The tasks of a circular queue from its head. A link of 0 or past the last
// task ends the walk; a head past the last task, or a queue that does not
// come back to its head within as many steps as there are tasks, is corrupt.
template <class Visit>
QueueWalk walkQueue(std::uint8_t head, const std::vector<std::uint8_t>& next, bool checkStop, Visit visit) {
    // The length of the link table is the task count, so callers must pass one link per task; it
    // bounds both the ids and the number of steps.
    const int tasks = static_cast<int>(next.size());
    if (head == 0) return QueueWalk::Done;
    if (head > tasks) return QueueWalk::Corrupt;
    int task = head;
    for (int steps = 0;;) {
        if (checkStop && SCRI_CheckStop() == 1) return QueueWalk::Stopped;
        visit(task);
        // Task numbers start at 1 and the table at 0. With head 2 and links {0, 3, 2}, tasks 2 and
        // 3 are visited, and the link back to 2 ends the walk.
        const int link = next[static_cast<std::size_t>(task - 1)];
        if (link == head || link == 0 || link > tasks) return QueueWalk::Done;
        // Catches a loop that misses the head: with head 1 and links {2, 3, 2}, tasks 1, 2 and 3
        // are visited and the third step reaches the limit. Visits already made are not undone, so
        // output may precede a Corrupt result.
        if (++steps >= tasks) return QueueWalk::Corrupt;
        task = link;
    }
}

// A walk the user stopped counts as success, the same as a complete one; corruption alone becomes
// an error.
int walkResult(QueueWalk walk) { return walk == QueueWalk::Corrupt ? fail(kCorrupted) : 1; }

// Gives an empty string both when the core returns no label and when the label is empty, so
// callers need a single test.
std::string labelAt(std::uint32_t address) {
    const char* label = core().LOAD_ValToSym(0, address);
    return label && *label ? label : "";
}

bool lookUp(std::string_view name, std::uint32_t& value) {
    // The core takes a plain C string, and a string_view need not end in a null character, hence
    // the copy.
    const std::string text(name);
    if (core().LOAD_SymToVal(1, text.c_str(), &value) == 1) return true;
    ERR_SetErrMsg(kSymbolMissing, text.c_str());
    return false;
}

// An optional symbol: its value, or 0 when absent.
std::uint32_t optionalValue(const char* name) {
    std::uint32_t value = 0;
    if (core().LOAD_SymToVal(1, name, &value) != 1) {
        ERR_SetErrMsg(0);
        return 0;
    }
    return value;
}

// Fills the tables once and returns at once on later calls. A lookup that fails leaves `read`
// unset, so the next command starts again from the first symbol.
bool readSymbols(KernelTables& tables) {
    if (tables.read) return true;
    for (std::size_t i = 0; i < kKernelSymbolNames.size(); ++i) {
        if (!lookUp(kKernelSymbolNames[i], tables.values[i])) return false;
    }
    tables.timeoutOption = optionalValue(std::string(kTimeoutOption).c_str());
    // These two symbols are required just when the option's value is not 0, so a kernel without
    // the option does not fail for lacking them.
    if (tables.timeoutOption != 0) {
        if (!lookUp(kTaskFlagPattern, tables.taskFlagPattern)) return false;
        if (!lookUp(kTimeoutQueueNext, tables.timeoutQueueNext)) return false;
    }
    tables.read = true;
    return true;
}

// A value of the kernel's start-up module, looked up with that module as
// the scope and the scope put back afterwards.
std::optional<std::uint32_t> startupValue(const char* name) {
    const char* now = core().LOAD_GetNowObj();
    // The name is copied before the scope changes, since the pointer belongs to the core and might
    // not keep its text.
    const std::string saved = now ? now : "";
    // Two module names are possible; the second is tried when the first cannot be made the scope.
    if (!core().LOAD_SetObjScope("crt0kn.rvn")) core().LOAD_SetObjScope("start.rvn");
    std::uint32_t value = 0;
    const bool found = core().LOAD_SymToVal(1, name, &value) == 1;
    if (!saved.empty()) core().LOAD_SetObjScope(saved.c_str());
    // The error is set after the scope has been restored, so the message left behind is the one
    // for the missing symbol.
    if (!found) {
        ERR_SetErrMsg(kSymbolMissing, name);
        return std::nullopt;
    }
    ERR_SetErrMsg(0);
    return value;
}

// Each task's accumulated time-out, for those the time-out queue reaches.
bool timeouts(const Kernel& kernel, const std::vector<std::uint32_t>& deltas,
              std::vector<std::optional<std::uint32_t>>& sums, QueueWalk& walk) {
    std::uint8_t head = 0;
    std::vector<std::uint8_t> links;
    if (!kernel.byte(K::TimerQueue, head) || !kernel.timeoutLinks(links)) return false;
    // The queue stores differences: each entry counts from the one before it. If the queue is 3, 1
    // with values 5 and 2, task 3 gets 5 and task 1 gets 7. `sums` must already have one element
    // per task, and tasks off the queue keep an empty value. The return value covers failed reads;
    // corruption is reported through `walk`.
    std::uint32_t sum = 0;
    walk = walkQueue(head, links, false, [&](int task) {
        sum += deltas[static_cast<std::size_t>(task - 1)];
        sums[static_cast<std::size_t>(task - 1)] = sum;
    });
    return true;
}

int showTasks(const Kernel& kernel) {
    const int n = kernel.tasks();
    std::vector<std::uint8_t> priority, state, option;
    std::vector<std::uint32_t> wakeups, timerFlag, entry, pattern;
    std::uint8_t running = 0;
    if (!kernel.bytes(K::TaskPriority, n, priority) || !kernel.bytes(K::TaskState, n, state) ||
        !kernel.words(K::TaskWakeups, n, wakeups) || !kernel.words(K::TaskTimerFlag, n, timerFlag) ||
        !kernel.bytes(K::TaskOption, n, option) || !kernel.longs(K::TaskEntry, n, entry) ||
        !kernel.byte(K::RunTask, running)) {
        return 0;
    }
    if (kernel.timeoutOption()) {
        if (!Kernel::unitsAt(kernel.tables().taskFlagPattern, n, 2, pattern)) return 0;
    } else {
        // Without the option there is no separate pattern table, and one word per task serves as
        // either the time-out value or the flag pattern. The state bits tested below decide under
        // which column it is shown.
        pattern = timerFlag;
    }
    std::vector<std::optional<std::uint32_t>> sums(static_cast<std::size_t>(n));
    bool anyTimeout = false;
    // Both bits of 6 must be set for a task to show a time-out: state 0x06 qualifies, 0x02 does
    // not. When no task qualifies, the queue is not read, so its contents cannot make the listing
    // fail.
    for (const std::uint8_t s : state) anyTimeout = anyTimeout || (s & 6) == 6;
    if (anyTimeout) {
        QueueWalk walk = QueueWalk::Done;
        if (!timeouts(kernel, timerFlag, sums, walk)) return 0;
        if (walk == QueueWalk::Corrupt) return fail(kCorrupted);
    }
    SCRI_Printf("  ID (   name   )  Pri  Status                 wup_count  timeout  flg_ptn  flg_mode\n");
    for (int id = 1; id <= n; ++id) {
        const auto i = static_cast<std::size_t>(id - 1);
        // Bits 6 and 7 are masked off before the comparison. A dormant task gets dashes instead of
        // its priority and wake-up count.
        const bool dormant = (state[i] & 0x3F) == 1;
        SCRI_Printf("%4d ", id);
        const std::string label = labelAt(entry[i]);
        if (label.empty()) SCRI_Printf("(----------) ");
        else SCRI_Printf("(%-10.10s) ", label.c_str());
        if (dormant) SCRI_Printf(" ---");
        else SCRI_Printf(" %3d", priority[i]);
        SCRI_Printf("%s", taskStatusText(state[i], running == id).c_str());
        if (dormant) SCRI_Printf("-----      ");
        else SCRI_Printf("%04XH      ", wakeups[i]);
        // A task can have the state bits and still not be reached by the queue walk; its sum is
        // then empty and dashes are printed. The sum is cut to 16 bits to fit the four-digit
        // column.
        if ((state[i] & 6) == 6 && sums[i]) SCRI_Printf("%04XH    ", *sums[i] & 0xFFFFu);
        else SCRI_Printf("-----    ");
        if ((state[i] & 0xA) == 0xA) SCRI_Printf("%04XH    %s", pattern[i], flagWaitModeText(option[i]));
        else SCRI_Printf("-----    -------");
        SCRI_Printf("\n");
    }
    return 1;
}

// There is one queue head per priority, priority 1 first, and a head of 0 means the queue is empty
// and gets no line. The links are shared by all these queues, so they are read once before the
// loop.
int showReadyQueues(const Kernel& kernel) {
    std::vector<std::uint8_t> ready, next;
    if (!kernel.bytes(K::ReadyQueue, kernel.count(K::NumPriorities), ready) ||
        !kernel.bytes(K::TaskNext, kernel.tasks(), next)) {
        return 0;
    }
    SCRI_Printf("  Pri   RdyQ\n");
    for (std::size_t p = 0; p < ready.size(); ++p) {
        if (ready[p] == 0) continue;
        SCRI_Printf("  %3d    ", static_cast<int>(p + 1));
        const QueueWalk walk = walkQueue(ready[p], next, true, [](int task) { SCRI_Printf("%d ", task); });
        if (walk != QueueWalk::Done) return walkResult(walk);
        SCRI_Printf("\n");
    }
    return 1;
}

int showTimeoutQueue(const Kernel& kernel) {
    // The start-up setting is checked before the queue is read: a program built without the timer
    // gets a message and success, while a missing symbol is a failure.
    const auto useTimer = startupValue("USE_TIMER");
    if (!useTimer) return 0;
    if (*useTimer == 0) {
        SCRI_Printf("  System Clock and System Time is not used.\n");
        return 1;
    }
    std::uint8_t head = 0;
    std::vector<std::uint32_t> deltas;
    std::vector<std::uint8_t> links;
    if (!kernel.byte(K::TimerQueue, head) || !kernel.words(K::TaskTimerFlag, kernel.tasks(), deltas) ||
        !kernel.timeoutLinks(links)) {
        return 0;
    }
    SCRI_Printf("  TimerQ   Value\n");
    std::uint32_t sum = 0;
    return walkResult(walkQueue(head, links, true, [&](int task) {
        // Each line prints the running total, as in timeouts(), so the values are times from now
        // and not the stored differences.
        sum += deltas[static_cast<std::size_t>(task - 1)];
        SCRI_Printf("  %4d     %04XH\n", task, sum);
    }));
}

// Event flags and semaphores: a value and a queue of waiting tasks each.
int showWaitObjects(const Kernel& kernel, K number, K values, K queues, const char* none,
                    const char* title, const char* valueFormat) {
    const int n = kernel.count(number);
    if (n == 0) {
        SCRI_Printf("%s", none);
        return 1;
    }
    std::vector<std::uint32_t> value;
    std::vector<std::uint8_t> queue, next;
    if (!kernel.words(values, n, value) || !kernel.bytes(queues, n, queue) ||
        !kernel.bytes(K::TaskNext, kernel.tasks(), next)) {
        return 0;
    }
    SCRI_Printf("%s", title);
    for (int i = 0; i < n; ++i) {
        SCRI_Printf("%4d", i + 1);
        SCRI_Printf(valueFormat, value[static_cast<std::size_t>(i)]);
        const QueueWalk walk = walkQueue(queue[static_cast<std::size_t>(i)], next, true,
                                    [](int task) { SCRI_Printf("%d ", task); });
        if (walk != QueueWalk::Done) return walkResult(walk);
        SCRI_Printf("\n");
    }
    return 1;
}

int showMailboxes(const Kernel& kernel) {
    // Bytes per message: 4 when FAR_MSG_MODEL is 1, otherwise 2, which also covers a program that
    // lacks the symbol.
    const std::uint32_t size = optionalValue("FAR_MSG_MODEL") == 1 ? 4 : 2;
    const int n = kernel.count(K::NumMailboxes);
    if (n == 0) {
        SCRI_Printf(" This System dose not use Mail Box.\n");
        return 1;
    }
    std::vector<std::uint32_t> queued, readAt, writeAt, ringSize;
    std::vector<std::uint8_t> queue, next;
    if (!kernel.words(K::MailboxCount, n, queued) || !kernel.words(K::MailboxRead, n, readAt) ||
        !kernel.words(K::MailboxWrite, n, writeAt) || !kernel.words(K::MailboxSize, n, ringSize) ||
        !kernel.bytes(K::MailboxQueue, n, queue) || !kernel.bytes(K::TaskNext, kernel.tasks(), next)) {
        return 0;
    }
    SCRI_Printf("  ID  Msg_cnt  MAXmsg  WaitQueue(Message)\n");
    for (int i = 0; i < n; ++i) {
        const auto m = static_cast<std::size_t>(i);
        // The kernel's counts are in bytes, so they are divided by the message size: a ring of 8
        // bytes holds 2 messages of 4 bytes.
        SCRI_Printf("%4d  %04XH    %04XH   ", i + 1, queued[m] / size, ringSize[m] / size);
        // A mailbox line shows either the waiting tasks or the stored messages; tasks come first
        // if both are present. The ring size must not be 0 for the second case, because the offset
        // below is taken modulo it.
        if (queue[m] != 0) {
            SCRI_Printf("Task ");
            const QueueWalk walk = walkQueue(queue[m], next, true, [](int task) { SCRI_Printf("%d ", task); });
            if (walk != QueueWalk::Done) return walkResult(walk);
        } else if (ringSize[m] != 0 && queued[m] != 0) {
            std::vector<std::uint32_t> base;
            if (!Kernel::unitsAt(kernel.at(K::MailboxBase) + 4 * static_cast<std::uint32_t>(i), 1, 4, base)) {
                return 0;
            }
            SCRI_Printf("Msg  ");
            std::uint32_t offset = readAt[m];
            // The end is tested after printing, so a full ring, where read and write offsets are
            // equal, is shown whole. With 2-byte messages, a ring of 8, read 6 and write 2,
            // offsets 6 and 0 are printed before 2 ends the loop. The loop limit stops a write
            // offset that is never met.
            for (std::uint32_t shown = 0; shown < ringSize[m] + 2; ++shown) {
                if (SCRI_CheckStop() == 1) return 1;
                std::vector<std::uint32_t> message;
                if (!Kernel::unitsAt(base[0] + offset, 1, static_cast<int>(size), message)) return 0;
                SCRI_Printf(size == 4 ? "%08XH " : "%04XH ", message[0]);
                offset = (offset + size) % ringSize[m];
                if (offset == writeAt[m]) break;
            }
        }
        SCRI_Printf("\n");
    }
    return 1;
}

int showCyclicHandlers(const Kernel& kernel) {
    const int n = kernel.count(K::NumCyclic);
    if (n == 0) {
        SCRI_Printf(" This System dose not use Cyclic Handler.\n");
        return 1;
    }
    std::vector<std::uint32_t> interval, counter;
    std::vector<std::uint8_t> state;
    if (!kernel.words(K::CyclicInterval, n, interval) || !kernel.words(K::CyclicCount, n, counter) ||
        !kernel.bytes(K::CyclicState, n, state)) {
        return 0;
    }
    SCRI_Printf("  ID  interval  count  Status\n");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        SCRI_Printf("%4d", static_cast<int>(i + 1));
        SCRI_Printf("  %04XH   ", interval[i]);
        SCRI_Printf("  %04XH", counter[i]);
        // State values other than 0 and 1 are shown as having no status; they do not end the
        // listing.
        SCRI_Printf(state[i] == 0 ? "  TCY_OFF\n" : state[i] == 1 ? "  TCY_ON\n" : "  NO Status!!\n");
    }
    return 1;
}

// Reads the three 16-bit words of the system time in the order they are stored, which is also the
// order they are printed in.
bool systemClock(const Kernel& kernel, std::vector<std::uint32_t>& clock) {
    return kernel.words(K::SystemTime, 3, clock);
}

int showAlarmHandlers(const Kernel& kernel) {
    const auto useTime = startupValue("USE_SYSTEM_TIME");
    if (!useTime) return 0;
    const int n = kernel.count(K::NumAlarms);
    if (*useTime == 0 || n == 0) {
        SCRI_Printf(" This System dose not use Alarm Handler.\n");
        return 1;
    }
    std::vector<std::uint32_t> clock, upper, middle, lower, entry;
    std::vector<std::uint8_t> ids;
    std::uint8_t remaining = 0;
    if (!systemClock(kernel, clock) || !kernel.byte(K::AlarmRemaining, remaining) ||
        !kernel.bytes(K::AlarmIds, n, ids) || !kernel.words(K::AlarmTimeUpper, n, upper) ||
        !kernel.words(K::AlarmTimeMiddle, n, middle) || !kernel.words(K::AlarmTimeLower, n, lower) ||
        !kernel.longs(K::AlarmEntry, n, entry)) {
        return 0;
    }
    SCRI_Printf("  Now System Clock Count = %04XH:%04XH:%04XH\n", clock[0], clock[1], clock[2]);
    SCRI_Printf("  Remain Handler = %d\n", remaining);
    SCRI_Printf("  ID  Entry   ( Symbol ) Time\n");
    // Has to come before the loop: a larger value would make its first index negative.
    if (remaining > n) return fail(kCorrupted);
    for (int i = n - remaining; i < n; ++i) {
        const int id = ids[static_cast<std::size_t>(i)];
        if (id > n) continue;
        // The pending ids sit at the end of their table, while their times and entry addresses are
        // taken from the start in reverse order. With 5 handlers and 2 remaining, i runs over 3
        // and 4 and j over 1 and 0.
        const auto j = static_cast<std::size_t>(n - 1 - i);
        SCRI_Printf(" %3d ", id);
        SCRI_Printf(" %06lXH ", static_cast<unsigned long>(entry[j]));
        const std::string label = labelAt(entry[j]);
        if (label.empty()) SCRI_Printf("(--------) ");
        else SCRI_Printf("(%-8.8s) ", label.c_str());
        SCRI_Printf("%04XH:%04XH:%04XH\n", upper[j], middle[j], lower[j]);
    }
    return 1;
}

int showRunningTask(const Kernel& kernel) {
    std::vector<std::uint32_t> entry;
    std::uint8_t running = 0;
    if (!kernel.longs(K::TaskEntry, kernel.tasks(), entry) || !kernel.byte(K::RunTask, running)) return 0;
    if (running == 0) {
        SCRI_Printf("  Current Run Task is nothing.\n");
        return 1;
    }
    // 0 was dealt with above as no running task, so after this check the number is a valid index
    // once 1 is subtracted.
    if (running > kernel.tasks()) return fail(kCorrupted);
    const std::string label = labelAt(entry[static_cast<std::size_t>(running - 1)]);
    const std::string tail = label.empty() ? "." : " (" + label + ").";
    SCRI_Printf("  Current Run Task is [%d]%s\n", running, tail.c_str());
    return 1;
}

int showSystemClock(const Kernel& kernel) {
    const auto useTime = startupValue("USE_SYSTEM_TIME");
    if (!useTime) return 0;
    if (*useTime == 0) {
        SCRI_Printf("  System Time is not used.\n");
        return 1;
    }
    std::vector<std::uint32_t> clock;
    if (!systemClock(kernel, clock)) return 0;
    SCRI_Printf("  Now System Clock Count = %04XH:%04XH:%04XH\n", clock[0], clock[1], clock[2]);
    return 1;
}

int showVariablePools() {
    std::uint32_t heapSize = 0;
    if (core().LOAD_SymToVal(1, "__KN_HEAPSIZE", &heapSize) != 1) return 0;
    if (heapSize == 0) return 1;
    std::uint32_t unitsAddress = 0;
    std::uint32_t tableAddress = 0;
    std::vector<std::uint32_t> units, heads;
    // The heap exists but its tables cannot be found or read: the variable-size part is left out
    // and the command still succeeds, with error number 0 set.
    if (core().LOAD_SymToVal(1, "_memunits", &unitsAddress) != 1 ||
        core().LOAD_SymToVal(1, "__memt", &tableAddress) != 1 ||
        !Kernel::unitsAt(unitsAddress, 4, 2, units) || !Kernel::unitsAt(tableAddress, 8, 4, heads)) {
        ERR_SetErrMsg(0);
        return 1;
    }
    for (int k = 1; k <= 4; ++k) {
        // The table holds pairs of 4-byte values, and the head of a free list is the first of each
        // pair, at indexes 0, 2, 4 and 6.
        const std::uint32_t head = heads[static_cast<std::size_t>((k - 1) * 2)];
        // Block sizes are kept in units of 8 bytes, and 8 bytes are taken off each: 3 units print
        // as 16. One unit leaves 0, which is shown as a size not in use.
        const long size = static_cast<long>(units[static_cast<std::size_t>(k - 1)]) * 8 - 8;
        if (size == 0) {
            SCRI_Printf("[V] (%d)  %06lXH  %ld\t--\t%s\n", k, static_cast<unsigned long>(head), 0L, "--");
            continue;
        }
        // A free list that loops or runs on past any real heap is corrupt.
        std::set<std::uint32_t> seen;
        long count = 0;
        for (std::uint32_t block = head; block != 0;) {
            if (SCRI_CheckStop() == 1) return 1;
            if (!seen.insert(block).second || seen.size() > kMaxFreeBlocks) return fail(kCorrupted);
            ++count;
            std::uint32_t next = 0;
            // The first 4 bytes of a free block hold the address of the next one, and 0 ends the
            // list.
            if (!core().IN1_Get_Mem_Endian(block, 1, 4, &next)) return 0;
            block = next;
        }
        SCRI_Printf("[V] (%d)  %06lXH  %ld\t--\t%ld\n", k, static_cast<unsigned long>(head), size, count);
    }
    return 1;
}

int showPools(const Kernel& kernel) {
    const int n = kernel.count(K::NumPools);
    std::vector<std::uint32_t> size, map, base, free;
    if (n != 0 && (!kernel.words(K::PoolSize, n, size) || !kernel.words(K::PoolMap, n, map) ||
                   !kernel.longs(K::PoolBase, n, base) || !kernel.words(K::PoolFree, n, free))) {
        return 0;
    }
    SCRI_Printf("    ID   Base     Size\tTotal\tFree\n");
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // One bit stands for one block, so a pool has at most 16. With map 0x000F and free 0x0005
        // the line shows 4 blocks in total, 2 free, and the pattern ------------0101, block 0 at
        // the right.
        const int total = std::popcount(map[i] & 0xFFFFu);
        const int freeBlocks = std::popcount(free[i] & 0xFFFFu);
        SCRI_Printf("[F] %3d  %06lXH  %ld\t%ld\t%ld\t", static_cast<int>(i + 1),
                    static_cast<unsigned long>(base[i]), static_cast<long>(size[i]), static_cast<long>(total),
                    static_cast<long>(freeBlocks));
        std::string bits;
        for (int bit = 15; bit >= 0; --bit) {
            // Positions from `total` up are dashes, which treats the blocks of the map as filling
            // the lowest bits without gaps.
            bits += bit >= total ? '-' : ((free[i] >> bit) & 1u) ? '1' : '0';
        }
        SCRI_Printf(" (%s)\n", bits.c_str());
    }
    // The fixed-size pools come first, and this call adds the variable-size ones; it is reached
    // even when the program has no fixed-size pool.
    return showVariablePools();
}

// A stopped task's registers as it saved them on its stack.
int printContext(const Kernel& kernel, int id, std::uint32_t& savedSp) {
    std::vector<std::uint32_t> sp;
    std::vector<std::uint8_t> context;
    // Fetches just this task's entries: saved stack pointers are 4 bytes apart and context bytes 2
    // apart, of which the first is used. The caller must have checked the id.
    if (!Kernel::unitsAt(kernel.at(K::TaskSavedSp) + 4 * static_cast<std::uint32_t>(id - 1), 1, 4, sp) ||
        !Kernel::bytesAt(kernel.at(K::TaskContext) + 2 * static_cast<std::uint32_t>(id - 1), 1, context)) {
        return 0;
    }
    savedSp = sp[0];
    static constexpr const char* kNames[] = {"R0", "R1", "R2", "R3", "A0", "A1", "SB", "FB"};
    std::optional<std::uint32_t> saved[8];
    std::uint32_t offset = 0;
    // Reads the next item from the stack and moves on by its size, so the calls must follow the
    // order in which the items were saved. The address is kept to 16 bits, and the offset does not
    // advance when a read fails.
    auto next = [&](int size, std::uint32_t& value) {
        std::vector<std::uint32_t> out;
        if (!Kernel::unitsAt((savedSp + offset) & 0xFFFFu, 1, size, out)) return false;
        offset += static_cast<std::uint32_t>(size);
        value = out[0];
        return true;
    };
    for (int r = 0; r < 8; ++r) {
        // Bit r of the context byte tells whether register r was saved; one that was not takes no
        // room on the stack. For 0x81, R0 lies at offset 0, FB at 2, PC at 6 and FLG at 10.
        if (!((context[0] >> r) & 1u)) continue;
        std::uint32_t value = 0;
        if (!next(r < 4 ? 2 : 4, value)) return 0;
        // The last four registers take 4 bytes on the stack but are 24 bits wide, so the top byte
        // is dropped.
        saved[r] = r < 4 ? value : value & 0xFFFFFFu;
    }
    std::uint32_t pc = 0;
    std::uint32_t flg = 0;
    if (!next(4, pc) || !next(2, flg)) return 0;
    for (int r = 0; r < 8; ++r) {
        const char* gap = r == 7 ? "" : " ";
        if (saved[r]) SCRI_Printf(r < 4 ? "%s=%04X%s" : "%s=%06X%s", kNames[r], *saved[r], gap);
        else SCRI_Printf(r < 4 ? "%s=XXXX%s" : "%s=XXXXXX%s", kNames[r], gap);
    }
    SCRI_Printf("\n");
    // Keeps the three IPL bits, 12 to 14, and the eight flag bits below them, so the other bits
    // cannot show up in the text.
    flg &= 0x70FFu;
    // The first character of the flag text is dropped; flagText must not return an empty string,
    // since substr(1) would then throw.
    SCRI_Printf("IPL=%X FLG=%s", (flg >> 12) & 7u, flagText(flg).substr(1).c_str());
    SCRI_Printf("PC=%06X", pc & 0xFFFFFFu);
    SCRI_Printf("\n");
    return 1;
}

int showTask(const Kernel& kernel, int id, bool stackUse) {
    // The id comes straight from what the user typed and indexes several tables below, so it is
    // checked before anything is read.
    if (id < 1 || id > kernel.tasks()) return fail(kNoSuchTask);
    std::vector<std::uint8_t> state;
    std::uint8_t running = 0;
    if (!kernel.bytes(K::TaskState, kernel.tasks(), state)) return 0;
    if ((state[static_cast<std::size_t>(id - 1)] & 0x3F) == 1) {
        SCRI_Printf("Task ID=%d is Dormant Status.\n", id);
        return 1;
    }
    if (!kernel.byte(K::RunTask, running)) return 0;
    std::uint32_t sp = 0;
    if (running == id) {
        SCRI_Printf("Task ID=%d is Running Status.\n", id);
        if (!stackUse) return 1;
        const char* name = nullptr;
        std::int32_t digits = 0;
        // The running task's stack pointer is in the processor, not in the kernel's table, so it
        // is taken from the live register. For other tasks printContext supplies the saved one,
        // after printing the registers.
        if (!core().IN1_Get_reg(kUserStackPointer, &name, &sp, &digits)) return 0;
    } else if (!printContext(kernel, id, sp)) {
        return 0;
    }
    if (!stackUse) return 1;
    std::vector<std::uint32_t> initial;
    if (!kernel.longs(K::TaskInitialSp, kernel.tasks(), initial)) return 0;
    // A stack's lower limit is the initial top of the task before it, or the system stack symbol's
    // value for task 1.
    const std::uint32_t lower = id == 1 ? kernel.at(K::SystemStack) : initial[static_cast<std::size_t>(id - 2)];
    const std::uint32_t low16 = sp & 0xFFFFu;
    // The stack grows downwards, so use is the initial top minus the pointer: 0x1200 and 0x11C0
    // give 64 bytes. A pointer exactly at the lower limit is already reported as an overflow.
    if (lower < low16) {
        SCRI_Printf("Used user stack are %ld bytes.(Stack Pointer: %XH)\n",
                    static_cast<long>(initial[static_cast<std::size_t>(id - 1)]) - static_cast<long>(low16), low16);
    } else {
        SCRI_Printf("Stack overflow.\n");
    }
    return 1;
}

enum class Display { Tasks, Ready, Timeout, Flags, Semaphores, Mailboxes, Cyclic, Alarms, Running, Clock, Pools };

// Expects the word in upper case, as cmdKn passes it. An unknown word gives an empty result, which
// the caller turns into a syntax error.
std::optional<Display> displayOf(const std::string& word) {
    if (word == "TSK") return Display::Tasks;
    if (word == "RQ" || word == "R") return Display::Ready;
    if (word == "TIM" || word == "TOUT" || word == "T") return Display::Timeout;
    if (word == "FLG" || word == "FLAG" || word == "F") return Display::Flags;
    if (word == "SEM" || word == "S") return Display::Semaphores;
    if (word == "MBX" || word == "M") return Display::Mailboxes;
    if (word == "CYH" || word == "CYC" || word == "C") return Display::Cyclic;
    if (word == "ALH" || word == "ALM" || word == "A") return Display::Alarms;
    if (word == "RTSK" || word == "RT") return Display::Running;
    if (word == "STIM" || word == "ST") return Display::Clock;
    if (word == "MPL") return Display::Pools;
    return std::nullopt;
}

int show(const Kernel& kernel, Display display) {
    switch (display) {
    case Display::Tasks: return showTasks(kernel);
    case Display::Ready: return showReadyQueues(kernel);
    case Display::Timeout: return showTimeoutQueue(kernel);
    case Display::Flags:
        return showWaitObjects(kernel, K::NumFlags, K::FlagPattern, K::FlagQueue,
                               " This System dose not use Event Flag.\n", "  ID  flg_ptn  flagQ\n", "  %04XH    ");
    case Display::Semaphores:
        return showWaitObjects(kernel, K::NumSemaphores, K::SemaphoreCount, K::SemaphoreQueue,
                               " This System dose not use Semaphore.\n", "  ID  Count  semQ\n", "  %04XH  ");
    case Display::Mailboxes: return showMailboxes(kernel);
    case Display::Cyclic: return showCyclicHandlers(kernel);
    case Display::Alarms: return showAlarmHandlers(kernel);
    case Display::Running: return showRunningTask(kernel);
    case Display::Clock: return showSystemClock(kernel);
    case Display::Pools: return showPools(kernel);
    }
    return 0;
}

// The leading decimal digits; anything else reads as 0.
int taskId(const char* text) {
    long id = 0;
    // Stopping once the value passes 0xFFFF keeps it from overflowing: the largest result is
    // 655359, which showTask rejects since there are at most 255 tasks. Text such as 12AB reads as
    // 12.
    for (const char* c = text; *c && std::isdigit(static_cast<unsigned char>(*c)) && id <= 0xFFFF; ++c) {
        id = id * 10 + (*c - '0');
    }
    return static_cast<int>(id);
}

}  // namespace

int cmdKn(Arguments& args) {
    if (args.argc() >= 2 && args[1]) {
        const std::string sub = upperCopy(args[1]);
        // These two forms branch off before the kernel tables are loaded and the initialisation
        // check is made, so neither applies to them here.
        if (sub == "SYS") return callKernelService(args);
        if (sub == "STK") return measureKernelStacks(args);
    }
    if (!runPermitted(args)) return 0;
    KernelTables& tables = commandLanguage().targetState().kernel;
    if (!readSymbols(tables)) return 0;
    const Kernel kernel(tables);
    std::uint32_t pc = 0;
    if (!core().IN1_Get_PC(&pc)) return 0;
    std::uint32_t debugMode = 0;
    if (!lookUp("__DBG_MODE", debugMode)) return 0;
    std::vector<std::uint8_t> mode;
    if (!Kernel::bytesAt(debugMode, 1, mode)) return 0;
    // The start address is inside the initialisation code and the end address is just past it. The
    // kernel counts as ready when the program counter is outside that span and bit 7 of the mode
    // byte is set.
    const bool inInitialisation = pc >= kernel.at(K::InitialStart) && pc < kernel.at(K::InitialEnd);
    if (inInitialisation || !(mode[0] & 0x80u)) return fail(kNotInitialised);

    // Comes after the state checks, so a badly typed command on a kernel that is not ready reports
    // the missing initialisation, not the syntax.
    if (!args.allPresent()) return fail(cmd_error::kSyntax);
    if (args.argc() == 1) return show(kernel, Display::Tasks);
    const std::string word = upperCopy(args[1]);
    if (args.argc() == 2) {
        const auto display = displayOf(word);
        return display ? show(kernel, *display) : fail(cmd_error::kSyntax);
    }
    if (args.argc() == 3 && (word == "CTX" || word == "CT" || word == "@STK")) {
        // CTX and CT show the registers; @STK shows them too for a stopped task and adds the stack
        // use.
        return showTask(kernel, taskId(args[2]), word == "@STK");
    }
    return fail(cmd_error::kSyntax);
}

}  // namespace qel::targetgui

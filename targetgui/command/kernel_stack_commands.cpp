/*
 * Measures how much of the kernel's system stack and task stacks has been used, for the STK form
 * of the kn command. The stacks lie end to end in memory: the system stack ends at its top, and
 * the tasks' stacks follow upwards from there, so a range is worked out from two neighbouring
 * tops. measureKernelStacks reads the symbols first, since every form depends on them, then
 * chooses by the word given. Use can be measured just inside a window of target memory, which the
 * BASE form places and printUse checks. The helpers return 1 when done and 0 when a lookup or read
 * failed.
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
#include "targetgui/command/stack_use.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kTaskOutOfRange = 20805;
constexpr std::int32_t kNeedsEmulator = 11205;
constexpr std::int32_t kAddressWidthQuery = 264;
// Distance from the window's first address to its last, both included, so the window covers
// 0x40000 bytes.
constexpr std::uint32_t kWindowSpan = 0x3FFFF;

struct StackSymbols {
    std::uint32_t systemSize = 0;
    std::uint32_t taskSize = 0;
    std::uint32_t tasks = 0;
    // The top is used as an address directly, whereas initialSp and entries below are addresses of
    // tables in target memory, with one 4-byte value per task and task 1 first.
    std::uint32_t systemTop = 0;
    std::uint32_t initialSp = 0;
    std::uint32_t entries = 0;
};

bool lookUp(const char* name, std::uint32_t& value) {
    if (core().LOAD_SymToVal(1, name, &value) == 1) return true;
    ERR_SetErrMsg(kSymbolMissing, name);
    return false;
}

bool readSymbols(StackSymbols& s) {
    if (!lookUp("__SYS_STACK_SIZ", s.systemSize) || !lookUp("__TASK_STACK_SIZ", s.taskSize) ||
        !lookUp("__NUM_TSK", s.tasks) || !lookUp("__Sys_Sp", s.systemTop) ||
        !lookUp("__D_TCB_SP", s.initialSp) || !lookUp("__D_TCB_ENT", s.entries)) {
        return false;
    }
    // The low byte alone is the task count, so a symbol value of 0x0103 means 3 tasks. The checks
    // on task ids rely on this masked value.
    s.tasks &= 0xFFu;
    return true;
}

bool readLong(std::uint32_t address, std::uint32_t& value) {
    return core().IN1_Get_Mem_Endian(address, 1, 4, &value) == 1;
}

// Both ends belong to the range once it has been built by inclusive().
struct Range {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

// Turns an exclusive top into the last address: 0x1000 and 0x1100 give 1000 to 10FF. Equal ends
// are left alone, because subtracting 1 would put the high end below the low one.
Range inclusive(std::uint32_t low, std::uint32_t high) {
    return {low, high != low ? high - 1 : high};
}

// Task `id`'s stack lies between the previous task's top (the system
// stack's top for task 1) and its own.
bool taskRange(const StackSymbols& s, std::uint32_t id, Range& range) {
    std::uint32_t low = s.systemTop;
    std::uint32_t high = 0;
    // The table is indexed from task 1, so task 3 takes its low end from offset 4 (task 2's top)
    // and its own top from offset 8. Task 1 has no entry before it and keeps the system stack's
    // top.
    if (id >= 2 && !readLong(s.initialSp + 4 * (id - 2), low)) return false;
    if (!readLong(s.initialSp + 4 * (id - 1), high)) return false;
    range = inclusive(low, high);
    return true;
}

Range systemRange(const StackSymbols& s) {
    return inclusive(s.systemTop - s.systemSize, s.systemTop);
}

// A printf format for a range at the target's address width, with
// `inside` between the parentheses and the addresses.
std::string rangeFormat(const char* before, const char* after, const char* inside = "") {
    // The width is the number of hexadecimal digits: 6 yields %06lXH-%06lXH, so callers must pass
    // both addresses as unsigned long. Conversions inside `before` are copied unexpanded and are
    // filled in by the caller's own print, ahead of the addresses.
    const long width = core().IN1_Get_mcu_info(kAddressWidthQuery);
    char format[160];
    std::snprintf(format, sizeof format, "%s(%s%%0%ldlXH-%%0%ldlXH%s)%s", before, inside, width, width, inside,
                  after);
    return format;
}

bool insideWindow(const Range& range) {
    std::uint32_t base = 0;
    if (!core().IN2_Get_cv_base(&base)) return false;
    // The sum is made in 64 bits because a base near the top of the 32-bit space would wrap and
    // reject ranges that do fit.
    return range.low >= base && std::uint64_t{range.high} <= std::uint64_t{base} + kWindowSpan;
}

// The recording service of this core hands no marks over; when it answers
// at all, nothing is marked.
bool readMarks(std::uint32_t, std::uint64_t& marks) {
    if (!core().IN2_Get_cv_data()) return false;
    marks = 0;
    return true;
}

// A range outside the window prints asterisks and still returns 1, so a listing of all tasks
// carries on past it; 0 means the measurement itself could not be made.
int printUse(const Range& range, bool sizes) {
    if (!insideWindow(range)) {
        SCRI_Printf("%s%%\n", "******");
        return 1;
    }
    const auto use = stackUse(range.low, range.high, readMarks);
    if (!use) return 0;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%6.2f%%", use->percent);
    // The comparison is on the rounded text, so 99.996 also prints as 100.00% and gets the
    // overflow hint.
    if (std::string(percent) == "100.00%") SCRI_Printf("%s   ##overflow?##\n", percent);
    else SCRI_Printf("%s\n", percent);
    if (sizes) {
        SCRI_Printf("\tStack size(used)  is  %ld bytes.\n", static_cast<long>(use->used));
        SCRI_Printf("\tStack size(whole) is  %ld bytes.\n", static_cast<long>(use->whole));
    }
    return 1;
}

// Walks the global symbols until one has the entry address as its value; the first match wins.
// Having no match is not a failure: error number 0 is set and dashes fill the name column.
std::string taskName(std::uint32_t entry) {
    for (std::int32_t mode = kWalkFirst;; mode = kWalkNext) {
        const char* name = nullptr;
        std::uint32_t value = 0;
        if (!core().LOAD_GlobalSymToVal(0, &name, &value, mode)) break;
        if (value == entry) return name ? name : "";
    }
    ERR_SetErrMsg(0);
    return "-----";
}

int showTask(const StackSymbols& s, std::uint32_t id, bool sizes) {
    Range range;
    std::uint32_t entry = 0;
    if (!taskRange(s, id, range) || !readLong(s.entries + 4 * (id - 1), entry)) return 0;
    const std::string name = taskName(entry);
    const std::string format = rangeFormat("[%3d] %-10.10s ", " :  ");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    SCRI_Printf(format.c_str(), static_cast<int>(id), name.c_str(), static_cast<unsigned long>(range.low),
                static_cast<unsigned long>(range.high));
#pragma GCC diagnostic pop
    return printUse(range, sizes);
}

// Places the window, then reads its base back to print it beside the area the stacks need, so the
// user can compare the two. That area runs from the bottom of the system stack to the last task's
// top.
int placeWindow(const StackSymbols& s) {
    std::uint32_t lastTop = 0;
    if (s.tasks > 0 && !readLong(s.initialSp + 4 * (s.tasks - 1), lastTop)) return 0;
    const Range area = inclusive(s.systemTop - s.systemSize, lastTop);
    core().IN2_Set_cv_base();
    if (!core().IN2_Set_cv_mode()) return 0;
    std::uint32_t base = 0;
    if (!core().IN2_Get_cv_base(&base)) return 0;
    SCRI_Printf("Stack Measurement Area Base Address = %06XH\n", base);
    const std::string window = rangeFormat("\tStack Measurement Area: ", "\n", " ");
    const std::string stacks = rangeFormat("\tStack Area            : ", "\n", " ");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    SCRI_Printf(window.c_str(), static_cast<unsigned long>(base), static_cast<unsigned long>(base + kWindowSpan));
    SCRI_Printf(stacks.c_str(), static_cast<unsigned long>(area.low), static_cast<unsigned long>(area.high));
#pragma GCC diagnostic pop
    return 1;
}

}  // namespace

int measureKernelStacks(Arguments& args) {
    if (core().IN2_Get_target_type() != 1) return fail(kNeedsEmulator);
    if (!runPermitted(args)) return 0;
    StackSymbols symbols;
    if (!readSymbols(symbols)) return 0;
    if (!args.allPresent() || args.argc() < 3 || args.argc() > 4) return fail(cmd_error::kSyntax);
    std::string word = args[2];
    // The word is a copy, so raising it to upper case leaves the argument itself as typed.
    toUpper(word.data());
    if (args.argc() == 4) {
        if (word != "TSK") return fail(cmd_error::kSyntax);
        std::uint32_t id = 0;
        if (!core().EXP_Eval(args[3], 10, 0, &id)) return 0;
        // Ids start at 1, and taskRange and showTask subtract 1 or 2 from them to index the
        // tables, so this check has to come before showTask.
        if (id < 1 || id > symbols.tasks) return fail(kTaskOutOfRange);
        return showTask(symbols, id, true);
    }
    if (word == "BASE") return placeWindow(symbols);
    if (word == "CLEAR") return core().IN2_Clear_cv_data() != 0 ? 1 : 0;
    if (word == "SYS") {
        const Range range = systemRange(symbols);
        const std::string format = rangeFormat("System Stack ", " :  ");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        SCRI_Printf(format.c_str(), static_cast<unsigned long>(range.low), static_cast<unsigned long>(range.high));
#pragma GCC diagnostic pop
        return printUse(range, true);
    }
    if (word != "TSK") return fail(cmd_error::kSyntax);
    for (std::uint32_t id = 1; id <= symbols.tasks; ++id) {
        if (!showTask(symbols, id, false)) return 0;
        // A stop request ends the listing as a success. It is not polled after the last task, when
        // there is nothing left to stop.
        if (id < symbols.tasks && SCRI_CheckStop() == 1) return 1;
    }
    return 1;
}

}  // namespace qel::targetgui

/*
 * Stands in for the debugger core that the macro layer calls through a CoreFunctions table, with a
 * small simulated target behind it. The table is filled in two passes: each listed entry first
 * gets a stub with an empty answer, then the memory, register, execution and breakpoint entries
 * are pointed at handlers that work on one shared Target. Handlers return 1 when done and 0 when
 * they refuse. State carries over from call to call until resetMacroCoreDouble, so a run that must
 * be repeatable has to start with it.
 */
#include "fuzz/macro_core_double.h"

#include <array>
#include <cstring>
#include <set>
#include <type_traits>

namespace qel::fuzz {
namespace {

// 64 KiB of target memory, seen at every 64 KiB of the address space.
constexpr std::uint32_t kMemoryMask = 0xFFFF;
constexpr std::size_t kRegisters = 36;

// `disabled` stays a subset of `breaks`: each handler that adds to or removes from either set
// keeps it so, and a breakpoint counts as enabled when it is missing from `disabled`.
struct Target {
    std::array<std::uint8_t, kMemoryMask + 1> memory{};
    std::array<std::uint32_t, kRegisters> registers{};
    std::uint32_t pc = 0x1000;
    std::set<std::uint32_t> breaks;
    std::set<std::uint32_t> disabled;
};

Target& target() {
    static Target state;
    return state;
}

// Answers as a core without a program: 0, an empty text.
template <class F>
struct Quiet;
// Matching on the function pointer type gives each table entry a stub with exactly its own
// signature.
template <class R, class... A>
struct Quiet<R (*)(A...)> {
    static R call(A...) {
        // Text results need their own branch because R{} would be a null pointer, which a caller
        // could not read as a string.
        if constexpr (std::is_same_v<R, const char*> || std::is_same_v<R, char*>) {
            static char empty[1] = {0};
            return empty;
        } else if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

// Addresses wrap: two bytes from 0xFFFF come from memory[0xFFFF] and memory[0]. `buffer` must have
// room for `count` bytes.
int getMem(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) {
    for (std::uint32_t i = 0; i < count; ++i) buffer[i] = target().memory[(address + i) & kMemoryMask];
    return 1;
}

int putMem(std::uint32_t address, std::uint32_t count, const std::uint8_t* data) {
    for (std::uint32_t i = 0; i < count; ++i) target().memory[(address + i) & kMemoryMask] = data[i];
    return 1;
}

// Lowest address is the lowest byte: 0x34 then 0x12 with size 2 gives 0x1234.
std::uint32_t unitAt(std::uint32_t address, std::uint32_t size) {
    std::uint32_t value = 0;
    for (std::uint32_t b = 0; b < size && b < 4; ++b)
        value |= std::uint32_t(target().memory[(address + b) & kMemoryMask]) << (8 * b);
    return value;
}

int getMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values) {
    if (size != 1 && size != 2 && size != 4) return 0;
    for (std::uint32_t i = 0; i < count; ++i) values[i] = unitAt(address + i * size, size);
    return 1;
}

int putMemEndian(std::uint32_t address, std::uint32_t count, std::uint32_t size, const std::uint32_t* values) {
    if (size != 1 && size != 2 && size != 4) return 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t b = 0; b < size; ++b)
            target().memory[(address + i * size + b) & kMemoryMask] = std::uint8_t(values[i] >> (8 * b));
    return 1;
}

int fill(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size) {
    if (end < start || end - start > kMemoryMask || (size != 1 && size != 2 && size != 4)) return 0;
    // `end` is included. The second condition ends the loop when `at` wraps past 0xFFFFFFFF;
    // without it a fill ending there would never stop.
    for (std::uint32_t at = start; at <= end && at >= start; at += size)
        for (std::uint32_t b = 0; b < size; ++b) target().memory[(at + b) & kMemoryMask] = std::uint8_t(value >> (8 * b));
    return 1;
}

int move(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    if (end < start || end - start > kMemoryMask) return 0;
    // Reading from a snapshot keeps overlapping ranges right: moving 0..3 to 1 would otherwise
    // spread byte 0 over the whole destination.
    std::array<std::uint8_t, kMemoryMask + 1> copy = target().memory;
    for (std::uint32_t i = 0; i <= end - start; ++i)
        target().memory[(destination + i) & kMemoryMask] = copy[(start + i) & kMemoryMask];
    return 1;
}

// Each output pointer may be null and is then skipped.
int getReg(std::int32_t number, const char** name, std::uint32_t* value, std::int32_t* digits) {
    if (number < 0 || std::size_t(number) >= kRegisters) return 0;
    static const char* const kName = "R";
    if (name) *name = kName;
    if (value) *value = target().registers[std::size_t(number)];
    if (digits) *digits = 8;
    return 1;
}

int putReg(std::int32_t number, std::int32_t value) {
    if (number < 0 || std::size_t(number) >= kRegisters) return 0;
    target().registers[std::size_t(number)] = std::uint32_t(value);
    return 1;
}

int getPc(std::uint32_t* pc) {
    *pc = target().pc;
    return 1;
}

int putPc(std::uint32_t address) {
    target().pc = address;
    return 1;
}

// Nothing executes: going leaves the program counter where it was.
int go(std::uint32_t) { return 1; }
int stop() { return 1; }
int stepped(std::uint32_t* pc, std::int32_t) {
    // Advances by a fixed 2 whatever memory holds, so the first step from 0x1000 reports 0x1002. A
    // null `pc` leaves the counter unmoved.
    if (pc) *pc = target().pc += 2;
    return 1;
}
int returned(std::uint32_t* pc) {
    if (pc) *pc = target().pc;
    return 1;
}

int setBreak(std::uint32_t address) {
    // Checked before the insert, so with 256 breakpoints set even an address already present is
    // refused.
    if (target().breaks.size() >= 256) return 0;
    target().breaks.insert(address);
    // Setting a disabled breakpoint again enables it.
    target().disabled.erase(address);
    return 1;
}

int resetBreak(std::uint32_t address) { return target().breaks.erase(address) ? (target().disabled.erase(address), 1) : 0; }

int resetAll() {
    target().breaks.clear();
    target().disabled.clear();
    return 1;
}

int disableBreak(std::uint32_t address) {
    if (!target().breaks.count(address)) return 0;
    target().disabled.insert(address);
    return 1;
}

int disableAll() {
    target().disabled = target().breaks;
    return 1;
}

int enableAll() {
    target().disabled.clear();
    return 1;
}

int searchBreak(std::uint32_t address, std::int32_t* state) {
    if (!target().breaks.count(address)) return 0;
    *state = target().disabled.count(address) ? 0 : 1;
    return 1;
}

// Mode 0 the first, else the one after *address.
int getBreak(std::uint32_t* address, std::int32_t* state, std::int32_t mode) {
    const auto& breaks = target().breaks;
    // upper_bound needs no breakpoint at *address, so a walk survives removal of the current one.
    // With 0x10 and 0x20 set, mode 0 gives 0x10, the next call 0x20, and the one after returns 0.
    const auto it = mode == 0 ? breaks.begin() : breaks.upper_bound(*address);
    if (it == breaks.end()) return 0;
    *address = *it;
    *state = target().disabled.count(*it) ? 0 : 1;
    return 1;
}

int rramArea(std::uint32_t* base) {
    *base = 0x8000;
    return 1;
}

int rramSize(std::uint32_t* size) {
    *size = 0x400;
    return 1;
}

// Reads the same memory as getMem, at any address, and marks each byte with attribute 1.
int rram(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer, std::uint8_t* attributes) {
    for (std::uint32_t i = 0; i < count; ++i) {
        buffer[i] = target().memory[(address + i) & kMemoryMask];
        if (attributes) attributes[i] = 1;
    }
    return 1;
}

std::int32_t info(std::int32_t) { return 1; }

qel::macro::CoreFunctions makeTable() {
    qel::macro::CoreFunctions core;
#define QEL_QUIET(name, type) core.name = &Quiet<type>::call;
    // Must come before the assignments below, which it would otherwise overwrite with stubs.
    QEL_MACRO_CORE_TABLE(QEL_QUIET)
#undef QEL_QUIET
    core.IN1_Get_Mem = getMem;
    core.IN1_Put_Mem = putMem;
    core.IN1_Get_Mem_Endian = getMemEndian;
    core.IN1_Put_Mem_Endian = putMemEndian;
    core.IN1_Fill = fill;
    core.IN1_Move = move;
    core.IN1_Get_reg = getReg;
    core.IN1_Put_reg = putReg;
    core.IN1_Get_PC = getPc;
    core.IN1_Put_PC = putPc;
    core.IN1_Go_exe = go;
    core.IN1_Gb_exe = go;
    core.IN1_Stop_exe = stop;
    // Shares the handler of stop, so a reset through the table keeps registers, memory and
    // breakpoints.
    core.IN1_Reset = stop;
    core.IN1_Step_exe = stepped;
    core.IN1_Over_exe = stepped;
    core.IN1_Return_exe = returned;
    core.IN1_Set_BP = setBreak;
    core.IN1_Reset_BP = resetBreak;
    core.IN1_All_Reset_BP = resetAll;
    core.IN1_Disable_BP = disableBreak;
    core.IN1_All_Disable_BP = disableAll;
    core.IN1_All_Enable_BP = enableAll;
    core.IN1_Search_BP = searchBreak;
    core.IN1_Get_BP = getBreak;
    core.IN1_Get_rram_area = rramArea;
    core.IN1_Get_rram_size = rramSize;
    core.IN1_Get_rram = rram;
    core.IN1_Get_service_info = info;
    core.IN1_Get_mcu_info = info;
    return core;
}

}  // namespace

const qel::macro::CoreFunctions& macroCoreDouble() {
    static const qel::macro::CoreFunctions table = makeTable();
    return table;
}

// Zeroes memory and registers, drops the breakpoints and puts the program counter back at 0x1000.
// The table holds only function pointers and stays valid.
void resetMacroCoreDouble() { target() = Target{}; }

}  // namespace qel::fuzz

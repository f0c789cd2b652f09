/*
 * Implements a table of core functions on top of one global FakeWatchCore, so that a test can set
 * up memory, names and faults and afterwards read which accesses were made. The memory helpers
 * write their line to the call log before they check anything, so refused accesses appear there
 * too. A failure returns 0 and leaves its number in the shared error field, where ERR_GetErrID and
 * the recorded dialog errors pick it up. The memory table is the watch table with more entries
 * added, and both work on the same state. Call reset() before each use, because the machine and
 * service answers are empty until then.
 */
#include "fake_watch_core.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace qel::host::test {

namespace {

// reset() assigns new contents to this object in place, so references obtained from
// fakeWatchCore() stay valid across it.
FakeWatchCore g;

// These numbers end up in the error field. An unknown name and an unreadable address can come from
// several entries, the odd count only from block reads, and the last two only from the map check.
constexpr std::int32_t kNoSuchName = 2600;
constexpr std::int32_t kReadFailed = 6607;
constexpr std::int32_t kOddCount = 6614;
constexpr std::int32_t kOutOfSpace = 6601;
constexpr std::int32_t kStartAboveEnd = 6610;

// Only the value 273 under key 265 selects big endian. The 274 that reset() stores, or no entry at
// all, means little endian.
bool bigEndian() { return g.mcu.count(265) && g.mcu.at(265) == 273; }

// Blanks are dropped at both ends, and a text of nothing but blanks becomes empty. The casts are
// needed because isspace is undefined for negative char values.
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

// Adds up the terms between the plus signs. With counter at 0x400 and radix 16, "counter + 10"
// gives 0x410. The result is written only when every term was understood, and a sum beyond 32 bits
// wraps.
int evaluate(const char* text, int radix, std::uint32_t* value) {
    std::string rest = text ? text : "";
    std::uint32_t sum = 0;
    for (;;) {
        const std::size_t plus = rest.find('+');
        const std::string term = trimmed(rest.substr(0, plus));
        // An empty term is an error, so "", "a+" and "a++b" all fail. The comma expression stores
        // the error number and returns 0.
        if (term.empty()) return g.error = kNoSuchName, 0;
        // Names are tried before numbers, so a name such as "ab" hides the hex number AB.
        if (const auto name = g.names.find(term); name != g.names.end()) {
            sum += name->second;
        } else {
            char* end = nullptr;
            const unsigned long number = std::strtoul(term.c_str(), &end, radix);
            // The whole term must be a number. The test of its first character also refuses signs,
            // as in "-1", which strtoul would accept.
            if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(term[0]))) return g.error = kNoSuchName, 0;
            sum += static_cast<std::uint32_t>(number);
        }
        if (plus == std::string::npos) break;
        rest = rest.substr(plus + 1);
    }
    *value = sum;
    return 1;
}

// One broken byte or one byte above 0xFFFFFF fails the whole range: two bytes at 0xFFFFFF are
// refused, one is accepted. A size of 0 passes.
bool accessible(std::uint32_t address, std::uint32_t size) {
    for (std::uint32_t i = 0; i < size; ++i)
        if (g.broken.count(address + i) || address + i > 0xFFFFFF) return false;
    return true;
}

// Bytes that were never set count as 0. The bytes 12 34 give 0x1234 in big endian and 0x3412 in
// little endian.
std::uint32_t assemble(std::uint32_t address, std::uint32_t size) {
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t byte = g.memory.count(address + i) ? g.memory.at(address + i) : 0;
        value |= bigEndian() ? byte << (8 * (size - 1 - i)) : byte << (8 * i);
    }
    return value;
}

// The reverse of assemble. Bits above the given size are dropped: 0x12345 written as two
// little-endian bytes leaves 45 23.
void scatter(std::uint32_t address, std::uint32_t size, std::uint32_t value) {
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t shift = bigEndian() ? 8 * (size - 1 - i) : 8 * i;
        g.memory[address + i] = static_cast<std::uint8_t>(value >> shift);
    }
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Only a single unit of 1 to 4 bytes is accepted, and the output stays untouched on failure. The
// access text goes to the log and has no effect on the result.
int read(const char* access, std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values) {
    g.calls.push_back(std::string("read ") + access + " " + hex(address) + " " + std::to_string(size));
    if (count != 1 || size < 1 || size > 4 || !accessible(address, size)) return g.error = kReadFailed, 0;
    *values = assemble(address, size);
    return 1;
}

int write(const char* access, std::uint32_t address, std::uint32_t count, std::uint32_t size,
          const std::uint32_t* values) {
    // The value is logged before the checks, so values must point to a unit even for a write that
    // will be refused.
    g.calls.push_back(std::string("write ") + access + " " + hex(address) + " " + std::to_string(size) + " " +
                      hex(*values));
    if (count != 1 || size < 1 || size > 4 || !accessible(address, size)) return g.error = kReadFailed, 0;
    scatter(address, size, *values);
    return 1;
}

int blockRead(const char* access, std::uint32_t address, std::uint32_t count, std::uint8_t* bytes) {
    g.calls.push_back(std::string("block ") + access + " " + hex(address) + " " + std::to_string(count));
    // Here the access text also controls the behaviour: the 16-bit rules depend on how it begins
    // and ends, so rewording it in the tables below changes which reads fail.
    const bool wide = std::string(access).starts_with("16-bit");
    if (wide && (address & 1u)) return g.error = kReadFailed, 0;
    // An odd count fails only for the direct 16-bit read: three bytes from 0x1000 are refused
    // there but read when cached. An odd address has already failed above with the other error
    // number.
    if (wide && (count & 1u) && std::string(access).ends_with("direct")) return g.error = kOddCount, 0;
    if (!accessible(address, count)) return g.error = kReadFailed, 0;
    for (std::uint32_t i = 0; i < count; ++i) bytes[i] = g.memory.count(address + i) ? g.memory.at(address + i) : 0;
    return 1;
}

int blockWrite(const char* access, std::uint32_t address, std::uint32_t count, const std::uint8_t* bytes) {
    g.calls.push_back(std::string("put ") + access + " " + hex(address) + " " + std::to_string(count));
    // The range is checked before the first byte is stored, so a refused write changes nothing.
    // Unlike blockRead, this has no rule for even addresses or counts.
    if (!accessible(address, count)) return g.error = kReadFailed, 0;
    for (std::uint32_t i = 0; i < count; ++i) g.memory[address + i] = bytes[i];
    return 1;
}

int moveBlock(const char* width, std::uint32_t start, std::uint32_t end, std::uint32_t to) {
    g.calls.push_back(std::string("move ") + width + " " + hex(start) + " " + hex(end) + " " + hex(to));
    // The end belongs to the block, so 1000 to 1003 is four bytes. The order of the ends is tested
    // first because the length is computed from their difference.
    if (start > end || !accessible(start, end - start + 1) || !accessible(to, end - start + 1))
        return g.error = kReadFailed, 0;
    // The source is copied completely before anything is written, so overlapping blocks such as
    // 1000 to 1003 moved to 1001 come out right.
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t at = start; at <= end; ++at) bytes.push_back(static_cast<std::uint8_t>(g.peek(at, 1)));
    for (std::size_t i = 0; i < bytes.size(); ++i) g.memory[to + static_cast<std::uint32_t>(i)] = bytes[i];
    return 1;
}

}  // namespace

void FakeWatchCore::reset() {
    // This replaces the global state, whichever object the call is made on. Memory, names, broken
    // addresses, log and error are emptied, and the language and the 36 registers return to their
    // defaults.
    g = FakeWatchCore{};
    g.mcu = {{262, 3}, {263, 0xFFFFFF}, {264, 6}, {265, 274}, {267, 2}, {269, 4}, {296, 0xFFFFFF}, {297, 6}};
    g.services = {{275, 1}, {277, 1}, {1031, 1}};
}

// Always puts the low byte first, whatever byte order the target reports: after a big-endian write
// of the word 0x1234 this returns 0x3412. It ignores broken addresses and logs nothing, so tests
// can look without leaving a trace.
std::uint32_t FakeWatchCore::peek(std::uint32_t address, int width) const {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        const auto at = memory.find(address + static_cast<std::uint32_t>(i));
        value |= std::uint32_t{at == memory.end() ? std::uint8_t{0} : at->second} << (8 * i);
    }
    return value;
}

void FakeWatchCore::poke(std::uint32_t address, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) memory[address + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

int FakeWatchCore::reads() const {
    int count = 0;
    // Block reads are logged with "block" and are not counted; the cached unit reads begin with
    // "read" and are.
    for (const auto& call : calls)
        if (call.starts_with("read") || call.starts_with("monitor")) ++count;
    return count;
}

FakeWatchCore& fakeWatchCore() { return g; }

CoreFunctions fakeWatchCoreFunctions() {
    CoreFunctions core;
    core.IN1_Get_mcu_info = [](std::int32_t n) { return g.mcu.count(n) ? g.mcu.at(n) : 0; };
    core.IN1_Get_service_info = [](std::int32_t n) { return g.services.count(n) ? g.services.at(n) : 0; };
    // Both evaluators share one implementation and ignore the third argument, so they accept the
    // same texts and give the same results.
    core.EXP_ASM_Eval = [](const char* text, int radix, int, std::uint32_t* value) { return evaluate(text, radix, value); };
    core.EXP_Eval = [](const char* text, int radix, int, std::uint32_t* value) { return evaluate(text, radix, value); };
    core.LOAD_BitToVal = [](const char* name, std::uint32_t* bit, std::uint32_t* address) -> std::int32_t {
        const auto found = g.bitSymbols.find(name ? name : "");
        if (found == g.bitSymbols.end()) return g.error = kNoSuchName, 0;
        *bit = found->second.first;
        *address = found->second.second;
        return 1;
    };
    core.IN1_Get_Mem_EndianNC = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
        return read("8-bit", a, n, s, v);
    };
    core.IN1_Get_Mem_Endian2NC = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
        return read("16-bit", a, n, s, v);
    };
    core.IN1_Put_Mem_Endian = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, const std::uint32_t* v) {
        return write("8-bit", a, n, s, v);
    };
    core.IN1_Put_Mem_Endian2 = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, const std::uint32_t* v) {
        return write("16-bit", a, n, s, v);
    };
    core.IN1_Get_rram_size = [](std::uint32_t* size) {
        *size = g.monitorSize;
        return 1;
    };
    core.IN1_Get_rram_area = [](std::uint32_t* start) {
        *start = g.monitorStart;
        return 1;
    };
    core.IN1_Set_rram_area = [](std::uint32_t start) {
        g.monitorStart = start;
        return 1;
    };
    // The monitor checks addresses like any other read but does not compare them with the
    // monitor's own start and size. Every byte gets the same access value.
    core.IN1_Get_rram = [](std::uint32_t address, std::uint32_t count, std::uint8_t* bytes, std::uint8_t* access) {
        g.calls.push_back("monitor " + hex(address) + " " + std::to_string(count));
        if (!accessible(address, count)) return g.error = kReadFailed, 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes[i] = g.memory.count(address + i) ? g.memory.at(address + i) : 0;
            access[i] = g.monitorAccess;
        }
        return 1;
    };
    return core;
}

CoreFunctions fakeMemoryCoreFunctions() {
    CoreFunctions core = fakeWatchCoreFunctions();
    core.ERR_SetErrID = [](std::uint32_t error) { g.error = static_cast<std::int32_t>(error); };
    // Nothing is really cached: cached and direct unit reads see the same memory and differ only
    // in the logged text.
    core.IN1_Get_Mem_Endian = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
        return read("8-bit cached", a, n, s, v);
    };
    core.IN1_Get_Mem_Endian2 = [](std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
        return read("16-bit cached", a, n, s, v);
    };
    core.IN1_Get_Mem = [](std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return blockRead("8-bit cached", a, n, b); };
    core.IN1_Get_MemNC = [](std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return blockRead("8-bit direct", a, n, b); };
    core.IN1_Get_Mem2 = [](std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return blockRead("16-bit cached", a, n, b); };
    core.IN1_Get_Mem2NC = [](std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return blockRead("16-bit direct", a, n, b); };
    core.IN1_Put_Mem = [](std::uint32_t a, std::uint32_t n, const std::uint8_t* b) { return blockWrite("8-bit", a, n, b); };
    core.IN1_Put_Mem2 = [](std::uint32_t a, std::uint32_t n, const std::uint8_t* b) { return blockWrite("16-bit", a, n, b); };
    core.IN1_Fill = [](std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size) {
        g.calls.push_back("fill " + hex(start) + " " + hex(end) + " " + hex(value) + " " + std::to_string(size));
        if (start > end || !accessible(start, end - start + 1)) return g.error = kReadFailed, 0;
        // The last unit is cut at the end of the range: words filled from 1000 to 1002 write two
        // bytes at 1000 and only the low byte at 1002.
        for (std::uint32_t at = start; at <= end; at += size) scatter(at, std::min(size, end - at + 1), value);
        return 1;
    };
    // An end outside the address space is reported before a start above the end. A broken byte is
    // no failure here: the call returns 1 and says that the range is not mapped.
    core.IN1_Check_Map = [](std::uint32_t start, std::uint32_t end, std::uint32_t* mapped, std::uint32_t* attribute) {
        if (end > 0xFFFFFF) return g.error = kOutOfSpace, 0;
        if (start > end) return g.error = kStartAboveEnd, 0;
        *mapped = accessible(start, end - start + 1) ? 1 : 0;
        *attribute = 0;
        return 1;
    };
    core.IN1_Move = [](std::uint32_t s, std::uint32_t e, std::uint32_t d) { return moveBlock("8-bit", s, e, d); };
    core.IN1_Move2 = [](std::uint32_t s, std::uint32_t e, std::uint32_t d) { return moveBlock("16-bit", s, e, d); };
    core.IN1_Clear_Mem_Cache = [] {
        g.calls.push_back("clear cache");
        return 1;
    };
    core.ENV_Get_LANG = [] { return g.language; };
    // Copies the whole register vector, so the caller's array needs room for 36 values unless a
    // test resized it.
    core.IN1_Get_all_reg = [](std::uint32_t* values) {
        g.calls.push_back("all registers");
        std::copy(g.registers.begin(), g.registers.end(), values);
        return 1;
    };
    // The table has four rows, numbered from 0: row 2 is USP with register number 12. The name and
    // menu lookups return null outside these rows.
    core.IN1_Get_regtbl_num = [] { return 4; };
    core.IN1_Get_regtbl_no = [](std::int32_t row) { return 10 + row; };
    core.IN1_Get_regtbl_name = [](std::int32_t row) -> const char* {
        static const char* const names[] = {"FB", "SB", "USP", "ISP"};
        return row >= 0 && row < 4 ? names[row] : nullptr;
    };
    core.IN1_Get_regtbl_menu = [](std::int32_t row) -> const char* {
        static const char* const names[] = {"&FB", "&SB", "&USP", "&ISP"};
        return row >= 0 && row < 4 ? names[row] : nullptr;
    };
    // Returns the number of the last failure; a later success does not clear it.
    core.ERR_GetErrID = [] { return static_cast<std::uint32_t>(g.error); };
    return core;
}

// The callbacks keep a reference to the vector, which must therefore outlive the returned object.
// The error number is read when a refusal is shown, so an unknown name gives "current 2600".
DialogErrors recordedErrors(std::vector<std::string>& shown) {
    DialogErrors e;
    e.showCurrent = [&shown] { shown.push_back("current " + std::to_string(fakeWatchCore().error)); };
    e.show = [&shown](int n) { shown.push_back("error " + std::to_string(n)); };
    return e;
}

}  // namespace qel::host::test

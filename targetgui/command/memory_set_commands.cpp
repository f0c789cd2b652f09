/*
 * Writes bytes or wider units into target memory, either from values on the command line or by
 * prompting for one unit after another. The cmdSetMemory functions settle the unit size, asking
 * the core for it in every form but the byte, and meet in setMemory, which evaluates the address
 * and branches on the argument count. With data, writeList checks the whole list, writes it with
 * event delivery held and announces the change. Without data, editInteractively reads, shows and
 * rewrites one unit at a time until the answer or the address ends it.
 */
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/answer_text.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_codes.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/memory_units.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui {
namespace {

constexpr int kMaxDataValues = 16;
constexpr int kAddressColumn = 9;  // the width of "ADDRESS  "

// Accepts the signed and the unsigned reading of a unit, so a byte may be given as -1 or as 255,
// while 256 is refused. Evaluated results arrive as 32-bit patterns cast to signed, so 0xFFFFFFFF
// counts as -1 and passes for a byte.
bool inRange(std::uint32_t size, std::int32_t value) {
    if (size == 1) return value >= -128 && value <= 255;
    if (size == 2) return value >= -32768 && value <= 65535;
    return true;
}

// Byte units always go through the plain accessor; wider units through the
// one for aligned units when the address is even.
int readUnit(std::uint32_t address, std::uint32_t size, bool even, std::uint32_t* value) {
    if (size > 1 && even) return core().IN1_Get_Mem_Endian2NC(address, 1, size, value);
    return core().IN1_Get_Mem_EndianNC(address, 1, size, value);
}

// Tests each address itself, which agrees with the start-based flag given to readUnit because
// steps of 2 or 4 never change parity.
int writeUnit(std::uint32_t address, std::uint32_t size, std::uint32_t value) {
    if (size > 1 && address % 2 == 0) return core().IN1_Put_Mem_Endian2(address, 1, size, &value);
    return core().IN1_Put_Mem_Endian(address, 1, size, &value);
}

// Switches event delivery off for a batch of writes and on again however
// the batch ends.
class EventsHeld {
public:
    EventsHeld() { core().EVT_RequestMode(0); }
    ~EventsHeld() { core().EVT_RequestMode(1); }
    EventsHeld(const EventsHeld&) = delete;
    EventsHeld& operator=(const EventsHeld&) = delete;
};

// Checks every value and address before the first write, so a bad entry leaves memory untouched.
int writeList(std::uint32_t start, std::uint32_t size, const std::vector<std::int32_t>& values) {
    const std::uint64_t top = topAddress();
    for (std::size_t n = 0; n < values.size(); ++n) {
        if (!inRange(size, values[n])) return fail(cmd_error::kDataOutOfRange);
        // The last byte is worked out in 64 bits so that it cannot wrap. With size 2 and start
        // 0xFFFFFFFE, the second value gives 0x100000001, which fails the test instead of passing
        // as address 1.
        const std::uint64_t last = std::uint64_t{start} + n * size + size - 1;
        if (last > top) return fail(cmd_error::kAddressOutOfRange);
    }
    {
        const EventsHeld held;
        const bool even = start % 2 == 0;
        for (std::size_t n = 0; n < values.size(); ++n) {
            const std::uint32_t address = start + static_cast<std::uint32_t>(n) * size;
            std::uint32_t value = static_cast<std::uint32_t>(values[n]);
            const int written = size > 1 && even
                                    ? core().IN1_Put_Mem_Endian2(address, 1, size, &value)
                                    : core().IN1_Put_Mem_Endian(address, 1, size, &value);
            if (!written) return 0;
        }
    }
    // The block above has closed by now, so delivery is on again when this event is raised. A
    // failed write returns before this point.
    core().EVT_Happen(kMemoryChanged);
    return 1;
}

void printHeader(std::uint32_t size) {
    if (size == 1) SCRI_Printf("ADDRESS  LABEL      OLD -> NEW\n");
    else if (size == 2) SCRI_Printf("ADDRESS  LABEL      OLD  -> NEW\n");
    else SCRI_Printf("ADDRESS  LABEL      OLD      -> NEW\n");
}

void printUnitLine(std::uint32_t address, std::uint32_t size, std::uint32_t old) {
    const int width = commandLanguage().addressWidth();
    SCRI_Printf("%0*lX", width, static_cast<unsigned long>(address));
    // With six address digits this adds three spaces, and either label branch fills eleven
    // columns, so the old value follows 20 characters in, under the header's OLD.
    if (width < kAddressColumn) SCRI_Printf("%*s", kAddressColumn - width, "");
    const char* label = core().LOAD_ValToSym(0, address);
    if (label && *label) SCRI_Printf("%-10.10s ", label);
    else SCRI_Printf("%11s", "");
    if (size == 1) SCRI_Printf("%0*lX  ", 2, static_cast<unsigned long>(old));
    else SCRI_Printf("%0*lX ", size == 2 ? 4 : 8, static_cast<unsigned long>(old));
    SCRI_Printf("-> ");
}

int editInteractively(std::uint32_t start, std::uint32_t size) {
    const std::uint32_t top = topAddress();
    const bool evenStart = start % 2 == 0;
    printHeader(size);
    std::uint32_t address = start;
    for (;;) {
        // Moving below address 0 wraps to the top of the address space and
        // ends the edit the same way as moving past the top address.
        if (address != start && address > top) return 1;
        std::uint32_t old = 0;
        if (!readUnit(address, size, evenStart, &old)) return 0;
        printUnitLine(address, size, old);
        // Nobody can answer without a script window.
        if (!GetScrWnd()) return 1;
        const auto given = readAnswer();
        if (!given || *given == ".") return 1;
        const std::string& answer = *given;
        if (answer == "-") {
            address -= size;
            continue;
        }
        if (answer.empty()) {
            address += size;
            continue;
        }
        std::uint32_t value = 0;
        if (!core().EXP_Eval(answer.c_str(), 0, 0, &value)) {
            // A refused expression or value shows its error and keeps the address, so the next
            // pass reads and prompts for the same unit again.
            ERR_DispErrMsg();
            continue;
        }
        if (!inRange(size, static_cast<std::int32_t>(value))) {
            ERR_DispErrMsg(cmd_error::kDataOutOfRange);
            continue;
        }
        if (!writeUnit(address, size, value)) return 0;
        address += size;
    }
}

int setMemory(Arguments& args, std::uint32_t size) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 1, 1 + kMaxDataValues)) return 0;
    std::uint32_t start = 0;
    if (!core().EXP_Eval(args[1], 16, 0, &start)) return 0;
    if (args.argc() == 2) return editInteractively(start, size);
    std::vector<std::int32_t> values;
    for (int i = 2; i < args.argc(); ++i) {
        std::uint32_t value = 0;
        // All values are evaluated before writeList runs, so an expression that fails at the end
        // of the list writes nothing.
        if (!core().EXP_Eval(args[i], 0, 0, &value)) return 0;
        values.push_back(static_cast<std::int32_t>(value));
    }
    return writeList(start, size, values);
}

int setMemorySized(Arguments& args, std::int32_t sizeQuery) {
    const auto size = unitSize(sizeQuery);
    return size ? setMemory(args, *size) : 0;
}

}  // namespace

int cmdSetMemoryByte(Arguments& args) { return setMemory(args, 1); }
int cmdSetMemoryWord(Arguments& args) { return setMemorySized(args, mcu_query::kWordSize); }
int cmdSetMemoryHword(Arguments& args) { return setMemorySized(args, mcu_query::kHwordSize); }
int cmdSetMemoryDword(Arguments& args) { return setMemorySized(args, mcu_query::kDwordSize); }
int cmdSetMemoryLword(Arguments& args) { return setMemorySized(args, mcu_query::kLwordSize); }

}  // namespace qel::targetgui

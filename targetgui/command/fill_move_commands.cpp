/*
 * Fills a span of target memory with a value or moves a span to another address. Fill and move
 * share readSpan() for the first two arguments and read the third themselves, and both ask for run
 * permission before evaluating anything. The fill commands differ only in unit size, which is 1
 * for bytes and otherwise asked of the target.
 */
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/memory_units.h"

#include <cstdint>

namespace qel::targetgui {
namespace {

// Accepts the signed and the unsigned reading of a unit, so for bytes both -1 and 255 pass, while
// -129 and 256 do not. Larger units take the whole 32-bit value.
bool dataInRange(std::uint32_t unit, std::int32_t value) {
    if (unit == 1) return value >= -128 && value <= 255;
    if (unit == 2) return value >= -32768 && value <= 65535;
    return true;
}

// Drops the sign extension once dataInRange() has passed the value: -1 arrives as FFFFFFFF and
// becomes FF for a byte or FFFF for two bytes.
std::uint32_t maskedTo(std::uint32_t unit, std::uint32_t value) {
    if (unit == 1) return value & 0xFFu;
    if (unit == 2) return value & 0xFFFFu;
    return value;
}

// Start and end read at radix 16, start not above end.
bool readSpan(const Arguments& args, std::uint32_t& start, std::uint32_t& end) {
    if (!argumentCount(args, 3, 3)) return false;
    if (!core().EXP_Eval(args[1], 16, 0, &start)) return false;
    if (!core().EXP_Eval(args[2], 16, 0, &end)) return false;
    if (start > end) return fail(cmd_error::kStartAboveEnd);
    return true;
}

int fill(const Arguments& args, std::uint32_t unit) {
    if (!runPermitted(args)) return 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!readSpan(args, start, end)) return 0;
    std::uint32_t data = 0;
    if (!core().EXP_Eval(args[3], 0, 0, &data)) return 0;
    if (!dataInRange(unit, static_cast<std::int32_t>(data))) return fail(cmd_error::kDataOutOfRange);
    return core().IN1_Fill(start, end, maskedTo(unit, data), unit) == 1 ? 1 : 0;
}

int fillSized(const Arguments& args, std::int32_t sizeQuery) {
    const auto unit = unitSize(sizeQuery);
    // Without a size for this unit the command fails before any argument is read.
    return unit ? fill(args, *unit) : 0;
}

int move(const Arguments& args, bool words) {
    if (!runPermitted(args)) return 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!readSpan(args, start, end)) return 0;
    std::uint32_t destination = 0;
    if (!core().EXP_Eval(args[3], 16, 0, &destination)) return 0;
    // The two core calls are judged differently: here any answer but 0 is success, while the plain
    // move must answer 1.
    if (words) return core().IN1_Move2(start, end, destination) != 0 ? 1 : 0;
    return core().IN1_Move(start, end, destination) == 1 ? 1 : 0;
}

}  // namespace

int cmdFillByte(Arguments& args) { return fill(args, 1); }
int cmdFillHword(Arguments& args) { return fillSized(args, mcu_query::kHwordSize); }
int cmdFillWord(Arguments& args) { return fillSized(args, mcu_query::kWordSize); }
int cmdFillDword(Arguments& args) { return fillSized(args, mcu_query::kDwordSize); }
int cmdFillLword(Arguments& args) { return fillSized(args, mcu_query::kLwordSize); }
int cmdMove(Arguments& args) { return move(args, false); }
int cmdMoveWord(Arguments& args) { return move(args, true); }

}  // namespace qel::targetgui

// RAM monitor, breakpoints, real-time trace and coverage.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "host/frame/automation/argument_ranges.h"
#include "host/frame/automation/method_handlers.h"

namespace qel::host::automation::methods {
namespace {

// Widens without a sign, so 0xFF arrives as 255. The braces pick the iterator-range constructor,
// since iterators can't convert to list elements.
std::vector<std::int32_t> unsignedBytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Building a std::string from a null pointer is undefined, so null becomes the empty text here. A
// caller that must tell "none" from "empty" has to use NullText instead, as getRttDasm does.
Value textOrEmpty(const char* text) { return std::string(text ? text : ""); }

}  // namespace

std::int32_t getRramArea(MethodCall& call) {
    std::uint32_t base = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_rram_area)(&base);
    // Slot 0 is written just for a nonzero result; on zero the base is not handed over. The cast
    // keeps the 32 bits, so a base of 0xFFFF0000 reaches the client as -65536, and setRramArea
    // turns that number back into the same address.
    if (result) call.set(0, std::int32_t(base));
    return call.ret(result);
}

std::int32_t setRramArea(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Set_rram_area)(std::uint32_t(call.integer(0))));
}

std::int32_t getRram(MethodCall& call) {
    const std::int32_t count = call.integer(1);
    // This test comes before the buffers are made: a negative count turned into size_t would ask
    // for an enormous allocation. Zero passes and yields two empty arrays.
    if (count < 0 || count > kRamMonitorLimit) return call.refuse(kErrOutOfRange);
    std::vector<std::uint8_t> data(std::size_t(count), 0);
    std::vector<std::uint8_t> attributes(std::size_t(count), 0);
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_rram)(
        std::uint32_t(call.integer(0)), std::uint32_t(count), data.data(), attributes.data());
    // Both arrays are handed back whatever the result. They start zero-filled and hold count
    // elements each, so bytes the core leaves alone read as 0.
    call.set(2, unsignedBytes(data));
    call.set(3, unsignedBytes(attributes));
    return call.ret(result);
}

std::int32_t clearRram(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Clear_rram)()); }

std::int32_t setBp(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Set_BP)(std::uint32_t(call.integer(0))));
}

// Slot 2 is the input and slots 0 and 1 are the outputs, the reverse of searchBp, which takes the
// address in slot 0 and returns the state in slot 1. Both outputs are set even when the result is
// zero, and then hold 0 unless the core wrote to them.
std::int32_t getBp(MethodCall& call) {
    std::uint32_t address = 0;
    std::int32_t state = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_BP)(&address, &state, call.integer(2));
    call.set(0, std::int32_t(address));
    call.set(1, state);
    return call.ret(result);
}

std::int32_t resetBp(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Reset_BP)(std::uint32_t(call.integer(0))));
}

std::int32_t allResetBp(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_All_Reset_BP)()); }

std::int32_t disableBp(MethodCall& call) {
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Disable_BP)(std::uint32_t(call.integer(0))));
}

std::int32_t allDisableBp(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_All_Disable_BP)()); }
std::int32_t allEnableBp(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_All_Enable_BP)()); }

std::int32_t searchBp(MethodCall& call) {
    std::int32_t state = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Search_BP)(std::uint32_t(call.integer(0)), &state);
    call.set(1, state);
    return call.ret(result);
}

std::int32_t getRttArea(MethodCall& call) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN2_Get_rtt_area)(&first, &last);
    call.set(0, first);
    call.set(1, last);
    return call.ret(result);
}

std::int32_t getRttDasm(MethodCall& call) {
    // Slot 0 goes both ways: the client's cycle is passed by address, and whatever the core leaves
    // there is written back below.
    std::int32_t cycle = call.integer(0);
    std::uint32_t next = 0;
    const char* line = nullptr;
    const char* interruptLine = nullptr;
    std::uint32_t lines = 0;
    const std::int32_t result =
        QEL_AUTOMATION_BIND(core(), IN2_Get_rtt_dasm)(&cycle, &next, &line, &interruptLine, &lines);
    // The line is copied into a string of its own when there is one. Without one, a nonzero result
    // gives NullText, so the client sees that no text was given, while a zero result gives an
    // empty text. The interrupt line is received because the call demands it, but is not passed
    // on.
    call.set(2, line ? Value(std::string(line)) : result ? Value(NullText{}) : textOrEmpty(nullptr));
    call.set(0, cycle);
    call.set(1, std::int32_t(next));
    call.set(3, std::int32_t(lines));
    return call.ret(result);
}

// This core keeps no bus records: the query fails with its own error and
// hands back nothing but zero and the empty text.
std::int32_t getRttBus(MethodCall& call) {
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN2_Get_rtt_bus)();
    call.set(1, std::int32_t(0));
    call.set(2, textOrEmpty(nullptr));
    return call.ret(result);
}

std::int32_t checkRttIsFetch(MethodCall& call) {
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN2_Check_rtt_isfetch)();
    // Slots 1 to 3 are filled with zeros whatever the result, so the outputs have a value even
    // when the query fails.
    for (std::size_t i = 1; i <= 3; ++i) call.set(i, std::int32_t(0));
    return call.ret(result);
}

std::int32_t rttClear(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN2_Rtt_Clear)()); }

std::int32_t getRttDataSeparate(MethodCall& call) {
    // Both names are bound before either is called, so a failed look-up of the second can't come
    // after the query has already run.
    auto separate = QEL_AUTOMATION_BIND(core(), IN2_Get_rtt_data_separate);
    auto convert = QEL_AUTOMATION_BIND(core(), IN2_convert_time);
    const std::int32_t result = separate();
    // On failure the method leaves here with no output slot set; the ones below are filled on
    // success alone.
    if (call.ret(result) != kSOk) return kSFalse;
    // The record the core gave: no fields of its own in this core.
    const double cycles = 0;
    for (std::size_t i = 1; i <= 4; ++i) call.set(i, std::int32_t(0));
    call.set(5, cycles);
    std::uint32_t parts[6] = {};
    convert(cycles, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]);
    // The six parts of the converted time land in slots 6 to 11, parts[0] in 6 and parts[5] in 11,
    // between the cycle count in slot 5 and the zeros from 12 on.
    for (std::size_t i = 0; i < 6; ++i) call.set(6 + i, std::int32_t(parts[i]));
    for (std::size_t i = 12; i <= 16; ++i) call.set(i, std::int32_t(0));
    return kSOk;
}

// The array has as many bytes as the core writes for the range, counted
// unsigned as the core counts it: [0, 0xFFFFFFFF] is 512 MiB of coverage,
// not the single byte a signed count gives.
std::int32_t getCvData(MethodCall& call) {
    const auto start = std::uint32_t(call.integer(0));
    const auto end = std::uint32_t(call.integer(1));
    const auto units = coverageBytes(start, end);
    // Checked before allocating, because the size comes from the client's range. An empty optional
    // is tested first, so the dereference beside it is valid, and a refused range never reaches
    // the core.
    if (!units || *units > std::uint32_t(kCoverageByteLimit)) return call.refuse(kErrOutOfRange);
    std::vector<std::uint8_t> bits(*units, 0);
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    const std::int32_t result =
        QEL_AUTOMATION_BIND(core(), IN1_Get_cv_data)(start, end, &first, &last, bits.data());
    std::vector<std::int32_t> elements;
    elements.reserve(bits.size());
    // Here bytes are widened with their sign, unlike in unsignedBytes: 0xFF becomes -1 and 0x80
    // becomes -128, while 0x7F stays 127. Each byte takes four in this vector, so a large range
    // needs about five times its coverage size while both vectors exist.
    for (const std::uint8_t byte : bits) elements.push_back(std::int32_t(std::int8_t(byte)));
    call.set(2, std::int32_t(first));
    call.set(3, std::int32_t(last));
    call.set(4, std::move(elements));
    return call.ret(result);
}

std::int32_t getCvBase(MethodCall& call) {
    std::uint32_t base = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN2_Get_cv_base)(&base);
    // As in getRramArea, the base is handed back just for a nonzero result.
    if (result) call.set(0, std::int32_t(base));
    return call.ret(result);
}

// The core's coverage base follows the target; it takes no address.
std::int32_t setCvBase(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Set_cv_base)()); }

std::int32_t clearCvData(MethodCall& call) { return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Clear_cv_data)()); }

}  // namespace qel::host::automation::methods

// Target memory: single values, arrays, fill, move and single bits.
#include "core/api/in1.h"
#include "host/frame/automation/argument_ranges.h"
#include "host/frame/automation/method_handlers.h"
#include "host/frame/errors/err_functions.h"

namespace qel::host::automation::methods {
namespace {

using Reader = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*);
using Writer = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, const std::uint32_t*);

Reader readerFor(std::int32_t unit) {
    if (unit == 2) return QEL_AUTOMATION_BIND(core(), IN1_Get_Mem_Endian2NC);
    if (unit == 4) return QEL_AUTOMATION_BIND(core(), IN1_Get_Mem_Endian4NC);
    return QEL_AUTOMATION_BIND(core(), IN1_Get_Mem_EndianNC);
}

Writer writerFor(std::int32_t unit) {
    if (unit == 2) return QEL_AUTOMATION_BIND(core(), IN1_Put_Mem_Endian2);
    if (unit == 4) return QEL_AUTOMATION_BIND(core(), IN1_Put_Mem_Endian4);
    return QEL_AUTOMATION_BIND(core(), IN1_Put_Mem_Endian);
}

// A count the core would refuse is refused here, as every other argument
// out of range is; -1 is 4294967295 values, as the core would count it.
bool arrayCountFits(std::int32_t count, std::int32_t unit) {
    return std::uint32_t(count) <= std::uint32_t(memoryArrayLimit(unit));
}

constexpr bool bitInByte(std::int32_t bit) { return bit >= 0 && bit <= 7; }

// Set_Bit and Clear_Bit: read the byte, write it changed only when the bit
// is not already as asked.
std::int32_t changeBit(MethodCall& call, bool set) {
    const std::int32_t bit = call.integer(1);
    if (!bitInByte(bit)) return call.refuse(kErrBitOutOfRange);
    auto read = QEL_AUTOMATION_BIND(core(), IN1_Get_MemNC);
    auto write = QEL_AUTOMATION_BIND(core(), IN1_Put_Mem);
    const auto address = std::uint32_t(call.integer(0));
    std::uint8_t byte = 0;
    const std::int32_t result = read(address, 1, &byte);
    if (call.ret(result) != kSOk) return kSFalse;
    const auto mask = std::uint8_t(1u << bit);
    if (((byte & mask) != 0) == set) return kSOk;
    const std::uint8_t changed = set ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
    return call.ret(write(address, 1, &changed));
}

}  // namespace

std::int32_t getMem(MethodCall& call) {
    const std::int32_t unit = call.integer(1);
    std::uint32_t value = 0;
    const std::int32_t result = readerFor(unit)(std::uint32_t(call.integer(0)), 1, effectiveUnit(unit), &value);
    call.set(2, std::int32_t(value));
    return call.ret(result);
}

std::int32_t getMemArray(MethodCall& call) {
    const std::int32_t count = call.integer(1);
    const std::int32_t unit = call.integer(2);
    if (!arrayCountFits(count, unit)) return call.refuse(kErrOutOfRange);
    auto reader = readerFor(unit);
    std::vector<std::uint32_t> buffer(std::size_t(count), 0);
    const std::int32_t result = reader(std::uint32_t(call.integer(0)), std::uint32_t(count), effectiveUnit(unit),
                                       buffer.data());
    call.set(3, std::vector<std::int32_t>(buffer.begin(), buffer.end()));
    return call.ret(result);
}

std::int32_t putMem(MethodCall& call) {
    const std::int32_t unit = call.integer(1);
    const auto value = std::uint32_t(call.integer(2));
    return call.ret(writerFor(unit)(std::uint32_t(call.integer(0)), 1, effectiveUnit(unit), &value));
}

std::int32_t putMemArray(MethodCall& call) {
    const std::int32_t count = call.integer(1);
    const std::int32_t unit = call.integer(2);
    const auto& values = call.integers(3);
    if (!arrayCountFits(count, unit)) return call.refuse(kErrOutOfRange);
    // An array shorter than the count would make the write read past it.
    if (std::size_t(count) > values.size()) return call.refuse(kErrOutOfRange);
    auto writer = writerFor(unit);
    // Every value keeps its full 32 bits: unit 4 writes whole words.
    const std::vector<std::uint32_t> buffer(values.begin(), values.begin() + count);
    return call.ret(
        writer(std::uint32_t(call.integer(0)), std::uint32_t(count), effectiveUnit(unit), buffer.data()));
}

// A range of no values, or one past 0xFFFFFFFF, would reach the core as a
// different range once its end wrapped: Fill refuses it as it refuses a
// bad unit, with ret 0.
std::int32_t fill(MethodCall& call) {
    const std::int32_t unit = call.integer(2);
    const auto address = std::uint32_t(call.integer(0));
    const auto last = lastAddress(address, std::uint32_t(call.integer(1)), std::uint32_t(unit));
    if ((unit != 1 && unit != 2 && unit != 4) || !last) {
        ERR_SetErrMsg(kErrOutOfRange);
        return call.ret(0);
    }
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Fill)(address, *last, std::uint32_t(call.integer(3)),
                                                         std::uint32_t(std::uint16_t(unit))));
}

std::int32_t move(MethodCall& call) {
    const auto source = std::uint32_t(call.integer(0));
    const auto destination = std::uint32_t(call.integer(2));
    const std::int32_t unit = call.integer(3);
    const auto last = lastAddress(source, std::uint32_t(call.integer(1)), effectiveUnit(unit));
    if (!last) return call.refuse(kErrOutOfRange);
    if (unit == 2) return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Move2)(source, *last, destination));
    if (unit == 4) return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Move4)(source, *last, destination));
    return call.ret(QEL_AUTOMATION_BIND(core(), IN1_Move)(source, *last, destination));
}

std::int32_t getBit(MethodCall& call) {
    const std::int32_t bit = call.integer(1);
    if (!bitInByte(bit)) return call.refuse(kErrBitOutOfRange);
    std::uint8_t byte = 0;
    const std::int32_t result = QEL_AUTOMATION_BIND(core(), IN1_Get_MemNC)(std::uint32_t(call.integer(0)), 1, &byte);
    call.set(2, std::int32_t((byte >> bit) & 1));
    return call.ret(result);
}

std::int32_t setBit(MethodCall& call) { return changeBit(call, true); }
std::int32_t clearBit(MethodCall& call) { return changeBit(call, false); }

}  // namespace qel::host::automation::methods

// Memory exports: thin shims over the target memory.
#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/error_state.h"

#include <span>

using qel::core::control::targetControl;
using qel::core::control::Unit;

namespace {

// Raises the error and returns 0, so that a check can refuse in one statement.
int fail(std::uint32_t error) {
    qel::core::errorState().raise(error);
    return 0;
}

// The common path of the byte reads; the exports differ only in the access unit and in whether the
// cache may be used.
int readBytes(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer, Unit unit, bool cached) {
    // A null buffer is an error only if bytes were asked for. With a count of 0 it makes an empty
    // span, which is valid, and the memory layer decides the answer.
    if (!buffer && count != 0) return fail(qel::core::control::err::kAddressRange);
    return targetControl().memory().read(address, unit, cached, std::span(buffer, count)) ? 1 : 0;
}

// Here count is the number of 32-bit slots in the caller's array, not a number of bytes. The size
// of each value in the target is passed on separately, so 4 values of size 2 need 4 slots.
int readValues(std::uint32_t address, std::uint32_t count, std::uint32_t size, std::uint32_t* values, Unit unit,
               bool cached) {
    if (!values && count != 0) return fail(qel::core::control::err::kAddressRange);
    return targetControl().memory().readValues(address, unit, cached, size, std::span(values, count)) ? 1 : 0;
}

// Follows the same null rule as the reads; there is no cache choice for a write.
int writeBytes(std::uint32_t address, std::uint32_t count, const std::uint8_t* data, Unit unit) {
    if (!data && count != 0) return fail(qel::core::control::err::kAddressRange);
    return targetControl().memory().write(address, unit, std::span(data, count)) ? 1 : 0;
}

// The count is again in array slots, with the size of each value passed beside it.
int writeValues(std::uint32_t address, std::uint32_t count, std::uint32_t size, const std::uint32_t* values,
                Unit unit) {
    if (!values && count != 0) return fail(qel::core::control::err::kAddressRange);
    return targetControl().memory().writeValues(address, unit, size, std::span(values, count)) ? 1 : 0;
}

}  // namespace

extern "C" {

// In these names NC passes false for the cache, and a 2 or 4 selects word or long access; without
// a digit the access is by byte.
int IN1_Get_Mem(std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return readBytes(a, n, b, Unit::Byte, true); }
int IN1_Get_MemNC(std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return readBytes(a, n, b, Unit::Byte, false); }
int IN1_Get_Mem2(std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return readBytes(a, n, b, Unit::Word, true); }
int IN1_Get_Mem2NC(std::uint32_t a, std::uint32_t n, std::uint8_t* b) { return readBytes(a, n, b, Unit::Word, false); }

// The unit is how memory is accessed and s is the size of a value. They are independent, so this
// export can fetch 4-byte values with byte access.
int IN1_Get_Mem_Endian(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Byte, true);
}
int IN1_Get_Mem_EndianNC(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Byte, false);
}
int IN1_Get_Mem_Endian2(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Word, true);
}
int IN1_Get_Mem_Endian2NC(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Word, false);
}
int IN1_Get_Mem_Endian4(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Long, true);
}
int IN1_Get_Mem_Endian4NC(std::uint32_t a, std::uint32_t n, std::uint32_t s, std::uint32_t* v) {
    return readValues(a, n, s, v, Unit::Long, false);
}

// The byte-array writes exist for byte and word access only; long access is offered just for
// values.
int IN1_Put_Mem(std::uint32_t a, std::uint32_t n, const std::uint8_t* d) { return writeBytes(a, n, d, Unit::Byte); }
int IN1_Put_Mem2(std::uint32_t a, std::uint32_t n, const std::uint8_t* d) { return writeBytes(a, n, d, Unit::Word); }
int IN1_Put_Mem_Endian(std::uint32_t a, std::uint32_t n, std::uint32_t s, const std::uint32_t* v) {
    return writeValues(a, n, s, v, Unit::Byte);
}
int IN1_Put_Mem_Endian2(std::uint32_t a, std::uint32_t n, std::uint32_t s, const std::uint32_t* v) {
    return writeValues(a, n, s, v, Unit::Word);
}
int IN1_Put_Mem_Endian4(std::uint32_t a, std::uint32_t n, std::uint32_t s, const std::uint32_t* v) {
    return writeValues(a, n, s, v, Unit::Long);
}

// Stores nothing: it checks the address and then raises the memory-written event, as if a write
// had taken place. A refused address raises no event.
int IN1_Put_Label(std::uint32_t address) {
    auto& t = targetControl();
    if (!t.memory().checkAddress(address)) return 0;
    t.raise(qel::core::control::event::kMemoryWritten);
    return 1;
}

// Passes the range on unchecked, so any refusal comes from the memory layer.
int IN1_Fill(std::uint32_t start, std::uint32_t end, std::uint32_t value, std::uint32_t size) {
    return targetControl().memory().fill(start, end, value, size) ? 1 : 0;
}

int IN1_Move(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    return targetControl().memory().move(start, end, destination) ? 1 : 0;
}

int IN1_Move2(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    // Differs from IN1_Move in going through move16().
    return targetControl().memory().move16(start, end, destination) ? 1 : 0;
}

int IN1_Move4(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }

// Any range with two acceptable addresses counts as mapped. Both addresses are checked before
// their order, so a bad address is refused before kStartAboveEnd can be raised. Equal addresses
// pass, and the last pointer is never written.
int IN1_Check_Map(std::uint32_t start, std::uint32_t end, std::uint32_t* mapped, std::uint32_t*) {
    auto& memory = targetControl().memory();
    if (!memory.checkAddress(start) || !memory.checkAddress(end)) return 0;
    if (start > end) return fail(qel::core::control::err::kStartAboveEnd);
    if (mapped) *mapped = 1;
    return 1;
}

// The map is a single area from 0 to kTopAddress, so only kFirst has an answer. A caller stepping
// on to a further area gets kUnknownMode and 0, with its variables unchanged.
int IN1_Get_Map(std::uint32_t* start, std::uint32_t* end, std::uint32_t*, std::int32_t mode) {
    if (mode != qel::core::control::kFirst) return fail(qel::core::control::err::kUnknownMode);
    if (start) *start = 0;
    if (end) *end = qel::core::control::kTopAddress;
    return 1;
}

// Returns 1 whatever the cache held, so clearing an empty one also succeeds.
int IN1_Clear_Mem_Cache() {
    targetControl().cache().clear();
    return 1;
}

}

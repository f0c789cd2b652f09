// Target memory, breakpoints and the RAM monitor (INT 15 to 34).
#include "addins/macro/services/service_families.h"

#include <vector>

namespace qel::macro {
namespace {

// The two limits are tested differently: a transfer must stay below 65536, so 65535 is the
// largest, while a RAM monitor read may be exactly 1024 bytes.
constexpr std::uint64_t kMaxTransfer = 65536;
constexpr std::uint32_t kMaxRamMonitorBytes = 1024;

// Buffers get one spare element, so an empty transfer still hands the core
// a valid pointer.
void putBytes(ServiceCall& call, std::uint32_t address, const std::vector<std::uint8_t>& bytes, std::uint32_t count) {
    // Each byte is written before its address is checked. The first invalid address therefore
    // still reaches WriteMemory, and the loop ends there instead of repeating the attempt for the
    // rest of the count.
    for (std::uint32_t i = 0; i < count; ++i) {
        call.machine().WriteMemory(address + std::uint32_t(i), bytes[i], 1);
        if (!MacroMachine::validAddress(address + std::uint32_t(i))) return;
    }
}

}  // namespace

std::uint32_t SvcReadTarget(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), count = call.arg(1), out = call.arg(2);
    // Must come before the buffer is made: it bounds the allocation and keeps count + 1 from
    // wrapping to 0.
    if (count >= kMaxTransfer) return call.fail(kErrorOutOfRange);
    std::vector<std::uint8_t> bytes(count + 1);
    // The core reads into a local buffer first, so a failed read changes nothing in the program's
    // memory.
    if (!call.core().IN1_Get_Mem(address, count, bytes.data())) return call.rec(0);
    putBytes(call, out, bytes, count);
    return 1;
}

std::uint32_t SvcWriteTarget(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), count = call.arg(1), in = call.arg(2);
    if (count >= kMaxTransfer) return call.fail(kErrorOutOfRange);
    // Fetched only after the size check, so an oversized count never reaches the copy out of
    // program memory.
    const auto bytes = call.bytes(in, count);
    return call.rec(call.core().IN1_Put_Mem(address, count, bytes.data()));
}

std::uint32_t SvcReadTargetUnits(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), count = call.arg(1), size = call.arg(2), out = call.arg(3);
    // The count is tested on its own because a size of 0 would make the product 0 for any count.
    // The product is taken in 64 bits so that it cannot wrap: 16383 units of 4 give 65532 and
    // pass, 16384 units give 65536 and are refused.
    if (count >= kMaxTransfer || std::uint64_t(count) * size >= kMaxTransfer) return call.fail(kErrorOutOfRange);
    std::vector<std::uint32_t> values(count + 1);
    if (!call.core().IN1_Get_Mem_Endian(address, count, size, values.data())) return call.rec(0);
    // A unit takes a full 4-byte word in program memory whatever its size on the target. Three
    // one-byte units land at out, out + 4 and out + 8, so the program must reserve 4 * count
    // bytes.
    for (std::uint32_t i = 0; i < count; ++i) call.putWord(out + 4 * i, values[i]);
    return 1;
}

std::uint32_t SvcWriteTargetUnits(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), count = call.arg(1), size = call.arg(2), in = call.arg(3);
    if (count >= kMaxTransfer || std::uint64_t(count) * size >= kMaxTransfer) return call.fail(kErrorOutOfRange);
    // The mirror of SvcReadTargetUnits: one word is read from program memory per unit, even when
    // the units are narrower.
    const auto values = call.words(in, count);
    return call.rec(call.core().IN1_Put_Mem_Endian(address, count, size, values.data()));
}

std::uint32_t SvcFillTarget(ServiceCall& call) {
    const std::uint32_t start = call.arg(0), end = call.arg(1), value = call.arg(2), size = call.arg(3);
    return call.rec(call.core().IN1_Fill(start, end, value, size));
}

std::uint32_t SvcMoveTarget(ServiceCall& call) {
    const std::uint32_t start = call.arg(0), end = call.arg(1), destination = call.arg(2);
    return call.rec(call.core().IN1_Move(start, end, destination));
}

std::uint32_t SvcClearMemoryCache(ServiceCall& call) {
    // The core gives no result here, so the service reports 1 in every case.
    call.core().IN1_Clear_Mem_Cache();
    return 1;
}

std::uint32_t SvcSetBreak(ServiceCall& call) { return call.rec(call.core().IN1_Set_BP(call.arg(0))); }

std::uint32_t SvcGetBreak(ServiceCall& call) {
    const std::uint32_t addressOut = call.arg(0), stateOut = call.arg(1);
    const auto mode = static_cast<std::int32_t>(call.arg(2));
    std::uint32_t address = 0;
    std::int32_t state = 0;
    // Address and state stay in locals until the core succeeds, so both of the program's variables
    // are set or neither is.
    if (!call.core().IN1_Get_BP(&address, &state, mode)) return call.rec(0);
    call.putWord(addressOut, address);
    call.putWord(stateOut, static_cast<std::uint32_t>(state));
    return 1;
}

std::uint32_t SvcResetBreak(ServiceCall& call) { return call.rec(call.core().IN1_Reset_BP(call.arg(0))); }
std::uint32_t SvcResetAllBreaks(ServiceCall& call) { return call.rec(call.core().IN1_All_Reset_BP()); }
std::uint32_t SvcDisableBreak(ServiceCall& call) { return call.rec(call.core().IN1_Disable_BP(call.arg(0))); }
std::uint32_t SvcDisableAllBreaks(ServiceCall& call) { return call.rec(call.core().IN1_All_Disable_BP()); }
std::uint32_t SvcEnableAllBreaks(ServiceCall& call) { return call.rec(call.core().IN1_All_Enable_BP()); }

std::uint32_t SvcSearchBreak(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), out = call.arg(1);
    std::int32_t state = 0;
    // When the core returns 0, the state word in program memory is not written.
    if (!call.core().IN1_Search_BP(address, &state)) return call.rec(0);
    call.putWord(out, static_cast<std::uint32_t>(state));
    return 1;
}

std::uint32_t SvcClearRamMonitor(ServiceCall& call) { return call.rec(call.core().IN1_Clear_rram()); }

std::uint32_t SvcGetRamMonitorArea(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    std::uint32_t base = 0;
    if (!call.core().IN1_Get_rram_area(&base)) return call.rec(0);
    call.putWord(out, base);
    return 1;
}

std::uint32_t SvcSetRamMonitorArea(ServiceCall& call) { return call.rec(call.core().IN1_Set_rram_area(call.arg(0))); }

std::uint32_t SvcGetRamMonitorSize(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    std::uint32_t size = 0;
    // Unlike SvcGetRamMonitorArea, a failure here is not passed to call.rec: the service returns 1
    // and the output word keeps its old value. A program can detect this by presetting the word.
    if (call.core().IN1_Get_rram_size(&size)) call.putWord(out, size);
    return 1;
}

std::uint32_t SvcReadRamMonitor(ServiceCall& call) {
    const std::uint32_t address = call.arg(0), count = call.arg(1), dataOut = call.arg(2), attributeOut = call.arg(3);
    if (count > kMaxRamMonitorBytes) return call.fail(kErrorOutOfRange);
    // Two parallel arrays, one attribute byte for each data byte, so the program needs count bytes
    // at both output addresses.
    std::vector<std::uint8_t> data(count + 1), attributes(count + 1);
    if (!call.core().IN1_Get_rram(address, count, data.data(), attributes.data())) return call.rec(0);
    // The two copies are independent: if the data runs into an invalid address and stops early,
    // the attributes are still written.
    putBytes(call, dataOut, data, count);
    putBytes(call, attributeOut, attributes, count);
    return 1;
}

}  // namespace qel::macro

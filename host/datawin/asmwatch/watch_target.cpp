/*
 * Wraps the core's optional function pointers, so that callers get 0, none or false instead of
 * calling through an absent one. The evaluating, reading and writing calls count as successful
 * only when the core answers 1. Unit accesses are limited to one to four bytes, because values
 * travel in one 32-bit number.
 */
#include "host/datawin/asmwatch/watch_target.h"

#include <array>

namespace qel::host {

std::int32_t WatchTarget::mcuInfo(std::int32_t number) const {
    return core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(number) : 0;
}

std::int32_t WatchTarget::serviceInfo(std::int32_t number) const {
    return core_.IN1_Get_service_info ? core_.IN1_Get_service_info(number) : 0;
}

std::int32_t WatchTarget::unitWidth(WatchSizeCode code) const {
    // Answered without the core, so byte entries do not depend on the machine query.
    if (code == WatchSizeCode::Byte) return 1;
    return mcuInfo(static_cast<std::int32_t>(code));
}

bool WatchTarget::inSpace(std::uint32_t address, std::int32_t width) const {
    const std::int32_t top = topAddress();
    // -1 means no limit. Other negative numbers are tops from 0x80000000 up, which the cast below
    // turns back into unsigned addresses.
    if (top == -1) return true;
    // Computed in 64 bits so that the end cannot wrap: 0xFFFFFFFE with a width of 4 gives
    // 0x100000001, which lies above any top.
    const std::uint64_t last = std::uint64_t{address} + static_cast<std::uint64_t>(width > 0 ? width - 1 : 0);
    return last <= static_cast<std::uint32_t>(top);
}

std::optional<std::uint32_t> WatchTarget::evalAsm(const std::string& text, int radix, int lookUp) const {
    std::uint32_t value = 0;
    if (!core_.EXP_ASM_Eval || core_.EXP_ASM_Eval(text.c_str(), radix, lookUp, &value) != 1) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> WatchTarget::eval(const std::string& text, int radix, int lookUp) const {
    std::uint32_t value = 0;
    if (!core_.EXP_Eval || core_.EXP_Eval(text.c_str(), radix, lookUp, &value) != 1) return std::nullopt;
    return value;
}

std::optional<WatchTarget::BitAddress> WatchTarget::bitSymbol(const std::string& name) const {
    BitAddress found;
    if (!core_.LOAD_BitToVal || core_.LOAD_BitToVal(name.c_str(), &found.bit, &found.address) != 1)
        return std::nullopt;
    return found;
}

std::optional<std::uint32_t> WatchTarget::readUnit(std::uint32_t address, std::int32_t width) const {
    if (width < 1 || width > 4) return std::nullopt;
    std::uint32_t value = 0;
    const auto size = static_cast<std::uint32_t>(width);
    // Only an aligned two-byte unit uses the separate call: a width of 2 at 0x1002 does, at 0x1003
    // it does not. writeUnit chooses by the same rule.
    const bool wordAccess = width == 2 && address % 2 == 0;
    const auto read = wordAccess ? core_.IN1_Get_Mem_Endian2NC : core_.IN1_Get_Mem_EndianNC;
    if (!read || read(address, 1, size, &value) != 1) return std::nullopt;
    return value;
}

bool WatchTarget::writeUnit(std::uint32_t address, std::int32_t width, std::uint32_t value) const {
    if (width < 1 || width > 4) return false;
    const auto size = static_cast<std::uint32_t>(width);
    const bool wordAccess = width == 2 && address % 2 == 0;
    const auto write = wordAccess ? core_.IN1_Put_Mem_Endian2 : core_.IN1_Put_Mem_Endian;
    return write && write(address, 1, size, &value) == 1;
}

WatchTarget::MonitorArea WatchTarget::monitorArea(bool available) const {
    MonitorArea area;
    if (!available || !core_.IN1_Get_rram_size || !core_.IN1_Get_rram_area) return area;
    // Returns a fresh area, since the first call may have filled in the size before the second one
    // failed.
    if (core_.IN1_Get_rram_size(&area.size) != 1 || core_.IN1_Get_rram_area(&area.start) != 1) return {};
    return area;
}

std::optional<MonitorSample> WatchTarget::readMonitor(std::uint32_t address, std::int32_t width) const {
    if (width < 1 || width > 4 || !core_.IN1_Get_rram) return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    std::array<std::uint8_t, 4> attributes{};
    if (core_.IN1_Get_rram(address, static_cast<std::uint32_t>(width), bytes.data(), attributes.data()) != 1)
        return std::nullopt;
    MonitorSample sample;
    const bool big = bigEndian();
    for (std::int32_t i = 0; i < width; ++i) {
        // Takes the most significant byte first: bytes 12 34 with a width of 2 give 0x1234 on a
        // big-endian target and 0x3412 otherwise.
        const std::uint8_t byte = bytes[static_cast<std::size_t>(big ? i : width - 1 - i)];
        sample.value = (sample.value << 8) | byte;
    }
    // The access of the first byte stands for the whole unit; the other attributes are not used.
    sample.access = attributes[0];
    return sample;
}

}  // namespace qel::host

// What the ASM watch window asks of the core, through the host's table of
// the core's entry points. An entry point the table lacks answers as a
// failure, so a window over a partial core shows "--<not active>--" rather
// than crashing.
#pragma once

#include "host/datawin/asmwatch/watch_point.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/mcu_queries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

// The core's machine queries the window uses.
inline constexpr std::int32_t kByteOrderLittle = 274;
inline constexpr std::int32_t kServiceBitSymbols = 275;
inline constexpr std::int32_t kServiceRamMonitorArea = 1024;
inline constexpr std::int32_t kServiceRamMonitorColour = 1025;
inline constexpr std::int32_t kServiceRamMonitorClear = 1026;
inline constexpr std::int32_t kServiceSlowSampling = 1031;
// The RAM monitor area's start typed past the top of the address space.
inline constexpr int kErrorAreaRange = 1401;
// The evaluators' look-up order.
inline constexpr int kLabelsFirst = 0;
inline constexpr int kSymbolsFirst = 1;

struct MonitorSample {
    std::uint32_t value = 0;
    std::int32_t access = 0;
};

class WatchTarget {
public:
    explicit WatchTarget(const CoreFunctions& core) : core_(core) {}

    const CoreFunctions& core() const { return core_; }

    std::int32_t mcuInfo(std::int32_t number) const;
    std::int32_t serviceInfo(std::int32_t number) const;
    // Bytes of a unit: 1 for Byte, else the target's answer (0: none).
    std::int32_t unitWidth(WatchSizeCode code) const;
    // -1 when the space has no top.
    std::int32_t topAddress() const { return mcuInfo(kMcuTopAddress); }
    // Whether [address, address + width - 1] lies in the address space.
    bool inSpace(std::uint32_t address, std::int32_t width = 1) const;
    std::int32_t addressDigits() const { return mcuInfo(kMcuAddressDigits); }
    bool bigEndian() const { return mcuInfo(kMcuByteOrder) == kByteOrderBig; }
    bool littleEndian() const { return mcuInfo(kMcuByteOrder) == kByteOrderLittle; }

    // The evaluators; none with the core's current error set.
    std::optional<std::uint32_t> evalAsm(const std::string& text, int radix, int lookUp) const;
    std::optional<std::uint32_t> eval(const std::string& text, int radix, int lookUp) const;
    struct BitAddress {
        std::uint32_t bit = 0;
        std::uint32_t address = 0;
    };
    std::optional<BitAddress> bitSymbol(const std::string& name) const;

    // One unit in the target's byte order, read directly (16-bit access for
    // a 2-byte unit at an even address) and written the same way.
    std::optional<std::uint32_t> readUnit(std::uint32_t address, std::int32_t width) const;
    bool writeUnit(std::uint32_t address, std::int32_t width, std::uint32_t value) const;

    // The RAM monitor's area; zero size when the target has none.
    struct MonitorArea {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
    };
    MonitorArea monitorArea(bool available) const;
    // The unit from the RAM monitor, assembled in the target's byte order.
    std::optional<MonitorSample> readMonitor(std::uint32_t address, std::int32_t width) const;

private:
    const CoreFunctions& core_;
};

}  // namespace qel::host

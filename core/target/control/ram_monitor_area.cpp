/*
 * Holds the base and size of the RAM monitor's window and passes on reads that lie wholly inside
 * it. The size is fetched from the settings on first need and then kept in 16-byte units. Moving
 * or clearing the window raises an event; setting the base it already has does nothing.
 */
#include "core/target/control/ram_monitor_area.h"

#include "core/target/control/control_settings.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

#include <algorithm>

namespace qel::core::control {

std::uint32_t RamMonitorArea::sizeBytes() {
    if (units_ == 0) {
        const std::int64_t bytes = qel::settings::withinRangeOr(coreFrame().settings().read(keys::kRamMonitorSize),
                                                                keys::kRamMonitorSize.fallback, keys::kRamMonitorBytes);
        // Rounds down to whole units: 1000 bytes give 62 units, so 992 bytes. Under 16 bytes the
        // result is 0, and the next call reads the setting again.
        units_ = bytes > 0 ? std::uint32_t(bytes) / 16 : 0;
    }
    return units_ * 16;
}

int RamMonitorArea::setBase(std::uint32_t address) {
    const std::uint32_t base = address & static_cast<std::uint32_t>(t_.serviceInfo(302));
    const std::uint32_t size = sizeBytes();
    // The zero test comes first because size - 1 would wrap.
    if (size == 0 || base > kTopAddress - (size - 1)) {
        errorState().raise(err::kAddressRange);
        return 0;
    }
    if (base == base_) return 1;
    base_ = base;
    dataValid_ = false;
    t_.raise(event::kRamMonitorMoved);
    return 1;
}

int RamMonitorArea::clear() {
    dataValid_ = false;
    t_.raise(event::kRamMonitorCleared);
    return 1;
}

int RamMonitorArea::read(std::uint32_t address, Unit unit, std::span<std::uint8_t> data,
                         std::span<std::uint8_t> attributes) {
    const std::uint64_t size = sizeBytes();
    // Summed in 64 bits, so a read running past 0xFFFFFFFF is refused instead of wrapping to a low
    // address.
    const std::uint64_t last = std::uint64_t(address) + data.size() - 1;
    if (data.empty() || size == 0 || address < base_ || last > base_ + size - 1) {
        errorState().raise(err::kAddressRange);
        return 0;
    }
    std::fill(attributes.begin(), attributes.end(), std::uint8_t(0));
    return t_.memory().read(address, unit, false, data) ? 1 : 0;
}

}  // namespace qel::core::control

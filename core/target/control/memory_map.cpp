/*
 * Sets and queries the attribute of a map area through the monitor and mirrors it in attributes_,
 * which attribute() answers from without an exchange. Both commands need a stopped target and an
 * area inside the table, and a refused command leaves the mirror as it was. A successful put also
 * empties the read cache, so that bytes read under the old map are not served again.
 */
#include "core/target/control/memory_map.h"

#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

namespace qel::core::control {

bool MemoryMap::validArea(std::int32_t area, const char* function) {
    if (area >= 0 && area < kAreas) return true;
    errorState().raise(err::kBadCharacter, function);
    return false;
}

// An area outside the table gives 0, the same as one not yet put or got.
std::uint16_t MemoryMap::attribute(std::int32_t area) const {
    return area >= 0 && area < kAreas ? attributes_[static_cast<std::size_t>(area)] : 0;
}

int MemoryMap::put(std::int32_t area, char attribute, monitor::CommandResult& reply) {
    reply = monitor::kAnsweredOk;
    if (!t_.run().checkRunning()) return 0;
    if (attribute != '0' && attribute != '1') {
        errorState().raise(err::kBadCharacter, "IN2_Put_map");
        return 0;
    }
    if (!validArea(area, "IN2_Put_map")) return 0;
    // The area is sent as its digit, 3 as '3'; ten areas keep it within '0' to '9'.
    const monitor::CommandResult state = t_.monitor().target.mapSet(static_cast<char>('0' + area), attribute);
    reply = state;
    // "f": the monitor removed the software breakpoints of the area.
    if (!state.ok() && !state.is('f')) return 0;
    attributes_[static_cast<std::size_t>(area)] = static_cast<unsigned char>(attribute);
    t_.cache().clear();
    t_.raise(event::kMapChanged);
    return 1;
}

int MemoryMap::get(std::int32_t area, char* attribute) {
    if (!t_.run().checkRunning()) return 0;
    if (!validArea(area, "IN2_Get_map")) return 0;
    char value = '0';
    if (!t_.monitor().target.mapGet(static_cast<char>('0' + area), value).ok()) return 0;
    attributes_[static_cast<std::size_t>(area)] = static_cast<unsigned char>(value);
    if (attribute) *attribute = value;
    return 1;
}

}  // namespace qel::core::control

/*
 * Holds the press point and tick, and tests later moves against both limits.
 */
#include "host/frame/views/drag_arming.h"

namespace qel::host {

void DragArming::arm(ViewPoint press, std::uint32_t pressTick) {
    armed_ = true;
    press_ = press;
    pressTick_ = pressTick;
}

bool DragArming::readyToStart(ViewPoint current, std::uint32_t now) const {
    if (!armed_) return false;
    // Exactly 200 ms is still too soon. A press at tick 0xFFFFFFF0 asked about at 0xF0 gives 256,
    // which passes.
    if (std::uint32_t(now - pressTick_) <= kDelayMs) return false;
    // The square's right and bottom edges lie outside it.
    const bool insideX = current.x >= press_.x - kSlop && current.x < press_.x + kSlop;
    // With a press at y 100, 97 to 102 is inside and 103 is out.
    const bool insideY = current.y >= press_.y - kSlop && current.y < press_.y + kSlop;
    return !(insideX && insideY);
}

}  // namespace qel::host

// When a press on something draggable becomes a drag: only after the mouse
// has left a small square around the press and a short time has passed, so
// that a click that wobbles a little never starts one.
#pragma once

#include <cstdint>

namespace qel::host {

struct ViewPoint {
    int x = 0;
    int y = 0;
};

class DragArming {
public:
    // Milliseconds that must have passed since the press.
    static constexpr std::uint32_t kDelayMs = 200;
    // Half the side of the square around the press that does not count.
    static constexpr int kSlop = 3;

    void arm(ViewPoint press, std::uint32_t pressTick);
    void disarm() { armed_ = false; }
    bool armed() const { return armed_; }
    ViewPoint pressPoint() const { return press_; }
    std::uint32_t pressTick() const { return pressTick_; }

    // True when a move to `current` at tick `now` starts the drag. Tick
    // differences are taken unsigned, so they stay right across the wrap.
    bool readyToStart(ViewPoint current, std::uint32_t now) const;

private:
    bool armed_ = false;
    ViewPoint press_;
    std::uint32_t pressTick_ = 0;
};

}  // namespace qel::host

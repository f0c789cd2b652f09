// What a custom window's model asks of the window on the screen: its
// backing store, its size, a paint request, and the mirroring of controls,
// scroll bars, the status bar, timers and the frame. Every member but the
// canvas has a default that does nothing, for windows without a screen.
#pragma once

#include "addins/macro/window/canvas.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qel::macro::window {

// Rectangles a control's widget knows and its model does not.
enum class GeometryQuery { EditFormattingRect, ComboDroppedRect };

class WindowPort {
public:
    virtual ~WindowPort() = default;
    virtual Canvas& canvas() = 0;
    // The client area (left and top 0).
    virtual CanvasRect clientRect() { return {}; }
    // Code 4 is to be delivered from a queued event; never from inside the
    // paint handler.
    virtual void schedulePaint() {}
    virtual void setCaption(const std::string&) {}
    virtual void controlAdded(std::uint32_t) {}
    // The model of the control changed, or its visibility, state or text.
    virtual void controlChanged(std::uint32_t) {}
    virtual void controlInvalidated(std::uint32_t) {}
    virtual void scrollBarsChanged() {}
    virtual void statusBarChanged() {}
    // The earliest timer changed.
    virtual void timersChanged() {}
    // False when the frame cannot be moved or sized so.
    virtual bool moveFrame(int, int) { return true; }
    virtual bool sizeFrame(int, int) { return true; }
    virtual std::optional<CanvasRect> controlGeometry(std::uint32_t, GeometryQuery) { return std::nullopt; }
    virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
    // Runs the call from the event loop, once what runs now has returned.
    virtual void post(std::function<void()>) {}
    // Tells the person that input was refused.
    virtual void beep() {}
    // Tells the person, in words where the desktop shows such news, why
    // input was refused.
    virtual void say(const std::string&) {}
};

}  // namespace qel::macro::window

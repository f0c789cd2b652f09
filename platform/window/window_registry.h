// Window handles and window messages without a window system: a handler is
// registered under a handle; messages are sent to it synchronously or posted
// to a queue that the message pump delivers later, in order; timers put a
// timer message in front of the pump when they fall due.
//
// Delivery happens on the thread that sends or pumps. Posting, setting and
// killing timers and (un)registering are safe from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/window/window_message.h"

namespace qel::win {

using WindowHandler = std::function<LResult(const WindowMessage&)>;

class WindowRegistry;
namespace detail {
struct WindowRegistryState;
}

// Keeps a handler registered; unregisters it when it goes away. A handler may
// drop its own registration while it runs: it finishes the running call, and
// nothing is delivered to it afterwards.
class WindowRegistration {
public:
    WindowRegistration() = default;
    WindowRegistration(WindowRegistration&& other) noexcept;
    WindowRegistration& operator=(WindowRegistration&& other) noexcept;
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;
    ~WindowRegistration();

    WindowHandle handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Unregisters now; the object is empty afterwards.
    void reset();

private:
    friend class WindowRegistry;
    WindowRegistration(std::weak_ptr<detail::WindowRegistryState> registry,
                       WindowHandle handle);

    // Weak, so a registration that outlives its registry is harmless.
    std::weak_ptr<detail::WindowRegistryState> registry_;
    WindowHandle handle_ = nullptr;
};

class WindowRegistry {
public:
    using Clock = std::chrono::steady_clock;
    // Timers read the time through this; tests may pass a clock they move.
    using Now = std::function<Clock::time_point()>;

    explicit WindowRegistry(Now now = Clock::now);
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // Registers a handler under a new handle, never null and never reused.
    [[nodiscard]] WindowRegistration registerWindow(WindowHandler handler);
    bool isWindow(WindowHandle window) const;

    // Calls the window's handler before returning and returns its result;
    // 0 when no handler is registered under the handle.
    LResult sendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam);
    // Queues the message for the pump; false when the handle is unknown.
    // A message whose window is gone by the time of delivery is dropped.
    bool postMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam);

    // Starts or restarts timer `id` of the window: every period a timer
    // message (first parameter `id`) becomes due. A pump that comes late
    // delivers one message, not one per missed period, and the timer keeps
    // its phase. Periods below 1 ms count as 1 ms. False for an unknown window.
    bool setTimer(WindowHandle window, WParam id, std::chrono::milliseconds period);
    // False when the window has no such timer.
    bool killTimer(WindowHandle window, WParam id);

    // Delivers the messages posted before the call, in order, then each timer
    // that is due, once. Messages posted meanwhile wait for the next call, so
    // a handler that posts to itself cannot keep the pump from returning.
    void pumpPending();
    // True when no posted message waits and no timer is due.
    bool queueEmpty() const;
    // When the earliest timer falls due, late or not; nothing without timers.
    std::optional<Clock::time_point> nextTimerDue() const;

    // Called whenever the pump gets work that an idle event loop would not
    // notice by itself: a message posted or a timer started. It may be called
    // on any thread, while the registry is locked, so it must only hand the
    // news on (never call back into the registry). Empty: nobody is told.
    // Returning from this call means no earlier wake-up is still running.
    void setWakeUp(std::function<void()> wakeUp);

private:
    std::shared_ptr<detail::WindowRegistryState> state_;
};

// The process's registry, which the default message pump serves. Every
// deliverable carries this static library; the accessor is visible so that the
// dynamic linker binds all of them to the first copy loaded, and a window the
// host registers is the same window the core sends its events to.
QEL_EXPORT WindowRegistry& windowRegistry();

inline LResult sendMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam) {
    return windowRegistry().sendMessage(window, id, wParam, lParam);
}
inline bool postMessage(WindowHandle window, MessageId id, WParam wParam, LParam lParam) {
    return windowRegistry().postMessage(window, id, wParam, lParam);
}
inline bool setTimer(WindowHandle window, WParam id, std::chrono::milliseconds period) {
    return windowRegistry().setTimer(window, id, period);
}
inline bool killTimer(WindowHandle window, WParam id) {
    return windowRegistry().killTimer(window, id);
}

}  // namespace qel::win

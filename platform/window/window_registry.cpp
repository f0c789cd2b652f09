/*
 * Delivers messages and timer ticks to handlers looked up by handle, with the state shared behind
 * one mutex. A send runs the handler at once on the caller's thread; a post only queues, and
 * pumpPending later empties the queue up to a mark and then serves the due timers. Both paths copy
 * the handler pointer under the lock and release the lock before the call. A registration refers
 * to the state weakly and, when it ends, takes its window out of the handlers, timers and queue
 * together.
 */
#include "platform/window/window_registry.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/window/message_ids.h"
#include "platform/window/target_turn.h"
#include "platform/window/timer_table.h"

namespace qel::win {
namespace detail {

// Handlers are held through shared pointers: delivery copies the pointer and
// calls outside the lock, so a handler that unregisters itself (or another
// window) mid-call is not destroyed under its own feet, and handlers may send,
// post and pump re-entrantly.
struct WindowRegistryState {
    struct Posted {
        std::uint64_t sequence = 0;
        WindowMessage message;
    };

    explicit WindowRegistryState(WindowRegistry::Now clock) : now(std::move(clock)) {}

    // The caller must hold the mutex. Null stands for an unknown window.
    std::shared_ptr<const WindowHandler> handlerOf(WindowHandle window) const {
        const auto found = handlers.find(window);
        return found == handlers.end() ? nullptr : found->second;
    }

    // Handler, timers and queued messages go under one lock, so no other thread can post or set a
    // timer for the window halfway through.
    void unregister(WindowHandle window) {
        std::lock_guard lock(mutex);
        handlers.erase(window);
        timers.killAll(window);
        std::erase_if(queue, [window](const Posted& p) { return p.message.window == window; });
    }

    const WindowRegistry::Now now;
    mutable std::mutex mutex;
    std::unordered_map<WindowHandle, std::shared_ptr<const WindowHandler>> handlers;
    std::deque<Posted> queue;
    // Stamps each posted message. It is taken under the same lock as the push, so the queue stays
    // in rising order, which pumpPending relies on to find its stopping point.
    std::uint64_t nextSequence = 0;
    TimerTable timers;
    // Called under the mutex, so that clearing it waits for a running call.
    std::function<void()> wakeUp;
    // Handles count up from here and are never reused, so a message or a
    // stale handle meant for a window that is gone never reaches a new one.
    std::uintptr_t nextHandle = 0x10000;
};

}  // namespace detail

WindowRegistration::WindowRegistration(std::weak_ptr<detail::WindowRegistryState> registry,
                                       WindowHandle handle)
    : registry_(std::move(registry)), handle_(handle) {}

// The source's handle becomes null, so its destructor unregisters nothing.
WindowRegistration::WindowRegistration(WindowRegistration&& other) noexcept
    : registry_(std::move(other.registry_)), handle_(std::exchange(other.handle_, nullptr)) {}

WindowRegistration& WindowRegistration::operator=(WindowRegistration&& other) noexcept {
    if (this != &other) {
        // The window held so far is unregistered before the other one is taken over; the check
        // above keeps a self-assignment from dropping its own window.
        reset();
        registry_ = std::move(other.registry_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

WindowRegistration::~WindowRegistration() { reset(); }

// The handle is cleared first, so a second call does nothing. Locking the weak pointer keeps the
// state alive during the unregistering; if the registry is already gone, that part is skipped.
void WindowRegistration::reset() {
    const WindowHandle handle = std::exchange(handle_, nullptr);
    if (auto registry = registry_.lock(); registry && handle) registry->unregister(handle);
    registry_.reset();
}

// An empty clock function would throw when called, so the steady clock takes its place.
WindowRegistry::WindowRegistry(Now now)
    : state_(std::make_shared<detail::WindowRegistryState>(now ? std::move(now) : Clock::now)) {}

WindowRegistry::~WindowRegistry() = default;

WindowRegistration WindowRegistry::registerWindow(WindowHandler handler) {
    auto shared = std::make_shared<const WindowHandler>(std::move(handler));
    std::lock_guard lock(state_->mutex);
    const auto handle = reinterpret_cast<WindowHandle>(state_->nextHandle);
    // Handles run 0x10000, 0x10010, 0x10020 and so on.
    state_->nextHandle += 0x10;
    state_->handlers.emplace(handle, std::move(shared));
    return WindowRegistration(state_, handle);
}

bool WindowRegistry::isWindow(WindowHandle window) const {
    std::lock_guard lock(state_->mutex);
    return state_->handlers.contains(window);
}

LResult WindowRegistry::sendMessage(WindowHandle window, MessageId id, WParam wParam,
                                    LParam lParam) {
    std::shared_ptr<const WindowHandler> handler;
    {
        std::lock_guard lock(state_->mutex);
        handler = state_->handlerOf(window);
    }
    // A window registered with an empty function also answers 0, since calling an empty
    // std::function throws.
    if (!handler || !*handler) return 0;
    const EventDelivery delivery;
    return (*handler)(WindowMessage{window, id, wParam, lParam});
}

bool WindowRegistry::postMessage(WindowHandle window, MessageId id, WParam wParam,
                                 LParam lParam) {
    std::lock_guard lock(state_->mutex);
    // Checked under the same lock as the push, so a window unregistered on another thread cannot
    // leave a new message behind.
    if (!state_->handlers.contains(window)) return false;
    state_->queue.push_back({state_->nextSequence++, WindowMessage{window, id, wParam, lParam}});
    if (state_->wakeUp) state_->wakeUp();
    return true;
}

bool WindowRegistry::setTimer(WindowHandle window, WParam id, std::chrono::milliseconds period) {
    // Read before locking, because the clock may be a function supplied by the registry's creator
    // and should not run under the mutex.
    const auto now = state_->now();
    // TimerTable::claim divides by the period, so zero must not get through.
    const auto effective = std::max(period, std::chrono::milliseconds(1));
    std::lock_guard lock(state_->mutex);
    if (!state_->handlers.contains(window)) return false;
    state_->timers.set(window, id, effective, now);
    if (state_->wakeUp) state_->wakeUp();
    return true;
}

// A tick that is due but not yet delivered is dropped too, because ticks are worked out from the
// table and do not wait in the queue.
bool WindowRegistry::killTimer(WindowHandle window, WParam id) {
    std::lock_guard lock(state_->mutex);
    return state_->timers.kill(window, id);
}

void WindowRegistry::pumpPending() {
    auto& state = *state_;
    std::uint64_t end = 0;
    {
        std::lock_guard lock(state.mutex);
        // With messages 5 and 6 waiting, the mark is 7. What their handlers post gets 7 or higher
        // and stays for the next call, or for a pump nested in a handler, which takes its own
        // later mark.
        end = state.nextSequence;
    }
    // Pops one message at a time, so a pump nested in a handler takes the
    // following ones in order and this loop simply finds them gone.
    for (;;) {
        WindowMessage message;
        std::shared_ptr<const WindowHandler> handler;
        {
            std::lock_guard lock(state.mutex);
            if (state.queue.empty() || state.queue.front().sequence >= end) break;
            message = state.queue.front().message;
            state.queue.pop_front();
            handler = state.handlerOf(message.window);
        }
        if (handler && *handler) {
            const EventDelivery delivery;
            (*handler)(message);
        }
    }

    // Read after the messages, so timers that came due while those handlers ran are served in this
    // call. The same reading goes to each claim, which moves the timer past it.
    const auto now = state.now();
    std::vector<TimerTable::Due> due;
    {
        std::lock_guard lock(state.mutex);
        due = state.timers.dueAt(now);
    }
    for (const auto& timer : due) {
        std::shared_ptr<const WindowHandler> handler;
        {
            std::lock_guard lock(state.mutex);
            if (!state.timers.claim(timer, now)) continue;
            handler = state.handlerOf(timer.window);
        }
        if (handler && *handler) {
            const EventDelivery delivery;
            (*handler)(WindowMessage{timer.window, kTimerMessage, timer.id, 0});
        }
    }
}

bool WindowRegistry::queueEmpty() const {
    const auto now = state_->now();
    std::lock_guard lock(state_->mutex);
    return state_->queue.empty() && !state_->timers.anyDue(now);
}

std::optional<WindowRegistry::Clock::time_point> WindowRegistry::nextTimerDue() const {
    std::lock_guard lock(state_->mutex);
    return state_->timers.nextDue();
}

void WindowRegistry::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(state_->mutex);
    state_->wakeUp = std::move(wakeUp);
}

// Built on the first call; threads that arrive during the construction wait for it to finish.
WindowRegistry& windowRegistry() {
    static WindowRegistry registry;
    return registry;
}

}  // namespace qel::win

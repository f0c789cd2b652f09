// The timers of all windows of a registry. Not locked by itself: the
// registry guards it with its own mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/window/window_message.h"

namespace qel::win {

class TimerTable {
public:
    using Clock = std::chrono::steady_clock;

    struct Due {
        WindowHandle window = nullptr;
        WParam id = 0;
        Clock::time_point due;
    };

    // Starts timer `id` of the window anew: first due one period from now.
    void set(WindowHandle window, WParam id, Clock::duration period, Clock::time_point now);
    bool kill(WindowHandle window, WParam id);
    void killAll(WindowHandle window);

    // The timers due at `now`, earliest first.
    std::vector<Due> dueAt(Clock::time_point now) const;
    bool anyDue(Clock::time_point now) const;
    // When the earliest timer falls due; nothing without timers.
    std::optional<Clock::time_point> nextDue() const;

    // Claims one delivery of a timer found by dueAt: true when it still
    // exists and is still due (a pump nested in an earlier delivery may have
    // taken it, or a handler killed or restarted it), and then moves it to
    // the first multiple of its period after `now`, so missed periods fold
    // into this one delivery without shifting the timer's phase.
    bool claim(const Due& due, Clock::time_point now);

private:
    struct Timer {
        Clock::duration period{};
        Clock::time_point due;
    };
    using Key = std::pair<std::uintptr_t, WParam>;
    static Key keyOf(WindowHandle window, WParam id) {
        return {reinterpret_cast<std::uintptr_t>(window), id};
    }

    std::map<Key, Timer> timers_;
};

}  // namespace qel::win
